// 站号扫描: stations of a range asked at the open port's settings, each answering one listed with
// its ID and speed; the silent ones do not end the run; 停止 or Esc ends it after the request on
// the line. Against the simulated module on a paced line, in virtual time.
#include "frm_main.h"
#include "echo_relay.h"
#include "frm_scan.h"
#include "toolbox_fixture.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace tvk58;
using namespace tvk58::test;

class TestScan : public QObject, ToolboxFixture {
    Q_OBJECT

    frmScan* tool = nullptr;

    bool onTool(const QStringList& more = {}) {
        if (!onModule(more)) {
            return false;
        }
        const auto menu = w->BuildMonitorMenu();
        QAction* entry = menuEntry(*menu, "站号扫描…");
        if (!entry) {
            return false;
        }
        entry->trigger();
        // A silent station costs its reads' reply windows: short ones keep the test short.
        w->SetReplyWindowMs(100);
        tool = w->ScanWindow();
        return tool && tool->isVisible();
    }
    template <class T> T* part(const char* name) const { return tool->findChild<T*>(name); }
    void scan(const QString& range) {
        part<QLineEdit>("txtRange")->setText(range);
        QTest::mouseClick(part<QPushButton>("cmdScan"), Qt::LeftButton);
    }

private slots:
    void initTestCase() { HookWindow(); }
    void cleanup() { closeAll(); }

    // Stations 6 to 8: only 7 answers, with its ID and speed; the two silent ones are counted. No
    // read of one or three registers goes out, but for a module with a strict map, which refuses
    // the ID read across the gaps of its map: its ID is read alone once its automatic sending
    // reads off.
    void listsTheAnsweringStation_data() {
        QTest::addColumn<bool>("strict");
        QTest::newRow("module") << false;
        QTest::newRow("strict map") << true;
    }
    void listsTheAnsweringStation() {
        QFETCH(bool, strict);
        QVERIFY(onTool(strict ? QStringList{"--strict-map", "--id", "4660"} : QStringList{"--id", "4660"}));
        scan("6-8");
        QVERIFY(tool->Running());
        QVERIFY(pollUntil([&] { return !tool->Running(); }));
        QCOMPARE(tool->Status(), QString("扫描完成: 3 个站号, 找到 1 个"));
        QCOMPARE(part<QProgressBar>("prgScan")->value(), 3);
        QCOMPARE(tool->Table()->rowCount(), 1);
        QCOMPARE(tool->Table()->item(0, 0)->text(), QString("7"));
        QCOMPARE(tool->Table()->item(0, 1)->text(), QString("0x1234"));
        QCOMPARE(tool->Table()->item(0, 2)->text(), QString("9600"));
        QCOMPARE(tool->Table()->item(0, 3)->text(), QString("模块"));
        QStringList lone;
        for (const QString& line : w->MonitorText().split("\r\n")) {
            if (line.contains(QRegularExpression("^0[6-8] 03 .. .. 00 0[13] "))) {
                lone << line.left(17);
            }
        }
        QCOMPARE(lone, strict ? QStringList{"07 03 00 21 00 01"} : QStringList{});
        QVERIFY(messages.isEmpty());
    }

    // Esc in the scan window ends the scan first, after the request on the line; a second closes it.
    void escStops() {
        QVERIFY(onTool());
        scan("1-247");
        QVERIFY(pollUntil([&] { return part<QProgressBar>("prgScan")->value() >= 1; }));
        tool->close();
        QVERIFY(tool->isVisible());
        QVERIFY(pollUntil([&] { return !tool->Running() && !w->RunWaiting(); }));
        QVERIFY(tool->Status().startsWith("已停止"));
        QVERIFY(part<QProgressBar>("prgScan")->value() < 247);
        tool->close();
        QVERIFY(!tool->isVisible());
    }

    // Two modules on one line through the relay: each listed at its station. Two at one station:
    // their answers overlap, and the station is said to collide, not listed as a module.
    void twoModulesOnOneLine_data() {
        QTest::addColumn<QString>("stations");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("two stations") << "3 7" << "3-7" << QStringList{"3 模块", "7 模块"};
        QTest::newRow("one station") << "5 5" << "5" << QStringList{"5 冲突: 多个应答或乱码"};
    }
    void twoModulesOnOneLine() {
        QFETCH(QString, stations);
        QFETCH(QString, range);
        QFETCH(QStringList, rows);
        LineSim first;
        LineSim second;
        BusRelay bus;
        const QStringList at = stations.split(' ');
        QVERIFY(first.start({"--steady", "--station", at[0]}));
        QVERIFY(second.start({"--steady", "--station", at[1]}));
        QVERIFY(bus.start({first.path(), second.path()}, true));
        openWindow(bus.path(), {"9600", 0, "1"});
        QVERIFY(w->oComm().PortOpen());
        w->SetReplyWindowMs(100);
        w->ShowScan();
        tool = w->ScanWindow();
        scan(range);
        QVERIFY(pollUntil([&] { return !tool->Running(); }));
        QStringList shown;
        for (int r = 0; r < tool->Table()->rowCount(); ++r) {
            shown << tool->Table()->item(r, 0)->text() + " " + tool->Table()->item(r, 3)->text();
        }
        QCOMPARE(shown, rows);
        closeWindow();
    }

    void refusesABadRange_data() {
        QTest::addColumn<QString>("range");
        QTest::newRow("zero") << "0-3";
        QTest::newRow("reversed") << "9-3";
        QTest::newRow("text") << "all";
    }
    void refusesABadRange() {
        QFETCH(QString, range);
        QVERIFY(onTool());
        const int sent = count("发送: ");
        scan(range);
        QCOMPARE(messages.size(), 1);
        QVERIFY(!tool->Running());
        QCOMPARE(count("发送: "), sent);
    }
};

QTEST_MAIN(TestScan)
#include "test_scan.moc"
