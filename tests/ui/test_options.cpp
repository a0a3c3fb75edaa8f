// The window's other windows take its keys: Esc closes the diagnostics and trend windows, and F5,
// F6 and F12 do from them what they do from the main window. 选项… holds the settings otherwise
// found only in the configuration file or a context menu, applies them and stores them.
#include "frm_diagnostics.h"
#include "frm_main.h"
#include "frm_options.h"
#include "frm_trend.h"
#include "pty_master.h"
#include "window_controls.h"
#include "toolbox_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <functional>

#include <unistd.h>

using namespace tvk58;
using namespace tvk58::test;

namespace {

// What was written to standard error while f ran.
QString standardError(const std::function<void()>& f) {
    QTemporaryFile file;
    if (!file.open()) {
        return "no file for standard error";
    }
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    f();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    file.seek(0);
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestOptions : public QObject, ToolboxFixture {
    Q_OBJECT

    void activate(QWidget* window) {
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

private slots:
    void initTestCase() { HookWindow(); }
    void cleanup() {
        closeWindow();
        ClearHooked();
    }

    // From either window: F5 reads everything, F12 and F6 open their windows, Esc closes it.
    void otherWindowsTakeTheKeys_data() {
        QTest::addColumn<bool>("trend");
        QTest::newRow("diagnostics") << false;
        QTest::newRow("trend") << true;
    }
    void otherWindowsTakeTheKeys() {
        QFETCH(bool, trend);
        PtyMaster module;
        QVERIFY(module.ok());
        openWindow(module.path(), {"9600", 0, "7"});
        w->show();
        QWidget* other = nullptr;
        if (trend) {
            w->ShowTrend();
            other = w->TrendWindow();
        } else {
            w->ShowDiagnostics();
            other = w->DiagnosticsWindow();
        }
        activate(other);
        QTest::keyClick(other, Qt::Key_F5);
        QVERIFY(w->Requests().Waiting(RequestSource::ReadAll));
        QTest::keyClick(other, trend ? Qt::Key_F12 : Qt::Key_F6);
        QVERIFY(trend ? w->DiagnosticsWindow() && w->DiagnosticsWindow()->isVisible()
                      : w->TrendWindow() && w->TrendWindow()->isVisible());
        activate(other);
        QTest::keyClick(other, Qt::Key_Escape);
        QVERIFY(!other->isVisible());
        QVERIFY(w->isVisible());
        QVERIFY(messages.isEmpty());
    }

    // 选项… from the monitor's menu: the dialog shows what is in force; accepted, its values apply
    // at once and are stored, the language for the next start.
    void optionsApplyAndAreStored() {
        PtyMaster module;
        QVERIFY(module.ok());
        openWindow(module.path(), {"9600", 0, "7"}, false);
        {
            const std::unique_ptr<QMenu> menu = w->BuildMonitorMenu();
            QAction* entry = menuEntry(*menu, "选项…");
            QVERIFY(entry);
            entry->trigger();
        }
        frmOptions* dialog = w->OptionsWindow();
        QVERIFY(dialog && dialog->isVisible());
        auto* timeout = dialog->findChild<QSpinBox*>("ReplyTimeout");
        auto* echo = dialog->findChild<QComboBox*>("EchoMode");
        auto* lines = dialog->findChild<QSpinBox*>("MonitorLines");
        auto* stamps = dialog->findChild<QCheckBox*>("MonitorTimestamps");
        auto* language = dialog->findChild<QComboBox*>("Language");
        QVERIFY(timeout && echo && lines && stamps && language);
        QCOMPARE(timeout->value(), 1000);
        QCOMPARE(echo->currentText(), QString("自动判断"));
        QCOMPARE(lines->value(), 100000);
        QVERIFY(!stamps->isChecked());

        timeout->setValue(250);
        echo->setCurrentIndex(echo->findText("有回波"));
        lines->setValue(5000);
        stamps->setChecked(true);
        language->setCurrentIndex(language->findData("en"));
        dialog->accept();

        QCOMPARE(w->ReplyWindowMs(), 250);
        QCOMPARE(w->EchoModeSetting(), EchoMode::On);
        QVERIFY(w->MonitorTimestamps());
        QSettings stored = Stored();
        stored.beginGroup("Config");
        QCOMPARE(stored.value("ReplyTimeout").toString(), QString("250"));
        QCOMPARE(stored.value("EchoMode").toString(), QString("on"));
        QCOMPARE(stored.value("MonitorLines").toString(), QString("5000"));
        QCOMPARE(stored.value("MonitorTimestamps").toString(), QString("1"));
        QCOMPARE(stored.value("Language").toString(), QString("en"));
        stored.endGroup();

        // A window opened afterwards starts with them.
        closeWindow();
        openWindow(module.path(), {"9600", 0, "7"}, false);
        QCOMPARE(w->ReplyWindowMs(), 250);
        QCOMPARE(w->CurrentOptions().monitorLines, 5000);
        QCOMPARE(w->CurrentOptions().language, Language::English);
    }

    // Stored values the window cannot use: the defaults apply, and each is said once on standard
    // error, whatever number of windows reads it.
    void unusableSettingsAreSaidOnce() {
        PtyMaster module;
        QVERIFY(module.ok());
        {
            QSettings stored = Stored();
            stored.setValue("Config/ReplyTimeout", "10");
            stored.setValue("Config/EchoMode", "Maybe");
        }
        const QString said = standardError([&] {
            openWindow(module.path(), {"9600", 0, "7"}, false);
            closeWindow();
            openWindow(module.path(), {"9600", 0, "7"}, false);
        });
        QCOMPARE(w->ReplyWindowMs(), 1000);
        QCOMPARE(w->EchoModeSetting(), EchoMode::Auto);
        const QString program = QCoreApplication::applicationName();
        const QString timeout = program + ": 设置 ReplyTimeout=10 无效, 改用 1000\n";
        const QString echo = program + ": 设置 EchoMode=Maybe 无效, 改用 auto\n";
        QVERIFY2(said.count(timeout) == 1 && said.count(echo) == 1, qPrintable(said));
        QVERIFY(messages.isEmpty());
    }

    // Cancelled, nothing changes.
    void cancelledChangesNothing() {
        PtyMaster module;
        QVERIFY(module.ok());
        openWindow(module.path(), {"9600", 0, "7"}, false);
        w->ShowOptions();
        frmOptions* dialog = w->OptionsWindow();
        QVERIFY(dialog);
        dialog->findChild<QSpinBox*>("ReplyTimeout")->setValue(300);
        dialog->reject();
        QCOMPARE(w->ReplyWindowMs(), 1000);
        QVERIFY(!Stored().contains("Config/ReplyTimeout"));
    }
};

QTEST_MAIN(TestOptions)
#include "test_options.moc"
