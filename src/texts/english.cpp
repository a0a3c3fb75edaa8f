/*
 * Loads the English translation from the program's resources and looks texts up in it, falling
 * back to the source text.
 */
#include "english.h"

#include <QTranslator>

#include <cstdio>

namespace tvk58 {

bool LoadEnglish(QTranslator& translator) {
    return translator.load(QStringLiteral("tvk58_en"), QStringLiteral(":/i18n"));
}

QTranslator& BuiltInEnglish() {
    static QTranslator* const translator = [] {
        auto* t = new QTranslator;
        if (!LoadEnglish(*t)) {
            std::fputs("the English texts built into the program do not load\n", stderr);
        }
        // Never deleted, so lookups still work during static destruction; a failed load leaves an
        // empty translator, and InEnglish then returns the source.
        return t;
    }();
    return *translator;
}

QString InEnglish(const char* context, const char* source) {
    const QString english = BuiltInEnglish().translate(context, source);
    return english.isEmpty() ? QString::fromUtf8(source) : english;
}

} // namespace tvk58
