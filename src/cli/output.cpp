#include "output.h"

#include <QJsonDocument>

#include <cstdio>

namespace tvk58::cli {

namespace {
void put(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}
} // namespace

void Output::Line(const QString& text) {
    if (!m_json) {
        put(stdout, text);
    }
}

void Output::Note(const QString& text) {
    if (m_json) {
        m_messages.append(text);
    } else {
        put(stderr, text);
    }
}

int Output::Finish(const Result& result) {
    if (!m_json) {
        if (!result.ok() && !result.said && !result.message.isEmpty()) {
            put(stderr, result.message);
        }
        return result.exit;
    }
    QJsonObject document = m_document;
    document["ok"] = result.ok();
    document["exit"] = result.exit;
    if (!result.ok()) {
        document["error"] = result.message;
    }
    if (!m_messages.isEmpty()) {
        document["messages"] = m_messages;
    }
    put(stdout, QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)).trimmed());
    return result.exit;
}

} // namespace tvk58::cli
