// Where a command's results go. Data on standard output: plain lines as they come, or, with
// --json, one document at the end whose shape is the same for every command and outcome
// (docs/tvk58-cli.schema.json). Progress and messages on standard error in both modes, and in the
// document's "messages"; --quiet leaves the progress out.
#pragma once

#include "session.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace tvk58::cli {

// Progress is what --quiet leaves out; warnings and errors are always said.
enum class Level { Info, Warning, Error };

// The port object of the document: the name the user gave (COMn, or the path given with
// --device), the device behind it, the line and the station.
QJsonObject PortJson(int port, const std::string& device, const Line& line, int station);

// A field read as the document has it: value (a number, a string, a bool or null), text as the
// text output shows it, raw word, unit and status ("ok", "sensor-fault", "no-entry").
QJsonObject FieldJson(const FieldValue& value);
// A field that could not be read: value and raw null, status the failure's code.
QJsonObject FieldFailureJson(const regs::RegisterRow& row, const Result& failure);

class Output {
  public:
    explicit Output(bool json, bool quiet = false) : m_json(json), m_quiet(quiet) {}

    bool json() const { return m_json; }
    void SetCommand(const QString& command) { m_command = command; }
    void SetPort(const QJsonObject& port) { m_port = port; }
    // A result line (text mode only; the document carries the same in its own fields).
    void Line(const QString& text);
    // A message for the user: progress, differences, warnings. code is one word for scripts.
    void Note(const QString& text, Level level = Level::Info, const QString& code = {});
    // A field's entry in the document's "fields"; a later one for the same field replaces it.
    void Field(const regs::RegisterRow& row, const QJsonObject& entry);
    // The command's own members beside the common ones ("found", "ports", "units", ...).
    QJsonObject& Document() { return m_document; }
    // A member of the document too large to hold in memory at once (report's records): an array
    // written by Finish entry by entry, as entries gives them to its put.
    using Entries = std::function<void(const std::function<void(const QJsonObject&)>& put)>;
    void StreamMember(const QString& key, Entries entries) {
        m_streamedKey = key;
        m_streamed = std::move(entries);
    }
    // Text put before every line and message, as a port's worker names its port.
    void SetPrefix(const QString& prefix) { m_prefix = prefix; }
    // The messages said so far.
    const QJsonArray& Messages() const { return m_messages; }
    // Messages another output said already (a port's worker), into this document's.
    void AddMessages(const QJsonArray& messages) {
        for (const auto& message : messages) {
            m_messages.append(message);
        }
    }
    bool quiet() const { return m_quiet; }

    // Prints the failure (or the document) and gives the exit code.
    int Finish(const Result& result);

    struct Printed {
        QByteArray out;
        QByteArray err;
    };
    // What Finish would print for the result if these notes came first, printing nothing: the
    // text a second Ctrl+C writes when it ends the program before Finish.
    Printed Render(const Result& result, const QStringList& notes = {}) const;

  private:
    bool m_json;
    bool m_quiet;
    QString m_command;
    QJsonObject m_port;
    QJsonObject m_fields;
    QJsonObject m_document;
    QJsonArray m_messages;
    QString m_prefix;
    QString m_streamedKey;
    Entries m_streamed;
};

} // namespace tvk58::cli
