/*
 * Answers a FileRequest from the hook when one is set, otherwise from Qt's modal file dialogs.
 */
#include "file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace tvk58 {

namespace {
FileDialogHook g_hook;
}

QString AskFileToSave(QWidget* parent, const FileRequest& request) {
    if (g_hook) {
        return g_hook(request);
    }
    // A bare name such as a.csv starts in the home directory; an absolute path is kept.
    const QString start = QFileInfo(request.suggested).isAbsolute() ? request.suggested
                                                                     : QDir::home().filePath(request.suggested);
    const QFileDialog::Options options = request.append ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options();
    return QFileDialog::getSaveFileName(parent, request.caption, start, request.filter, nullptr, options);
}

QString AskFileToOpen(QWidget* parent, const FileRequest& request) {
    if (g_hook) {
        return g_hook(request);
    }
    return QFileDialog::getOpenFileName(parent, request.caption, QDir::homePath(), request.filter);
}

// An empty function brings the dialogs back, since both askers test the hook before calling it.
void SetFileDialogHook(FileDialogHook hook) { g_hook = std::move(hook); }

} // namespace tvk58
