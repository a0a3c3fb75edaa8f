// Qt's own texts (a message box's buttons, the standard entries of a context menu, the file
// dialog) in the window's language, Simplified Chinese, whatever the system's locale says.
#pragma once

namespace tvk58 {

// Loads Qt's Chinese translations from where Qt keeps them; false when they are not there
// (Debian's qt6-translations-l10n not installed), and Qt then speaks English.
bool InstallQtTexts();

} // namespace tvk58
