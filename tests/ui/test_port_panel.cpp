// The port panel on real pseudo-terminals mapped through TVK58_PORTS: what load lists and
// restores, open and close with their panel states, the remembered choice, and the rule on bt.
#include "by_id_folder.h"
#include "fake_layer.h"
#include "frm_main.h"
#include "message_box.h"
#include "panel_state.h"
#include "pty_master.h"
#include "qt_serial_layer.h"
#include "settings.h"
#include "window_controls.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>

using namespace tvk58;
using tvk58::test::ControlOf;
using tvk58::test::LinkedPty;
using tvk58::test::PtyMaster;
using tvk58::test::items;
using tvk58::test::panelState;

// Builds the main window over pseudo-terminals, or over a fake layer where a refusal has to be
// staged, and works its port panel through the real combo boxes and buttons. A test first prepares
// the port map, the stored settings or the layer, then constructs frmMain, because the port list
// and the restored choice are settled during construction. After a click it compares the port
// object, the panelState string, the stored settings, the monitor text and the recorded messages.
// The pseudo-terminals in ptys are shared between the helper and the tests and are renewed before
// each run.
class TestPortPanel : public QObject, tvk58::test::WindowHooks {
    Q_OBJECT

    std::vector<std::unique_ptr<PtyMaster>> ptys;

    // Maps each number to a fresh pseudo-terminal, through the environment as a user would.
    void mapPorts(const QList<int>& numbers) {
        // Entries and pseudo-terminals are added in step, so ptys[i] is the far end of the i-th
        // number given, not of COM i. With {2, 12}, ptys[1] belongs to COM12.
        QStringList entries;
        for (int n : numbers) {
            ptys.push_back(std::make_unique<PtyMaster>());
            QVERIFY(ptys.back()->ok());
            entries << QString("%1=%2").arg(n).arg(ptys.back()->path());
        }
        // Has to happen before the window is constructed; a window that already exists has its
        // list filled.
        qputenv("TVK58_PORTS", entries.join(',').toLocal8Bit());
    }
private slots:
    void initTestCase() { HookWindow(); }
    // Qt Test calls this before each test function and again before each data row, so indexes into
    // ptys start at 0 for each row and messages left by one row cannot upset the counts in the
    // next.
    void init() {
        ClearHooked();
        ptys.clear();
    }

    void firstRunListsAndSelects() {
        mapPorts({1, 3});
        frmMain w;
        QCOMPARE(w.windowTitle(), QString("TVK58 调试软件 WWW.MORVANE.EXAMPLE V1.1"));
        auto* ports = ControlOf<QComboBox>(w, "ComboPort");
        QCOMPARE(items(ports), (QStringList{"COM1", "COM3"}));
        QCOMPARE(ports->currentText(), QString("COM1"));
        // Row 1 of the list is COM3, and ptys[1] was mapped to it: both are indexed by position,
        // not by COM number.
        QCOMPARE(ports->itemData(1, Qt::ToolTipRole).toString(), ptys[1]->path());
        QCOMPARE(items(ControlOf<QComboBox>(w, "Combt")),
                 (QStringList{"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000", "56000",
                              "57600", "115200"}));
        QCOMPARE(ControlOf<QComboBox>(w, "Combt")->currentText(), QString("300"));
        QCOMPARE(ControlOf<QComboBox>(w, "StopBit")->currentText(), QString("1"));
        QCOMPARE(ControlOf<QComboBox>(w, "Parity")->currentText(), QString("None"));
        // The same string is expected after a close and after an open that failed, so it stands
        // for the closed panel; "0010000" is its open counterpart.
        QCOMPARE(panelState(w), QString("1101111"));
        QVERIFY(messages.isEmpty());
        QVERIFY(w.AllowMonitor());
        QCOMPARE(w.ReplyKind(), 0);
        QCOMPARE(w.MonitorText(), QString("本软件不支持43000波特率\r\n自动查找功能只能接一个设备\r\n"));
    }

    // ComPort and Baudrate are zero-based places in their lists. With COM1 and COM3 mapped, place
    // 1 is COM3, and speed place 5 is 9600. The two react differently to a number out of range:
    // the port box is left with no selection (-1), while the speed box falls back to its first
    // entry, 300.
    void storedSettings_data() {
        QTest::addColumn<QString>("comPort");
        QTest::addColumn<QString>("baudrate");
        QTest::addColumn<QString>("baudrateValue"); // empty: not stored
        QTest::addColumn<int>("portSelected");
        QTest::addColumn<QString>("speed");
        QTest::newRow("stored second port and 9600") << "1"
                                                     << "5"
                                                     << "" << 1 << "9600";
        QTest::newRow("port beyond the list") << "2"
                                              << "11"
                                              << "" << -1 << "115200";
        QTest::newRow("negative") << "-1"
                                  << "-1"
                                  << "" << -1 << "300";
        // Text that is no whole number counts as place 0 for the port, unlike a number out of
        // range. "1.5" is not cut down to 1 either, which would have given 600.
        QTest::newRow("not whole numbers") << "abc"
                                           << "1.5"
                                           << "" << 0 << "300";
        QTest::newRow("speed beyond the list") << "0"
                                               << "12"
                                               << "" << 0 << "300";
        // Place 0 alone would give 300; the stored value 19200 is in the list and wins.
        QTest::newRow("speed by its value over its place") << "0"
                                                           << "0"
                                                           << "19200" << 0 << "19200";
        // 43001 matches no entry, so the place decides after all: 5 gives 9600.
        QTest::newRow("a value not in the list: its place") << "0"
                                                            << "5"
                                                            << "43001" << 0 << "9600";
    }
    void storedSettings() {
        QFETCH(QString, comPort);
        QFETCH(QString, baudrate);
        QFETCH(QString, baudrateValue);
        QFETCH(int, portSelected);
        QFETCH(QString, speed);
        // Stored ahead of the window, which reads these while it is being constructed.
        SaveSetting("Config", "ComPort", comPort);
        SaveSetting("Config", "Baudrate", baudrate);
        if (!baudrateValue.isEmpty()) {
            SaveSetting("Config", "BaudrateValue", baudrateValue);
        }
        mapPorts({1, 3});
        frmMain w;
        QCOMPARE(ControlOf<QComboBox>(w, "ComboPort")->currentIndex(), portSelected);
        QCOMPARE(ControlOf<QComboBox>(w, "Combt")->currentText(), speed);
    }

    // The window remembers the adapter it opened, not its place among the ports free then: after
    // another is plugged in ahead of it, or it comes back under another number with the same
    // stable name, the next start selects it again; a start without it selects by the place, as a
    // first run does. Its speed comes back by value; the places stay stored as they were.
    void remembersTheDeviceNotItsPlace_data() {
        QTest::addColumn<QString>(
            "later"); // the second start's map: number=pty, the pty by its index
        QTest::addColumn<int>(
            "stableTo"); // the pty the stable name leads to then; -1: no stable name
        QTest::addColumn<QString>("selected");
        // Pty 0 is the one opened in the first start. Here it sits behind COM2, at place 1, so
        // going by the stored place 0 would wrongly give COM1.
        QTest::newRow("another adapter ahead of it") << "1=1,2=0" << -1 << "COM2";
        // Pty 0 is gone and the stable name now leads to pty 2, mapped as COM3. Neither the old
        // path nor the old place leads there, just the name.
        QTest::newRow("back under another number, same stable name") << "1=1,3=2" << 2 << "COM3";
        // Neither pty 0 nor a stable name is available, so the stored place 0 picks the first
        // entry, which is COM2 in this map.
        QTest::newRow("not there: by its place") << "2=1,3=2" << -1 << "COM2";
        // The path opened before is still there as COM1, but its stable name has moved to pty 1.
        // COM2 is expected, so the name outranks the path.
        QTest::newRow("its stable name on another device") << "1=0,2=1" << 1 << "COM2";
    }
    void remembersTheDeviceNotItsPlace() {
        QFETCH(QString, later);
        QFETCH(int, stableTo);
        QFETCH(QString, selected);
        for (int i = 0; i < 3; ++i) {
            ptys.push_back(std::make_unique<PtyMaster>());
            QVERIFY(ptys.back()->ok());
        }
        test::ByIdFolder byId;
        QVERIFY(byId.ok());
        const QString stable = test::FtdiName("A5XK3RJT");
        // The link must exist before the first start, so that the window can learn the name of the
        // device it opens.
        if (stableTo >= 0) {
            QVERIFY(!byId.link(stable, ptys[0]->path()).isEmpty());
        }
        // Turns a map such as "1=1,2=0" into number=path entries and builds a window on it. The
        // environment is set first, then a new layer gets the test's own by-id folder, and the
        // window comes last because it lists the ports as it is constructed.
        const auto start = [&](const QString& map) {
            QStringList entries;
            for (const QString& entry : map.split(',')) {
                const QStringList pair = entry.split('=');
                entries << pair[0] + "=" + ptys[std::size_t(pair[1].toInt())]->path();
            }
            qputenv("TVK58_PORTS", entries.join(',').toLocal8Bit());
            auto layer = std::make_shared<QtSerialLayer>();
            layer->SetByIdFolder(byId.folder());
            return std::make_unique<frmMain>(layer);
        };
        {
            // The enclosing block destroys this first window before the later start, as quitting
            // the program would, so the two never compete for a device.
            auto w = start("1=0");
            auto* combt = ControlOf<QComboBox>(*w, "Combt");
            combt->setCurrentIndex(combt->findText("19200"));
            QTest::mouseClick(ControlOf<QPushButton>(*w, "cmdOpenPort"), Qt::LeftButton);
            QVERIFY(w->oComm().PortOpen());
        }
        // Place 0 is the single port of this start; 19200 is place 6 in the speed list.
        QCOMPARE(GetSetting("Config", "ComPort", ""), QString("0"));
        QCOMPARE(GetSetting("Config", "Baudrate", ""), QString("6"));
        // Place 0 means 300, so the 19200 expected below can come from the stored value alone.
        SaveSetting("Config", "Baudrate", "0"); // the value comes first
        // The old link is removed first because the same name is about to lead to another pty, as
        // when an adapter returns under a new device path.
        if (stableTo >= 0) {
            QVERIFY(QFile::remove(QDir(byId.path()).filePath(stable)));
            QVERIFY(!byId.link(stable, ptys[std::size_t(stableTo)]->path()).isEmpty());
        }
        auto w = start(later);
        QCOMPARE(ControlOf<QComboBox>(*w, "ComboPort")->currentText(), selected);
        QCOMPARE(ControlOf<QComboBox>(*w, "Combt")->currentText(), QString("19200"));
        QVERIFY(messages.isEmpty());
    }

    void openAndClose_data() {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<bool>("opens");
        // The last two speeds are entries of Combt and can be selected, yet a click on open must
        // leave the port closed.
        QTest::newRow("9600") << "9600" << true;
        QTest::newRow("115200") << "115200" << true;
        QTest::newRow("43000 is not offered") << "43000" << false;
        QTest::newRow("56000 is not offered") << "56000" << false;
    }
    void openAndClose() {
        QFETCH(QString, speed);
        QFETCH(bool, opens);
        // Numbers that differ from their places keep the two apart: place 1 is what gets stored,
        // 12 is what the port object reports.
        mapPorts({2, 12});
        frmMain w;
        auto* ports = ControlOf<QComboBox>(w, "ComboPort");
        ports->setCurrentIndex(1);
        auto* combt = ControlOf<QComboBox>(w, "Combt");
        combt->setCurrentIndex(combt->findText(speed));
        ControlOf<QComboBox>(w, "StopBit")->setCurrentIndex(1);
        QTest::mouseClick(ControlOf<QPushButton>(w, "cmdOpenPort"), Qt::LeftButton);
        QCOMPARE(w.oComm().PortOpen(), opens);
        // These three checks stand before the branch on purpose: a refused speed raises no message
        // box, and the choice is stored whether or not the port opens.
        QVERIFY(messages.isEmpty());
        QCOMPARE(GetSetting("Config", "ComPort", ""), QString("1"));
        QCOMPARE(GetSetting("Config", "Baudrate", ""), QString::number(combt->currentIndex()));
        if (!opens) {
            QCOMPARE(panelState(w), QString("1101111"));
            return;
        }
        QCOMPARE(w.oComm().PortNumber(), 12);
        QCOMPARE(panelState(w), QString("0010000"));
        // The line really is open: what goes out reaches the far end.
        QCOMPARE(w.oComm().SendData({0x01, 0x02}), 2);
        QCOMPARE(ptys[1]->read(), QByteArray("\x01\x02", 2));
        QTest::mouseClick(ControlOf<QPushButton>(w, "cmdClosePort"), Qt::LeftButton);
        QVERIFY(!w.oComm().PortOpen());
        QCOMPARE(panelState(w), QString("1101111"));
    }

    // An adapter mapped by its stable name: the entry's tool tip and the open's monitor line say
    // which device it is today and by what name.
    void stableNameShownAndOpened() {
        ptys.push_back(std::make_unique<PtyMaster>());
        test::ByIdFolder byId;
        QVERIFY(ptys.back()->ok() && byId.ok());
        const QString name = test::FtdiName("A1B2C3");
        const QString stable = byId.link(name, ptys.back()->path());
        PortMap map;
        // The map holds the link, not the pty path, while the expected text has the resolved path
        // followed by the name in brackets.
        map.Set(1, stable.toStdString());
        auto layer = std::make_shared<QtSerialLayer>(std::move(map));
        // Set before the window is constructed, since the tool tip checked below is made when the
        // ports are listed.
        layer->SetByIdFolder(byId.folder());
        frmMain w(layer);
        auto* ports = ControlOf<QComboBox>(w, "ComboPort");
        const QString named = ptys.back()->path() + " (" + name + ")";
        QCOMPARE(ports->itemData(0, Qt::ToolTipRole).toString(), named);
        auto* combt = ControlOf<QComboBox>(w, "Combt");
        combt->setCurrentIndex(combt->findText("9600"));
        QTest::mouseClick(ControlOf<QPushButton>(w, "cmdOpenPort"), Qt::LeftButton);
        QVERIFY(w.oComm().PortOpen());
        QVERIFY(messages.isEmpty());
        QVERIFY2(w.MonitorText().endsWith("已打开: COM1 " + named + "\r\n"), qPrintable(w.MonitorText()));
        QCOMPARE(w.oComm().SendData({0x01}), 1);
        QCOMPARE(ptys.back()->read(), QByteArray("\x01"));
    }

    void openWithNothingSelectedDoesNothing() {
        // Place 7 does not exist with one port, so nothing is selected. The click must leave the
        // stored "7" alone; the default "unchanged" would show up if the key had vanished.
        SaveSetting("Config", "ComPort", "7");
        mapPorts({1});
        frmMain w;
        QTest::mouseClick(ControlOf<QPushButton>(w, "cmdOpenPort"), Qt::LeftButton);
        QVERIFY(!w.oComm().PortOpen());
        QCOMPARE(GetSetting("Config", "ComPort", "unchanged"), QString("7"));
    }

    void btNeverShows43000() {
        mapPorts({1});
        frmMain w;
        auto* bt = ControlOf<QComboBox>(w, "bt");
        QCOMPARE(bt->currentIndex(), -1);
        // Choosing place 8 ends on 9600 instead, while place 9 stays as chosen.
        bt->setCurrentIndex(8);
        QCOMPARE(bt->currentText(), QString("9600"));
        bt->setCurrentIndex(9);
        QCOMPARE(bt->currentText(), QString("56000"));
        // As a user picks it from the list.
        w.show();
        bt->setFocus();
        bt->setCurrentIndex(0);
        // End goes to the last entry, and three steps up lead through places 10 and 9 to place 8
        // in a list of twelve, so the keyboard meets the same rule as the direct call.
        QTest::keyClick(bt, Qt::Key_End);
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(bt, Qt::Key_Up);
        }
        QCOMPARE(bt->currentText(), QString("9600"));
        QCOMPARE(bt->toolTip(), QString("PC端不支持43000"));
    }

    void closingTheWindowClosesThePort() {
        mapPorts({1});
        // Held by pointer so that the window can end in mid-test while `other` lives on to try the
        // same device again.
        auto* w = new frmMain;
        ControlOf<QComboBox>(*w, "Combt")->setCurrentIndex(5);
        QTest::mouseClick(ControlOf<QPushButton>(*w, "cmdOpenPort"), Qt::LeftButton);
        QVERIFY(w->oComm().PortOpen());
        QSerialPort other(ptys[0]->path());
        QVERIFY(!other.open(QIODevice::ReadWrite)); // held by the window
        w->show();
        QVERIFY(w->close());
        delete w;
        QVERIFY(other.open(QIODevice::ReadWrite));
    }

    // The device behind COM1 (a symlink) is taken after the window listed it: by a port object
    // by the other name, whose lock names this process, or by a program that only Qt's lock on
    // the same name keeps out; either way the holder is named with its program.
    void busyPortShowsTheHolder_data() {
        QTest::addColumn<bool>("ourLock");
        QTest::newRow("port object by the pts path") << true;
        QTest::newRow("plain QSerialPort by the same name") << false;
    }
    void busyPortShowsTheHolder() {
        QFETCH(bool, ourLock);
        LinkedPty pty;
        QVERIFY(pty.ok());
        const QString link = pty.link();
        qputenv("TVK58_PORTS", ("1=" + link).toLocal8Bit());
        // The window is built while the device is still free. A device in use at load can raise a
        // box of its own, which would upset the count of one message below.
        frmMain w;
        ControlOf<QComboBox>(w, "Combt")->setCurrentIndex(5);

        PortMap map;
        map.Set(1, pty.path().toStdString());
        QtSerialLayer other(map);
        QSerialPort plain(link);
        // Both holders exist in each row, but the conditional opens just one of them.
        QVERIFY(ourLock ? other.sio_open(1) == kSioOk : plain.open(QIODevice::ReadWrite));
        QTest::mouseClick(ControlOf<QPushButton>(w, "cmdOpenPort"), Qt::LeftButton);
        QVERIFY(!w.oComm().PortOpen());
        QCOMPARE(panelState(w), QString("1101111"));
        QCOMPARE(messages.size(), 1);
        // The holder is this test process itself, hence its own process id and program name in the
        // expected text.
        const QString holder = QString(" 进程 %1, test_port_panel").arg(QCoreApplication::applicationPid());
        QCOMPARE(messages[0].text, "串口被占用!\r\nCOM1 " + link + holder);
        QCOMPARE(messages[0].icon, QMessageBox::Information);
        QCOMPARE(messages[0].title, ApplicationTitle());
        const QString why = QString("已被其他程序占用 (进程 %1, test_port_panel)").arg(QCoreApplication::applicationPid());
        QVERIFY2(w.MonitorText().endsWith("打开失败: COM1 " + link + ", " + why + "\r\n"), qPrintable(w.MonitorText()));

        // Both are closed without asking which one was opened. The click that follows must succeed
        // and add no message, so the count stays at 1.
        other.sio_close(1);
        plain.close();
        QTest::mouseClick(ControlOf<QPushButton>(w, "cmdOpenPort"), Qt::LeftButton);
        QVERIFY(w.oComm().PortOpen());
        QCOMPARE(messages.size(), 1);
    }

    // Devices that exist but do not open are named in the box at load with the reason; a port that
    // opens but refuses its settings, or a speed this PC cannot set, is said in the monitor.
    void reasonsForPortsThatDoNotOpen() {
        // No port is openable and two refuse with different reasons, so the load box carries its
        // usual first line followed by one line for each refused device.
        auto layer = std::make_shared<test::FakeLayer>();
        layer->openRefusal = {{2, kSioNoPermission}, {5, kSioInUse}};
        {
            frmMain w(layer);
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].text, QString("未发现串口!\r\nCOM2 /dev/fake2: 无权限: 请将用户加入 dialout 组, 然后重新登录"
                                               "\r\nCOM5 /dev/fake5: 已被其他程序占用"));
            QCOMPARE(messages[0].title, QString("警告"));
        }
        // Drops the box from the first window, so the final isEmpty check covers the second window
        // alone, where both failures go to the monitor.
        messages.clear();
        layer->openRefusal.clear();
        layer->openable = {1};
        layer->refuseSettings = true;
        frmMain w(layer);
        ControlOf<QComboBox>(w, "Combt")->setCurrentIndex(5);
        QTest::mouseClick(ControlOf<QPushButton>(w, "cmdOpenPort"), Qt::LeftButton);
        QVERIFY(!w.oComm().PortOpen());
        QVERIFY(w.MonitorText().endsWith("打开失败: COM1 /dev/fake1, 设备不接受该设置\r\n"));
        // The window shares this layer, so the change counts from the next click. With settings
        // accepted again, the failure at 56000 comes from the speed and has its own wording.
        layer->refuseSettings = false;
        ControlOf<QComboBox>(w, "Combt")->setCurrentIndex(ControlOf<QComboBox>(w, "Combt")->findText("56000"));
        QTest::mouseClick(ControlOf<QPushButton>(w, "cmdOpenPort"), Qt::LeftButton);
        QVERIFY(w.MonitorText().endsWith("打开失败: COM1 /dev/fake1, PC端不支持该波特率\r\n"));
        QVERIFY(messages.isEmpty());
    }

    void noPortShowsTheBoxOnce() {
        qputenv("TVK58_PORTS", "");
        frmMain w;
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QString("未发现串口!"));
        QCOMPARE(messages[0].title, QString("警告"));
        QCOMPARE(messages[0].icon, QMessageBox::Information);
        auto* ports = ControlOf<QComboBox>(w, "ComboPort");
        QCOMPARE(ports->count(), 0);
        // With an empty list the click does nothing visible: the count stays at the one box shown
        // at load.
        QTest::mouseClick(ControlOf<QPushButton>(w, "cmdOpenPort"), Qt::LeftButton);
        QVERIFY(!w.oComm().PortOpen());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(ControlOf<QComboBox>(w, "Combt")->currentText(), QString("300"));
    }
};

// Supplies main with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPortPanel)
#include "test_port_panel.moc"
