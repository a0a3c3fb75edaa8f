// What a window test keeps beside the window: the stored settings in Qt's test-mode folder, the
// message boxes the window would show, recorded instead, and the file its save dialogs answer.
#pragma once

#include "file_dialog.h"
#include "message_box.h"

#include <QCoreApplication>
#include <QList>
#include <QSettings>
#include <QStandardPaths>

namespace tvk58::test {

// The window's stored settings, as the window itself opens them.
inline QSettings Stored() {
    return QSettings(QCoreApplication::applicationName(), QCoreApplication::applicationName());
}

// A test class derives from it beside QObject, calls HookWindow() from initTestCase and
// ClearHooked() from cleanup once the window has gone.
class WindowHooks {
  protected:
    QList<MessageRecord> messages; // every box the window showed, in order
    QString answerFile;            // what the file dialog answers

    void HookWindow() {
        QStandardPaths::setTestModeEnabled(true);
        Stored().clear();
        SetMessageHook([this](const MessageRecord& m) { messages << m; });
        SetFileDialogHook([this](const FileRequest&) { return answerFile; });
    }
    // The next test starts with nothing stored and no box seen; after the window has gone, so
    // that what it stores when it closes does not reach the next test either.
    void ClearHooked() {
        Stored().clear();
        messages.clear();
    }
};

} // namespace tvk58::test
