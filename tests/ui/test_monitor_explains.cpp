// A monitor that explains: a received frame's tool tip says what it means (each register by
// address, name and value; an exception by code and meaning at the register asked for); the view
// can show only requests, answers or problems, and can pause while lines keep coming into the
// text. Against the simulated module on a paced line, in virtual time.
#include "frame_meaning.h"
#include "frm_main.h"
#include "pty_master.h"
#include "sim_pace.h"
#include "window_controls.h"
#include "toolbox_fixture.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

using namespace tvk58;
using namespace tvk58::test;

class TestMonitorExplains : public QObject, ToolboxFixture {
    Q_OBJECT
    void click(const char* button) {
        const int answers = count("接收: ");
        QTest::mouseClick(ControlOf<QPushButton>(*w, button), Qt::LeftButton);
        QVERIFY(pollUntil([&] { return count("接收: ") == answers + 1 && !w->Timer1()->isActive(); }));
    }
    // The tool tip of the newest line of the view that reads `line`.
    QString tipOf(const QString& line) const {
        const QTextDocument* doc = ControlOf<QPlainTextEdit>(*w, "txtMonitor")->document();
        QString tip;
        for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
            int at = 0;
            for (const QString& l : b.text().split(QChar::LineSeparator)) {
                if (l == line) {
                    tip = w->MonitorLineMeaning(b.blockNumber(), at + 1);
                }
                at += int(l.size()) + 1;
            }
        }
        return tip;
    }
    static QString hexOf(const Bytes& b) { return QString::fromStdString(GetHEXString(b)); }

private slots:
    void initTestCase() { HookWindow(); }
    void cleanup() { closeAll(); }

    // The answers the window got, explained by the request above them.
    void answersAreExplained_data() {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("meaning");
        QTest::newRow("station") << QByteArray("Command20") << "0x0001 站地址设置 = 7 (原始值 7)";
        QTest::newRow("temperature") << QByteArray("Command8") << "0x0000 实时温度 = 23.5 (原始值 235)";
        QTest::newRow("speed, a list") << QByteArray("Command7") << "0x0003 波特率 = 9600 (原始值 5)";
    }
    void answersAreExplained() {
        QFETCH(QByteArray, button);
        QFETCH(QString, meaning);
        QVERIFY(onModule());
        click(button.constData());
        const QStringList lines = w->MonitorText().split("\r\n");
        const qsizetype head = lines.lastIndexOf("接收: ");
        QVERIFY(head > 0);
        QCOMPARE(tipOf(lines[head + 1]), meaning);
        QVERIFY(tipOf(lines[lines.lastIndexOf("发送: ") + 1]).startsWith("站 7 读 0x"));
        QCOMPARE(tipOf("本软件不支持43000波特率"), QString());
    }

    // The meaning of frames by themselves: an exception at the register asked for, an automatic
    // frame, a write's echo, bytes that are no frame.
    void framesAreExplained_data() {
        QTest::addColumn<Bytes>("frame");
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<QString>("meaning");
        const Bytes read22 = AppendCRC({7, 3, 0, 0x22, 0, 1});
        QTest::newRow("exception 02") << AppendCRC({7, 0x83, 2}) << read22 << "异常 02 非法数据地址 at 0x0022";
        QTest::newRow("exception, request unknown") << AppendCRC({7, 0x83, 2}) << Bytes{} << "异常 02 非法数据地址";
        QTest::newRow("automatic, three registers")
            << AppendCRC({7, 3, 6, 0, 235, 0, 250, 4, 0x63}) << Bytes{}
            << "模块的自动发送帧\n0x0000 实时温度 = 23.5 (原始值 235)\n0x0005 模块温度 = 25 (原始值 250)\n"
               "0x0050 电阻值 = 1123 (原始值 1123)";
        QTest::newRow("write echo") << AppendCRC({7, 6, 0, 4, 0xFF, 0xF1}) << Bytes{}
                                    << "站 7 已写入 0x0004 传感器温度校准(-12.8-12.7) = -1.5 (原始值 65521)";
        QTest::newRow("bad CRC") << Bytes{7, 3, 2, 0, 1, 0, 0} << Bytes{} << QString();
        QTest::newRow("too short") << Bytes{7, 3} << Bytes{} << QString();
    }
    void framesAreExplained() {
        QFETCH(Bytes, frame);
        QFETCH(Bytes, request);
        QFETCH(QString, meaning);
        QCOMPARE(FrameMeaning::Of(frame, request.empty() ? nullptr : &request), meaning);
    }

    // Filtered, the view shows only those lines, old and new; the text keeps every line.
    void filterShowsSomeLines() {
        QVERIFY(onModule());
        click("Command20");
        w->SetReplyWindowMs(100);
        // A station nobody answers: a time-out, a problem.
        ControlOf<QLineEdit>(*w, "Slaveaddr")->setText("9");
        QTest::mouseClick(ControlOf<QPushButton>(*w, "Command8"), Qt::LeftButton);
        QVERIFY(pollUntil([&] { return count("应答超时(") == 1 && !w->Timer1()->isActive(); }));
        const QString all = w->MonitorText();
        const std::unique_ptr<QMenu> menu = w->BuildMonitorMenu();
        QAction* viewEntry = menuEntry(*menu, "显示");
        QVERIFY(viewEntry && viewEntry->menu());
        QMenu* view = viewEntry->menu();
        const auto choose = [&](const QString& text) {
            for (QAction* a : view->actions()) {
                if (a->text() == text) {
                    a->trigger();
                }
            }
        };
        choose("只显示发送");
        QStringList shown = w->MonitorView().ShownText().split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.count("发送: "), 2);
        choose("只显示问题");
        shown = w->MonitorView().ShownText().split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].startsWith("应答超时(100 ms)"));
        choose("只显示接收");
        const QStringList allLines = all.split("\r\n");
        QCOMPARE(w->MonitorView().ShownText(), "接收: \r\n" + allLines[allLines.indexOf("接收: ") + 1]);
        // New lines of the filter come in; the text is whole.
        ControlOf<QLineEdit>(*w, "Slaveaddr")->setText("7");
        click("Command20");
        QCOMPARE(w->MonitorView().ShownText().count("接收: "), 2);
        QVERIFY(!w->MonitorView().ShownText().contains("发送: "));
        QVERIFY(w->MonitorText().startsWith(all));
        choose("全部");
        QCOMPARE(w->MonitorView().ShownText(), w->MonitorText());
    }

    // Paused, the view stays; lines keep coming into the text and the log; resumed, they show.
    void pauseHoldsTheView() {
        QVERIFY(onModule());
        click("Command20");
        const std::unique_ptr<QMenu> menu = w->BuildMonitorMenu();
        QAction* pause = menuEntry(*menu, "暂停");
        QVERIFY(pause && pause->isCheckable());
        pause->setChecked(true);
        const QString before = w->MonitorView().ShownText();
        click("Command8");
        click("Command11");
        QCOMPARE(w->MonitorView().ShownText(), before);
        QCOMPARE(count("接收: "), 3);
        QVERIFY(w->MonitorText().startsWith(before));
        w->MonitorView().SetPaused(false);
        QCOMPARE(w->MonitorView().ShownText(), w->MonitorText());
    }
};

QTEST_MAIN(TestMonitorExplains)
#include "test_monitor_explains.moc"
