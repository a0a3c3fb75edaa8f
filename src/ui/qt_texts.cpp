#include "qt_texts.h"

#include "settings.h"
#include "user_locale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tvk58 {

namespace {
bool install(const QString& name, const QString& folder) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(name, folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
} // namespace

std::optional<Language> LanguageNamed(const QString& name) {
    if (name == QLatin1String("zh")) {
        return Language::Chinese;
    }
    if (name == QLatin1String("en")) {
        return Language::English;
    }
    return std::nullopt;
}

std::optional<Language> ChosenLanguage(const QString& asked) {
    if (!asked.isEmpty()) {
        return LanguageNamed(asked);
    }
    const Language fromLocale = LocaleIsChinese() ? Language::Chinese : Language::English;
    return LanguageNamed(GetSetting("Config", "Language", "").trimmed()).value_or(fromLocale);
}

bool InstallWindowTexts(Language language) {
    // Built into the program: the translation cannot be missing or belong to another version.
    return language == Language::Chinese ||
           install(QStringLiteral("tvk58_en"), QStringLiteral(":/i18n"));
}

bool InstallQtTexts(Language language) {
    return language == Language::English ||
           install(QStringLiteral("qtbase_zh_CN"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

} // namespace tvk58
