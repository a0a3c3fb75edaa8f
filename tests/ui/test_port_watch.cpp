// The port list following adapters that come and go: pseudo-terminals linked into and out of a
// watched temporary folder mapped through TVK58_PORTS, and an adapter pulled while open that
// comes back under the same name.
#include "by_id_folder.h"
#include "frm_main.h"
#include "message_box.h"
#include "panel_state.h"
#include "pty_master.h"
#include "qt_serial_layer.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <map>

using namespace tvk58;
using tvk58::test::items;
using tvk58::test::PtyMaster;

namespace {

// The real layer, counting how often each port is opened.
class CountingLayer final : public ISerialLayer {
public:
    std::map<int, int> opens;

    int sio_open(int port) override {
        ++opens[port];
        return m_real.sio_open(port);
    }
    int sio_close(int port) override { return m_real.sio_close(port); }
    int sio_ioctl(int port, int speedCode, int mode) override { return m_real.sio_ioctl(port, speedCode, mode); }
    int sio_flowctrl(int port, int mode) override { return m_real.sio_flowctrl(port, mode); }
    int sio_DTR(int port, int state) override { return m_real.sio_DTR(port, state); }
    int sio_RTS(int port, int state) override { return m_real.sio_RTS(port, state); }
    int sio_getbaud(int port) override { return m_real.sio_getbaud(port); }
    int sio_read(int port, std::uint8_t* buffer, int len) override { return m_real.sio_read(port, buffer, len); }
    int sio_write(int port, const std::uint8_t* buffer, int len) override { return m_real.sio_write(port, buffer, len); }
    int sio_SetWriteTimeouts(int port, int totalMs) override { return m_real.sio_SetWriteTimeouts(port, totalMs); }
    int sio_GetWriteTimeouts(int port, int& totalMs) override { return m_real.sio_GetWriteTimeouts(port, totalMs); }
    std::string DeviceOf(int port) const override { return m_real.DeviceOf(port); }
    int LastOpenResult(int port) const override { return m_real.LastOpenResult(port); }

private:
    QtSerialLayer m_real;
};

} // namespace

class TestPortWatch : public QObject, tvk58::test::WindowHooks {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::map<QString, std::unique_ptr<PtyMaster>> ptys; // by link name

    // COM1-3 are the links ttyA, ttyB and ttyC of the folder, whether they exist or not.
    void mapFolder() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        qputenv("TVK58_PORTS",
                QString("1=%1,2=%2,3=%3").arg(dir->filePath("ttyA"), dir->filePath("ttyB"), dir->filePath("ttyC")).toLocal8Bit());
    }
    // An adapter plugged in: a fresh pseudo-terminal behind the link.
    bool plug(const QString& name) {
        auto pty = std::make_unique<PtyMaster>();
        const bool ok = pty->ok() && QFile::link(pty->path(), dir->filePath(name));
        ptys[name] = std::move(pty);
        return ok;
    }
    bool unplug(const QString& name) {
        ptys.erase(name);
        return QFile::remove(dir->filePath(name));
    }
    static QComboBox* portList(frmMain& w) { return w.findChild<QComboBox*>("ComboPort"); }
    // 打开 at 9600 on the selected entry.
    static void open(frmMain& w) {
        auto* combt = w.findChild<QComboBox*>("Combt");
        combt->setCurrentIndex(combt->findText("9600"));
        w.findChild<QPushButton*>("cmdOpenPort")->click();
    }
    // The adapter behind the link pulled while its port is open: one box, the list without it.
    void pullWhileOpen(const QString& name, const QString& entry) {
        ptys[name]->close(); // the port sees the line fail
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 5000);
        QCOMPARE(messages[0].text, "串口已断开!\r\n" + entry + " " + dir->filePath(name));
        QVERIFY(unplug(name));
    }
    // The monitor greets the adapter back at entry, the list selects it, and it opens and reads.
    void backAndReads(frmMain& w, const QString& name, const QString& entry) {
        const QString back = "设备已重新连接: " + entry + " " + dir->filePath(name) + "\r\n";
        QTRY_VERIFY2_WITH_TIMEOUT(w.MonitorText().endsWith(back), qPrintable(w.MonitorText()), 5000);
        QCOMPARE(portList(w)->currentText(), entry);
        open(w);
        QVERIFY(w.oComm().PortOpen());
        QCOMPARE("COM" + QString::number(w.oComm().PortNumber()), entry);
        QVERIFY(ptys[name]->write(QByteArray("\x01\x03\x02", 3)));
        QTRY_COMPARE_WITH_TIMEOUT(w.CommDiagnostics().Totals().bytesReceived, std::uint64_t(3), 5000);
        QCOMPARE(messages.size(), 1);
    }

private slots:
    void initTestCase() { HookWindow(); }
    void init() {
        ClearHooked();
        ptys.clear();
        mapFolder();
    }

    void listFollowsTheFolderKeepingTheChoice() {
        QVERIFY(plug("ttyA"));
        auto layer = std::make_shared<CountingLayer>();
        frmMain w(layer);
        auto* ports = portList(w);
        QCOMPARE(w.WatchedPortFolders(), QStringList{QDir(dir->path()).absolutePath()});
        QCOMPARE(items(ports), QStringList{"COM1"});
        layer->opens.clear(); // load tries every number once

        QVERIFY(plug("ttyC"));
        QTRY_COMPARE_WITH_TIMEOUT(items(ports), (QStringList{"COM1", "COM3"}), 5000);
        QCOMPARE(ports->currentText(), QString("COM1"));
        // Only the new device was tried; the one already listed and the missing one were not.
        QCOMPARE(layer->opens, (std::map<int, int>{{3, 1}}));

        ports->setCurrentIndex(1);
        QVERIFY(plug("ttyB"));
        QVERIFY(unplug("ttyA"));
        QTRY_COMPARE_WITH_TIMEOUT(items(ports), (QStringList{"COM2", "COM3"}), 5000);
        QCOMPARE(ports->currentText(), QString("COM3"));
        QCOMPARE(ports->itemData(0, Qt::ToolTipRole).toString(), dir->filePath("ttyB"));

        // The choice gone leaves none, not another adapter.
        QVERIFY(unplug("ttyC"));
        QTRY_COMPARE_WITH_TIMEOUT(items(ports), QStringList{"COM2"}, 5000);
        QCOMPARE(ports->currentIndex(), -1);

        // Opening the list with nothing changed tries nothing.
        const auto before = layer->opens;
        ports->showPopup();
        ports->hidePopup();
        QCOMPARE(layer->opens, before);
        QCOMPARE(layer->opens, (std::map<int, int>{{2, 1}, {3, 1}}));
        QVERIFY(messages.isEmpty());
    }

    // Opening the list looks at once, before the folder's change has reached the window.
    void openingTheListLooks() {
        QVERIFY(plug("ttyB"));
        frmMain w;
        auto* ports = portList(w);
        QCOMPARE(items(ports), QStringList{"COM2"});
        QVERIFY(plug("ttyA"));
        ports->showPopup();
        QCOMPARE(items(ports), (QStringList{"COM1", "COM2"}));
        ports->hidePopup();
    }

    // A folder of links made only with the first adapter, as udev makes /dev/serial/by-id.
    void folderMadeWithTheFirstAdapter() {
        qputenv("TVK58_PORTS", ("1=" + dir->filePath("by-id/ttyA")).toLocal8Bit());
        auto layer = std::make_shared<QtSerialLayer>();
        layer->SetByIdFolder(dir->filePath("by-id").toStdString());
        frmMain w(layer);
        QCOMPARE(w.WatchedPortFolders(), QStringList{QDir(dir->path()).absolutePath()});
        QVERIFY(QDir(dir->path()).mkdir("by-id"));
        QTRY_COMPARE_WITH_TIMEOUT(w.WatchedPortFolders().size(), 2, 5000);
        QVERIFY(plug("by-id/ttyA"));
        QTRY_COMPARE_WITH_TIMEOUT(items(portList(w)), QStringList{"COM1"}, 5000);
    }

    void nothingAtLoadThenAnAdapter() {
        frmMain w;
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].text.startsWith("未发现串口!"));
        QVERIFY(plug("ttyB"));
        QTRY_COMPARE_WITH_TIMEOUT(items(portList(w)), QStringList{"COM2"}, 5000);
        QCOMPARE(portList(w)->currentText(), QString("COM2"));
        QCOMPARE(messages.size(), 1);
    }

    // The list does not change under an open port; it catches up once the port is closed.
    void openPortHoldsTheList() {
        QVERIFY(plug("ttyA"));
        frmMain w;
        auto* combt = w.findChild<QComboBox*>("Combt");
        combt->setCurrentIndex(combt->findText("9600"));
        w.findChild<QPushButton*>("cmdOpenPort")->click();
        QVERIFY(w.oComm().PortOpen());
        QVERIFY(plug("ttyC"));
        w.RefreshPortList();
        QCOMPARE(items(portList(w)), QStringList{"COM1"});
        w.findChild<QPushButton*>("cmdClosePort")->click();
        w.RefreshPortList();
        QCOMPARE(items(portList(w)), (QStringList{"COM1", "COM3"}));
        QCOMPARE(portList(w)->currentText(), QString("COM1"));
    }

    // The window may see the adapter gone before it is back, or only the new one in its place.
    void adapterBackAfterLossIsSelected_data() {
        QTest::addColumn<bool>("seenGone");
        QTest::newRow("gone, then back") << true;
        QTest::newRow("replaced between two looks") << false;
    }
    void adapterBackAfterLossIsSelected() {
        QFETCH(bool, seenGone);
        QVERIFY(plug("ttyA"));
        QVERIFY(plug("ttyB"));
        frmMain w;
        auto* ports = portList(w);
        ports->setCurrentIndex(1);
        open(w);
        QVERIFY(w.oComm().PortOpen());
        pullWhileOpen("ttyB", "COM2");
        if (seenGone) {
            QTRY_COMPARE_WITH_TIMEOUT(items(ports), QStringList{"COM1"}, 5000);
        }
        QVERIFY(plug("ttyB"));
        backAndReads(w, "ttyB", "COM2");
        QCOMPARE(items(ports), (QStringList{"COM1", "COM2"}));
    }

    // The adapter comes back as another device (ttyC for ttyA) with the same stable name, which
    // udev links a moment after the device itself.
    void adapterBackUnderAnotherNumber() {
        test::ByIdFolder byId;
        QVERIFY(byId.ok());
        QVERIFY(plug("ttyA"));
        const QString stable = test::FtdiName("A10K1234");
        QVERIFY(!byId.link(stable, ptys["ttyA"]->path()).isEmpty());
        auto layer = std::make_shared<QtSerialLayer>();
        layer->SetByIdFolder(byId.folder());
        frmMain w(layer);
        QVERIFY(w.WatchedPortFolders().contains(QDir(byId.path()).absolutePath()));
        open(w);
        QVERIFY(w.oComm().PortOpen());
        pullWhileOpen("ttyA", "COM1");
        QVERIFY(QFile::remove(QDir(byId.path()).filePath(stable)));
        QTRY_COMPARE_WITH_TIMEOUT(items(portList(w)), QStringList{}, 5000);

        QVERIFY(plug("ttyC"));
        QTRY_COMPARE_WITH_TIMEOUT(items(portList(w)), QStringList{"COM3"}, 5000);
        QVERIFY(!w.MonitorText().contains("设备已重新连接"));
        QVERIFY(!byId.link(stable, ptys["ttyC"]->path()).isEmpty());
        backAndReads(w, "ttyC", "COM3");
    }
};

QTEST_MAIN(TestPortWatch)
#include "test_port_watch.moc"
