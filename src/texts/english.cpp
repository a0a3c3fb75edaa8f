#include "english.h"

#include <QString>
#include <QTranslator>

namespace tvk58 {

bool LoadEnglish(QTranslator& translator) {
    return translator.load(QStringLiteral("tvk58_en"), QStringLiteral(":/i18n"));
}

} // namespace tvk58
