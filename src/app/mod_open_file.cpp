/*
 * Turns a file name or web address into one URL and passes that same string to a hook, if one is
 * set, or else to the desktop.
 */
#include "mod_open_file.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace tvk58 {

namespace {
// Built on first use; an empty function means that no hook is set.
std::function<bool(const QString&)>& shellHook() {
    static std::function<bool(const QString&)> hook;
    return hook;
}
} // namespace

void SetShellHook(std::function<bool(const QString&)> hook) { shellHook() = std::move(hook); }

QString ShellTarget(const QString& file, const QString& directory) {
    const QString f = file.trimmed();
    if (f.contains("://")) {
        return f;
    }
    if (f.startsWith('/') || f.startsWith('.')) {
        return QUrl::fromLocalFile(QDir(directory.isEmpty() ? QDir::currentPath() : directory)
                                       .absoluteFilePath(f))
            .toString();
    }
    return "http://" + f;
}

bool ShellOpen(const QString& file, const QString& directory, int showCommand) {
    (void)showCommand; // desktops open links in the browser's own window
    const QString target = ShellTarget(file, directory);
    if (shellHook()) {
        return shellHook()(target);
    }
    return QDesktopServices::openUrl(QUrl(target));
}

} // namespace tvk58
