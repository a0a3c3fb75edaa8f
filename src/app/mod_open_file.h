// Opening a file or web address with whatever the desktop uses for it.
#pragma once

#include <QString>

#include <functional>

namespace tvk58 {

// The show command of the opened window: shown without taking the activation.
inline constexpr int SW_SHOWNOACTIVATE = 4;

// Hands the file or address to the desktop. A bare address ("www.example.com") opens as http.
// The outcome is not examined: a desktop that cannot open it leaves nothing to report.
void ShellOpen(const QString& file, const QString& directory, int showCommand);

// The URL ShellOpen hands over for a file or address.
QString ShellTarget(const QString& file, const QString& directory);

// While set, ShellOpen passes the URL here instead of to the desktop.
void SetShellHook(std::function<void(const QString&)> hook);

} // namespace tvk58
