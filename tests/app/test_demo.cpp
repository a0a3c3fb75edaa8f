// --demo: the simulated module started as a child, put into the port map with its note, listed in
// the window like any port, answering a read, gone when the tool ends, and remembered as the
// port chosen by the next demo.
#include "demo.h"
#include "frm_main.h"
#include "message_box.h"
#include "qt_serial_layer.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace tvk58;

class TestDemo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SetMessageHook([](const MessageRecord& m) { QFAIL(qPrintable("message box: " + m.text)); });
    }

    void portNumbers_data() {
        QTest::addColumn<QStringList>("entries"); // number=device
        QTest::addColumn<QStringList>("present"); // devices that exist
        QTest::addColumn<int>("port");
        QTest::newRow("empty map") << QStringList{} << QStringList{} << 1;
        QTest::newRow("gap at 2") << QStringList{"1=/dev/a", "3=/dev/c"} << QStringList{"/dev/a", "/dev/c"} << 2;
        QTest::newRow("absent device reused") << QStringList{"1=/dev/a", "2=/dev/b"} << QStringList{"/dev/a"} << 2;
        QStringList all;
        for (int n = 1; n <= 16; ++n) {
            all << QString("%1=/dev/x%1").arg(n);
        }
        QTest::newRow("1-16 present") << all << all.replaceInStrings(QRegularExpression("^\\d+="), "") << 17;
    }
    void portNumbers() {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, present);
        QFETCH(int, port);
        std::string warnings;
        const PortMap map = PortMap::Parse(entries.join(',').toStdString(), &warnings);
        QCOMPARE(DemoPortNumber(map, [&](const std::string& d) { return present.contains(QString::fromStdString(d)); }), port);
    }

    void simulatorIsListedAnswersAndStops() {
        QVERIFY2(!FindSimulator().isEmpty(), "tvk58-sim is built with the project");
        auto layer = std::make_shared<QtSerialLayer>(PortMap{});
        auto demo = std::make_unique<DemoModule>();
        QString error;
        const int port = StartDemo(*demo, layer->Map(), &error);
        QVERIFY2(port == 1, qPrintable(error));
        const QString device = demo->DevicePath();
        QVERIFY(QFileInfo::exists(device));

        frmMain w(layer);
        auto* combo = w.findChild<QComboBox*>("ComboPort");
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->itemText(0), QString("COM1"));
        // The layer names the device; the note before it is the window's to say.
        QCOMPARE(QString::fromStdString(layer->DescriptionOf(port)), device);
        QCOMPARE(combo->itemData(0, Qt::ToolTipRole).toString(), "模拟模块 " + device);

        combo->setCurrentIndex(0);
        auto* combt = w.findChild<QComboBox*>("Combt");
        combt->setCurrentIndex(combt->findText("9600"));
        w.findChild<QPushButton*>("cmdOpenPort")->click();
        QVERIFY(w.oComm().PortOpen());
        w.findChild<QPushButton*>("Command8")->click(); // the process temperature
        QTRY_VERIFY_WITH_TIMEOUT(w.MonitorText().contains("接收: "), 5000);
        w.close();

        // The next demo's module, on another pseudo-terminal, is the one remembered.
        auto next = std::make_unique<DemoModule>();
        auto nextLayer = std::make_shared<QtSerialLayer>(PortMap{});
        QCOMPARE(StartDemo(*next, nextLayer->Map(), &error), 1);
        QVERIFY(next->DevicePath() != device);
        frmMain again(nextLayer);
        QCOMPARE(again.findChild<QComboBox*>("ComboPort")->currentText(), QString("COM1"));
        QCOMPARE(again.findChild<QComboBox*>("Combt")->currentText(), QString("9600"));

        demo.reset();
        // The pseudo-terminal goes with the simulator; the kernel removes its node once the
        // last holder has let go.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(device), 10000);
    }
};

QTEST_MAIN(TestDemo)
#include "test_demo.moc"
