// What a window test keeps: the stored settings in Qt's test-mode folder, the message boxes the
// window would show, recorded instead, the file its save dialogs answer; and the window itself on
// a device of the test's, on the test's clock.
#pragma once

#include "file_dialog.h"
#include "message_box.h"
#include "pty_pair.h"
#include "window_controls.h"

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

// The same with the window: a test class derives from it beside QObject and calls closeWindow()
// in its cleanup, before its own peers stop and before ClearHooked().
class WindowFixture : public WindowHooks {
  protected:
    explicit WindowFixture(std::uint32_t start = 0) : now(start) {}

    std::uint32_t now; // the window's clock, in ms
    std::shared_ptr<QtSerialLayer> layer;
    std::unique_ptr<frmMain> w;
    std::unique_ptr<PtyPair> pair; // the line to the libmodbus slave
    std::unique_ptr<ModbusSlave> slave;

    // The window on the device, its port opened unless open is false; no box seen yet.
    void openWindow(const QString& device, const WindowLine& line = {}, bool open = true) {
        w = OpenedWindowOn(device, layer, now, line, open);
        messages.clear();
    }
    // The window opened on the libmodbus slave, station 1 at 9600 8N1.
    bool onLibmodbus() {
        pair = std::make_unique<PtyPair>();
        slave = std::make_unique<ModbusSlave>();
        if (!pair->start() || !slave->start(pair->a(), 1, 9600)) {
            return false;
        }
        openWindow(pair->b());
        return w->oComm().PortOpen();
    }
    // The window gone, then its port layer, then the libmodbus slave and its line.
    void closeWindow() {
        w.reset();
        layer.reset();
        slave.reset();
        pair.reset();
    }
};

} // namespace tvk58::test
