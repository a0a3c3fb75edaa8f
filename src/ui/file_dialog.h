// Every file the window asks the user for goes through here, so that a test can answer in place
// of a modal dialog waiting for a click.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tvk58 {

struct FileRequest {
    QString caption;
    QString suggested; // a file name, or a whole path remembered from last time
    QString filter;
    bool append = false; // the file is added to, so an existing one needs no warning
};

// The file the user chose to write, or empty when the dialog was cancelled.
QString AskFileToSave(QWidget* parent, const FileRequest& request);

// The existing file the user chose to read, or empty when the dialog was cancelled.
QString AskFileToOpen(QWidget* parent, const FileRequest& request);

// While set, the hook answers instead of the dialog.
using FileDialogHook = std::function<QString(const FileRequest&)>;
void SetFileDialogHook(FileDialogHook hook);

} // namespace tvk58
