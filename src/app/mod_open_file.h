// Opening a file or web address with whatever the desktop uses for it.
#pragma once

#include <QString>

#include <functional>

namespace tvk58 {

// The show command of the opened window: shown without taking the activation.
inline constexpr int SW_SHOWNOACTIVATE = 4;

// Hands the file or address to the desktop. A bare address ("www.example.com") opens as http.
// False when the desktop could not open it (no browser, no handler for the scheme).
bool ShellOpen(const QString& file, const QString& directory, int showCommand);

// The URL ShellOpen hands over for a file or address.
QString ShellTarget(const QString& file, const QString& directory);

// While set, ShellOpen passes the URL here instead of to the desktop, and returns its answer.
void SetShellHook(std::function<bool(const QString&)> hook);

} // namespace tvk58
