// Where a command's results go: plain lines on standard output as they come, or, with --json,
// one JSON document at the end. Messages go to standard error in text mode and into the
// document's "messages" with --json.
#pragma once

#include "session.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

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

private:
    bool m_json;
    QJsonObject m_document;
    QJsonArray m_messages;
};

} // namespace tvk58::cli
