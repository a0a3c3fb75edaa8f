// The window's language: its own Simplified Chinese where the user's locale is Chinese, English
// elsewhere, unless one is chosen (tvk58 --lang zh|en, or Language=zh|en under [Config]). The
// choice covers the window's texts and Qt's own (a message box's buttons, the standard entries of
// a context menu, the file dialog).
#pragma once

#include <QString>

#include <optional>

namespace tvk58 {

enum class Language { Chinese, English };

// "zh" or "en"; nullopt for any other name.
std::optional<Language> LanguageNamed(const QString& name);

// The language asked for on the command line (empty: not asked), else the stored one, else the
// user's locale's (Chinese for zh_*, English otherwise); a stored name that is no language counts
// as absent. nullopt only for an unknown name on the command line.
std::optional<Language> ChosenLanguage(const QString& asked);

// Installs the window's English texts (built into the program) for English; Chinese, the source
// language, needs none. False when they could not be loaded.
bool InstallWindowTexts(Language language);

// Loads Qt's Chinese translations from where Qt keeps them for Chinese; false when they are not
// there (Debian's qt6-translations-l10n not installed), and Qt then speaks English. English is
// Qt's own language: nothing to load.
bool InstallQtTexts(Language language = Language::Chinese);

} // namespace tvk58
