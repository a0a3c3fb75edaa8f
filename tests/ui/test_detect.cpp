// Auto-find from the window: the monitor lines of a whole search in virtual time, the simulated
// module found on real pseudo-terminals at its port and speed (on its paced line, in one write,
// behind an echoing adapter), the port panel and the module's speed box during and after a search,
// the window taking frames again after it, the window closed in the middle of a try, and the
// advanced view that shows the button.
#include "echo_relay.h"
#include "fake_layer.h"
#include "frm_main.h"
#include "message_box.h"
#include "pty_master.h"
#include "scan_clock.h"
#include "settings.h"
#include "sim_peers.h"
#include "twips.h"
#include "window_controls.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tvk58;
using namespace tvk58::test;

namespace {

const QString kStartText = QString("本软件不支持43000波特率\r\n自动查找功能只能接一个设备\r\n");
const QStringList kHiddenFrames{"Frame10", "Frame16", "Frame9", "Frame17", "Frame14", "Frame18", "Frame19"};

// The monitor's lines after its start text.
QStringList scanLines(frmMain& w) {
    QString text = w.MonitorText();
    if (text.startsWith(kStartText)) {
        text = text.mid(kStartText.size());
    }
    QStringList lines = text.split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

QString startLine(int port, int baud) { return QString("开始检测: COM-%1, 波特率 = %2").arg(port).arg(baud); }
QString endLine(int port, int baud, bool ok) {
    return QString("完成检测: COM-%1, 波特率 = %2, %3").arg(port).arg(baud).arg(ok ? "通讯正常" : "通讯超时");
}

// A window on a fake layer whose scan runs in virtual time.
struct VirtualWindow {
    std::shared_ptr<FakeLayer> fake = std::make_shared<FakeLayer>();
    ScanClock clock;
    std::unique_ptr<frmMain> w;

    explicit VirtualWindow(std::set<int> openable) {
        fake->openable = std::move(openable);
        w = std::make_unique<frmMain>(fake, clock.ticks());
        clock.attach(w->Timer1(), w->timerPCComm(), &w->oComm(),
                     [this] { return w && w->oAC() ? w->oAC()->DetectState() : -1; });
    }
    void click(cAutoComm::EventPump pump = [] {}) {
        ControlOf<QPushButton>(*w, "Command1")->click();
        w->oAC()->SetEventPump(std::move(pump));
        clock.timer1Started();
    }
};

} // namespace

class TestDetect : public QObject, WindowHooks {
    Q_OBJECT

private slots:
    void initTestCase() { HookWindow(); }
    void init() {
        ClearHooked();
        qputenv("TVK58_PORTS", "");
    }

    // No port among COM1-16 (the list holds COM20 only): a start and a time-out at 300 for each,
    // then the end. Both listeners of Timer1 run on every tick, the window's first, and the
    // search does not halt. Open stays disabled until the end.
    void noPortAmongTheFirstSixteen() {
        VirtualWindow v({20});
        frmMain& w = *v.w;
        auto* open = ControlOf<QPushButton>(w, "cmdOpenPort");
        auto* command1 = ControlOf<QPushButton>(w, "Command1");
        auto* bt = ControlOf<QComboBox>(w, "bt");
        bt->setCurrentIndex(3);
        const std::int32_t kindBefore = w.ReplyKind();
        QVERIFY(kindBefore != -1);
        v.fake->calls.clear();
        v.click();
        QCOMPARE(w.ReplyKind(), -1);
        // The module's speed is not known during the search: bt shows nothing.
        QCOMPARE(bt->currentIndex(), -1);
        QCOMPARE(ControlOf<QLineEdit>(w, "fhGPRSaddr")->text(), QString(" "));
        QVERIFY(!command1->isEnabled());
        QVERIFY(!open->isEnabled());
        QCOMPARE(QByteArray::fromStdString(GetHEXString(w.oAC()->ProbeFrame())), QByteArray("00 03 00 00 00 05 84 18"));

        QVERIFY(v.clock.run());
        QStringList expected;
        for (int p = 1; p <= 16; ++p) {
            expected << startLine(p, 300) << endLine(p, 300, false);
        }
        expected << "未发现设备!" << "检测完成!";
        QCOMPARE(scanLines(w), expected);
        QCOMPARE(v.clock.now, 460u);
        QVERIFY(!v.fake->calls.contains("open 20"));
        QVERIFY(command1->isEnabled());
        QVERIFY(open->isEnabled());
        QVERIFY(w.oAC() == nullptr);
        QCOMPARE(ControlOf<QComboBox>(w, "ComboPort")->currentText(), QString("COM20"));
        QVERIFY(messages.isEmpty());
        // No module found: bt still shows nothing; the window takes frames again as before.
        QCOMPARE(bt->currentIndex(), -1);
        QCOMPARE(w.ReplyKind(), kindBefore);
        QCOMPARE(w.Timer1()->interval(), 300);
        QVERIFY(!w.Timer1()->isActive());
    }

    // The window closes while a try lets events run (here after COM3's probe has been written):
    // the scanner is released under it, the port is closed and nothing more happens.
    void closedDuringATry() {
        VirtualWindow v({3});
        int pumps = 0;
        v.click([&] {
            if (++pumps == 4) {
                v.w->close();
            }
        });
        QVERIFY(v.clock.run());
        QCOMPARE(scanLines(*v.w), (QStringList{startLine(1, 300), endLine(1, 300, false), startLine(2, 300),
                                              endLine(2, 300, false), startLine(3, 300)}));
        QVERIFY(v.w->oAC() == nullptr);
        QVERIFY(!v.fake->open.contains(3));
        QVERIFY(!v.w->Timer1()->isActive());
        // Released by the closing window: the reply kind is given back too.
        QCOMPARE(v.w->ReplyKind(), 0);
    }

    // The simulated module on COM2, on a real pseudo-terminal: every speed below its own times out,
    // its reply comes at its own, and the panel then shows COM2 and that speed, as does the
    // module's speed box bt. On the paced line by default; in one write; behind an adapter that
    // echoes the probe, whose copy is never a find.
    void findsTheSimulator_data() {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("latency");
        QTest::addColumn<bool>("paced");
        QTest::addColumn<bool>("echo");
        QTest::newRow("19200, paced") << 19200 << 20 << true << false;
        QTest::newRow("115200, latency 40, paced") << 115200 << 40 << true << false;
        QTest::newRow("19200, one write") << 19200 << 20 << false << false;
        QTest::newRow("9600, paced, echoing adapter") << 9600 << 20 << true << true;
        QTest::newRow("2400, one write, echoing adapter") << 2400 << 20 << false << true;
    }
    void findsTheSimulator() {
        QFETCH(int, baud);
        QFETCH(int, latency);
        QFETCH(bool, paced);
        QFETCH(bool, echo);
        SimProcess sim;
        QStringList args{"--baud", QString::number(baud), "--latency", QString::number(latency)};
        if (paced) {
            args << "--line-time";
        }
        QVERIFY(sim.start(args));
        EchoRelay relay;
        if (echo) {
            QVERIFY(relay.start(sim.path()));
        }
        PtyMaster other; // COM5: a port that opens and never answers, listed before the search
        QVERIFY(other.ok());
        qputenv("TVK58_PORTS",
                QString("2=%1,5=%2").arg(echo ? relay.path() : sim.path(), other.path()).toLocal8Bit());
        SaveSetting("Config", "ComPort", "1");
        frmMain w;
        QCOMPARE(ControlOf<QComboBox>(w, "ComboPort")->currentText(), QString("COM5"));
        const std::int32_t kindBefore = w.ReplyKind();
        ControlOf<QPushButton>(w, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.MonitorText().endsWith("检测完成!\r\n"), 30000);

        QStringList expected{startLine(1, 300), endLine(1, 300, false)};
        const cAutoComm speeds;
        for (int b : speeds.BaudList()) {
            if (b == baud) {
                break;
            }
            expected << startLine(2, b) << endLine(2, b, false);
        }
        expected << startLine(2, baud) << "收到: ";
        const QStringList lines = scanLines(w);
        QCOMPARE(lines.mid(0, expected.size()), expected);
        QCOMPARE(lines.size(), expected.size() + 3);
        // The module's five registers, temperature first; the reply is logged whole, CRC included.
        const QString bytes = lines[expected.size()];
        QVERIFY2(QRegularExpression("^    00 03 0A( [0-9A-F]{2}){12}$").match(bytes).hasMatch(), qPrintable(bytes));
        QVERIFY(CheckCRC(*GetByteArrForHexString(bytes.trimmed().toStdString())));
        QCOMPARE(lines.mid(expected.size() + 1), (QStringList{endLine(2, baud, true), "检测完成!"}));
        QCOMPARE(ControlOf<QComboBox>(w, "ComboPort")->currentText(), QString("COM2"));
        QCOMPARE(ControlOf<QComboBox>(w, "Combt")->currentText(), QString::number(baud));
        QCOMPARE(ShownIn(w, "bt"), QString::number(baud));
        QCOMPARE(w.ReplyKind(), kindBefore);
        QVERIFY(!w.oComm().PortOpen());
        QVERIFY(ControlOf<QPushButton>(w, "cmdOpenPort")->isEnabled());
        QVERIFY(ControlOf<QPushButton>(w, "Command1")->isEnabled());
        QVERIFY(!lines.join('\n').contains("84 18"));
    }

    // After a search that found the module, the window takes frames again exactly as before it:
    // the port opened from the panel, the module's automatic frames are shown in TC and logged,
    // as a window that never searched does. (The frames also reach the line during the search,
    // at every try: none of them is a find.)
    void framesAfterTheSearch() {
        SimProcess sim;
        QVERIFY(sim.start({"--line-time", "--steady", "--temperature", "31.7"}));
        {
            Master master(sim.path(), 9600);
            QVERIFY(master.ok());
            QCOMPARE(master.write(1, 0x000F, 2), 0); // every 0.2 s
            QCOMPARE(master.write(1, 0x000E, 1), 0); // automatic sending on
        }
        qputenv("TVK58_PORTS", QString("1=%1").arg(sim.path()).toLocal8Bit());
        frmMain w;
        ControlOf<QPushButton>(w, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.MonitorText().endsWith("检测完成!\r\n"), 30000);
        QVERIFY(w.MonitorText().contains(endLine(1, 9600, true)));
        QCOMPARE(ShownIn(w, "ComboPort"), QString("COM1"));
        QCOMPARE(ShownIn(w, "Combt"), QString("9600"));
        QCOMPARE(ShownIn(w, "TC"), QString());
        const qsizetype before = w.MonitorText().size();
        ControlOf<QPushButton>(w, "cmdOpenPort")->click();
        QVERIFY(w.oComm().PortOpen());
        QTRY_COMPARE_WITH_TIMEOUT(ShownIn(w, "TC"), QString("31.7"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(w.MonitorText().mid(before).contains(QRegularExpression("接收: \r\n01 03 02 01 3D ")),
                                 5000);
        ControlOf<QPushButton>(w, "cmdClosePort")->click();
    }

    // A module on a port that was not there when the window loaded is found, and the port list,
    // which has no entry for it, keeps its selection.
    void portNotListedKeepsTheSelection() {
        QTemporaryDir dir;
        PtyMaster listed;
        QVERIFY(listed.ok());
        const QString link = dir.filePath("com2");
        qputenv("TVK58_PORTS", QString("2=%1,5=%2").arg(link, listed.path()).toLocal8Bit());
        frmMain w;
        auto* ports = ControlOf<QComboBox>(w, "ComboPort");
        QCOMPARE(ports->count(), 1);
        QCOMPARE(ports->currentText(), QString("COM5"));
        SimProcess sim;
        QVERIFY(sim.start({"--baud", "300", "--line-time", "--link", link}));
        ControlOf<QPushButton>(w, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.MonitorText().endsWith("检测完成!\r\n"), 30000);
        const QStringList lines = scanLines(w);
        QCOMPARE(lines.mid(0, 4), (QStringList{startLine(1, 300), endLine(1, 300, false), startLine(2, 300), "收到: "}));
        QCOMPARE(lines.mid(5), (QStringList{endLine(2, 300, true), "检测完成!"}));
        QCOMPARE(ports->currentText(), QString("COM5"));
        QCOMPARE(ControlOf<QComboBox>(w, "Combt")->currentText(), QString("300"));
        QCOMPARE(ShownIn(w, "bt"), QString("300"));
    }

    // By default the auto-find button and the DE/PWM frames stay hidden; the advanced view, asked
    // for by the program or by the setting "Advanced" under "Config", shows them all inside the
    // widened window, the button clear of every other control, and the button starts a search.
    void advancedView_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("call");
        QTest::addColumn<bool>("advanced");
        QTest::newRow("default") << "" << false << false;
        QTest::newRow("SetAdvanced") << "" << true << true;
        QTest::newRow("setting 1") << "1" << false << true;
        QTest::newRow("setting true") << "true" << false << true;
        QTest::newRow("setting 0") << "0" << false << false;
        QTest::newRow("setting not a flag") << "yes please" << false << false;
    }
    void advancedView() {
        QFETCH(QString, setting);
        QFETCH(bool, call);
        QFETCH(bool, advanced);
        if (!setting.isEmpty()) {
            SaveSetting("Config", "Advanced", setting);
        }
        PtyMaster pty;
        qputenv("TVK58_PORTS", QString("1=%1").arg(pty.path()).toLocal8Bit());
        frmMain w;
        if (call) {
            w.SetAdvanced(true);
        }
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.Advanced(), advanced);
        QCOMPARE(w.size(), TwipSize(advanced ? 18675 : 10515, 8640));
        auto* command1 = ControlOf<QPushButton>(w, "Command1");
        QCOMPARE(command1->isVisible(), advanced);
        for (const QString& name : kHiddenFrames) {
            auto* frame = ControlOf<QGroupBox>(w, name.toLatin1().constData());
            QCOMPARE(frame->isVisible(), advanced);
            if (advanced) {
                QVERIFY2(w.rect().contains(frame->geometry()), qPrintable(name));
            }
        }
        if (!advanced) {
            return;
        }
        const QRect button(command1->mapTo(&w, QPoint(0, 0)), command1->size());
        QVERIFY(w.rect().contains(button));
        for (QWidget* other : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != command1 && other->isVisible()) {
                QVERIFY2(!other->geometry().intersects(button), qPrintable(other->objectName()));
            }
        }
        QTest::mouseClick(command1, Qt::LeftButton);
        QVERIFY(w.oAC() && w.oAC()->DetectState() == cAutoComm::kTryDue);
        QVERIFY(!command1->isEnabled());
        w.SetAdvanced(false);
        QVERIFY(!command1->isVisible());
        QCOMPARE(w.size(), TwipSize(10515, 8640));
    }
};

QTEST_MAIN(TestDetect)
#include "test_detect.moc"
