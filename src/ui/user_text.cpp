/*
 * Looks up the codec's marked texts in the installed translators and joins a composed text piece
 * by piece.
 */
#include "user_text.h"

#include <QCoreApplication>

namespace tvk58 {

QString TranslatedText(std::string_view marked) {
    // translate() needs a null-terminated string, which a string_view does not promise, hence the
    // copy.
    const std::string source(marked);
    return source.empty() ? QString() : QCoreApplication::translate(kTextContext, source.c_str());
}

QString Translated(const UserText& text) {
    QString out;
    for (const TextPiece& piece : text) {
        const QString pattern =
            piece.translated
                ? TranslatedText(piece.pattern)
                : QString::fromUtf8(piece.pattern.data(), qsizetype(piece.pattern.size()));
        out += QString::fromStdString(Fill(pattern.toStdString(), piece.args));
    }
    return out;
}

} // namespace tvk58
