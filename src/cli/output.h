// Where a command's results go: plain lines on standard output as they come, or, with --json,
// one JSON document at the end. Messages go to standard error in text mode and into the
// document's "messages" with --json.
#pragma once

#include "session.h"

#include <QJsonArray>
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tvk58::cli {

class Output {
public:
    explicit Output(bool json) : m_json(json) {}

    bool json() const { return m_json; }
    // A result line (text mode only; the document carries the same in its own fields).
    void Line(const QString& text);
    // A message for the user: progress, differences, warnings.
    void Note(const QString& text);
    QJsonObject& Document() { return m_document; }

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
    QJsonObject m_document;
    QJsonArray m_messages;
};

} // namespace tvk58::cli
