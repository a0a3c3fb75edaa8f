/*
 * Writes a command's text to the standard streams. In text mode lines and notes go out and are
 * flushed as they come, which leaves only an unsaid failure for the end. In JSON mode notes
 * collect in m_messages until Finish prints one document. Render builds that closing text without
 * changing anything, so Finish and an early end share it.
 */
#include "output.h"

#include "stop_signal.h"

#include <QJsonDocument>

#include <cstdio>

namespace tvk58::cli {

namespace {
QByteArray lineOf(const QString& text) { return text.toUtf8() + '\n'; }

void put(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}
} // namespace

void Output::Line(const QString& text) {
    if (!m_json) {
        put(stdout, lineOf(text));
    }
}

void Output::Note(const QString& text) {
    if (m_json) {
        m_messages.append(text);
    } else {
        put(stderr, lineOf(text));
    }
}

Output::Printed Output::Render(const Result& result, const QStringList& notes) const {
    Printed printed;
    if (!m_json) {
        for (const QString& note : notes) {
            printed.err += lineOf(note);
        }
        if (!result.ok() && !result.said && !result.message.isEmpty()) {
            printed.err += lineOf(result.message);
        }
        return printed;
    }
    // Works on copies, so calling Render several times with notes does not pile them up in the
    // members.
    QJsonObject document = m_document;
    document["ok"] = result.ok();
    document["exit"] = result.exit;
    if (!result.ok()) {
        document["error"] = result.message;
    }
    QJsonArray messages = m_messages;
    for (const QString& note : notes) {
        messages.append(note);
    }
    if (!messages.isEmpty()) {
        document["messages"] = messages;
    }
    // Indented JSON already ends in a newline; trimming it first leaves exactly one.
    printed.out = lineOf(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)).trimmed());
    return printed;
}

int Output::Finish(const Result& result) {
    const QuietSignals quiet;
    const Printed printed = Render(result);
    put(stdout, printed.out);
    put(stderr, printed.err);
    PublishLastWords({}); // said: a signal from here on only ends the program
    return result.exit;
}

} // namespace tvk58::cli
