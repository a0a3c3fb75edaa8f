// 停止: Esc, or the monitor's menu, ends 读取全部 after the request on the line; a run ends by
// itself after three time-outs in a row at one station, under the hint, which names the causes
// in order (自动查找 with them in the advanced view). Against the simulated module on a paced line
// and a device that never answers; time moves only by the injected clock.
#include "frm_main.h"
#include "pty_master.h"
#include "sim_pace.h"
#include "window_controls.h"
#include "toolbox_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

using namespace tvk58;
using namespace tvk58::test;

class TestStop : public QObject, ToolboxFixture {
    Q_OBJECT

private slots:
    void initTestCase() { HookWindow(); }
    void cleanup() { closeAll(); }

    // Stopped while it reads: the request on the line has its answer, nothing more goes out.
    void stopEndsReadAll_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Esc") << true;
        QTest::newRow("the monitor's menu") << false;
    }
    void stopEndsReadAll() {
        QFETCH(bool, byKey);
        QVERIFY(onModule());
        w->ReadAll();
        QVERIFY(pollUntil([&] { return count("接收: ") >= 2; }));
        QVERIFY(w->RunWaiting());
        const int sentBefore = count("发送: ");
        if (byKey) {
            w->show();
            QApplication::setActiveWindow(w.get());
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
            QTest::keyClick(w.get(), Qt::Key_Escape);
        } else {
            const std::unique_ptr<QMenu> menu = w->BuildMonitorMenu();
            QAction* stop = menuEntry(*menu, "停止");
            QVERIFY(stop && stop->isEnabled());
            QCOMPARE(stop->shortcut(), QKeySequence(Qt::Key_Escape));
            stop->trigger();
        }
        QCOMPARE(w->QueuedRequests(), std::size_t(0));
        QVERIFY(pollUntil([&] { return !w->Exchange().Waiting() && !w->Timer1()->isActive() && count("接收: ") == count("发送: "); }));
        // Nothing after the one that was on the line.
        PollWindowUntil(*w, *layer, 1, now, [] { return false; }, 60); // 3 s more of the line
        QVERIFY(count("发送: ") <= sentBefore + 1);
        QCOMPARE(count("接收: "), count("发送: "));
        QVERIFY(w->MonitorText().contains(QRegularExpression("已停止, 未发送的 \\d+ 个请求已取消")));
        QVERIFY(!w->RunWaiting());
        const std::unique_ptr<QMenu> menu = w->BuildMonitorMenu();
        QVERIFY(!menuEntry(*menu, "停止")->isEnabled());
        QVERIFY(messages.isEmpty());
    }

    // A silent line: three time-outs, the hint, and the run ends; a button's time-outs end no run.
    void endsByItselfAfterThreeTimeOuts_data() {
        QTest::addColumn<bool>("advanced");
        QTest::newRow("usual view") << false;
        QTest::newRow("advanced view") << true;
    }
    void endsByItselfAfterThreeTimeOuts() {
        QFETCH(bool, advanced);
        PtyMaster silent;
        QVERIFY(silent.ok());
        openWindow(silent.path(), {"9600", 0, "7"});
        w->SetAdvanced(advanced);
        w->SetReplyWindowMs(100);
        w->ReadAll();
        QVERIFY2(pollUntil([&] { return count("应答超时(") == 3 && !w->Timer1()->isActive() && w->MonitorText().contains("已停止"); }), qPrintable(w->MonitorText()));
        QCOMPARE(w->QueuedRequests(), std::size_t(0));
        PollWindowUntil(*w, *layer, 1, now, [] { return false; }, 60); // 3 s more of the line
        QCOMPARE(count("发送: "), 3);
        const QStringList lines = w->MonitorText().split("\r\n");
        const qsizetype hint = lines.indexOf(QRegularExpression("^提示: 站地址 7 连续 3 次应答超时.*"));
        QVERIFY(hint > 0);
        QCOMPARE(lines[hint + 1], QString("连续 3 次应答超时, 已停止, 未发送的 %1 个请求已取消").arg((advanced ? 21 : 14) - 3));
        // The causes in order: speed and parity, the station, A/B, termination, the echo.
        qsizetype at = 0;
        for (const char* cause : {"波特率和校验位", "地址 0", "A/B", "终端电阻", "回波"}) {
            const qsizetype found = lines[hint].indexOf(QString::fromUtf8(cause), at);
            QVERIFY2(found >= at, cause);
            at = found;
        }
        const qsizetype find = lines[hint].indexOf("自动查找");
        QCOMPARE(find >= 0, advanced);
        if (advanced) {
            QVERIFY(find < lines[hint].indexOf("地址 0"));
        }
        QVERIFY(messages.isEmpty());
    }
};

QTEST_MAIN(TestStop)
#include "test_stop.moc"
