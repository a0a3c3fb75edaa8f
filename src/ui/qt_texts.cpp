/*
 * Turns a language choice into installed translators: ChosenLanguage settles the language, and the
 * two Install functions then either pass a loader to install() or succeed at once where the
 * built-in texts already speak it. The QCoreApplication must exist first, as it owns the
 * translators.
 */
#include "qt_texts.h"

#include "english.h"
#include "settings.h"
#include "user_locale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tvk58 {

namespace {
bool install(bool (*load)(QTranslator&)) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!load(*translator)) {
        delete translator;
        return false;
    }
    // Qt keeps only the pointer, so the translator has to outlive this call.
    return QCoreApplication::installTranslator(translator);
}

bool loadQtChinese(QTranslator& translator) {
    return translator.load(QStringLiteral("qtbase_zh_CN"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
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
    // value_or covers an absent and an unknown name alike: a stored "fr" under a Chinese locale
    // gives Chinese.
    return LanguageNamed(GetSetting("Config", "Language", "").trimmed()).value_or(fromLocale);
}

bool InstallWindowTexts(Language language) {
    return language == Language::Chinese || install(LoadEnglish);
}

bool InstallQtTexts(Language language) {
    return language == Language::English || install(loadQtChinese);
}

} // namespace tvk58
