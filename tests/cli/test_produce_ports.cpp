// Production on several ports at once: one worker per port, each with its own simulated or real
// module, all into one log; rows whole and each port's modules its own, also when the run is
// interrupted or killed in the middle of units.
#include "production_run.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace tvk58;
using namespace tvk58::test;

namespace {

// The IDs in the rows, by the port each row names.
std::map<QString, QList<QString>> idsByPort(const QList<QStringList>& rows) {
    std::map<QString, QList<QString>> ids;
    for (const QStringList& row : rows) {
        ids[row[kPort]] << row[kId];
    }
    return ids;
}

// Each port's IDs are its own: none repeats within a port or turns up on another.
bool idsApart(const std::map<QString, QList<QString>>& ids) {
    QSet<QString> all;
    qsizetype count = 0;
    for (const auto& [port, list] : ids) {
        count += list.size();
        for (const QString& id : list) {
            all << id;
        }
    }
    return all.size() == count;
}

} // namespace

class TestProducePorts : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void fourPortsOfSimulatedUnitsAtOnce() {
        constexpr int kUnits = 3;
        const QString log = m_dir.filePath("four.csv");
        const QStringList ports = {"COM1", "COM2", "COM3", "COM4"};
        QStringList args{"produce", "--simulate-units", QString::number(kUnits), "--log", log, "--poll", "50",
                         "--reference-temperature", "23.5", "--samples", "2", "--lang", "en"};
        for (const QString& port : ports) {
            args << "--port" << port;
        }
        const CliRun run = runCli(args);
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        QVERIFY2((run.out + run.err).contains("12 modules: 12 PASS, 0 FAIL\n"), qPrintable(run.out));

        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), ports.size() * kUnits);
        const auto ids = idsByPort(rows);
        QCOMPARE(ids.size(), std::size_t(ports.size()));
        for (const QString& port : ports) {
            QCOMPARE(ids.at(port).size(), kUnits);
            // Progress lines name their port, and a port's PASS lines are its rows' IDs.
            for (const QString& id : ids.at(port)) {
                QVERIFY2((run.out + run.err).contains("[" + port + "] ========  PASS  id " + id + "  ========\n"), qPrintable(id));
            }
        }
        QVERIFY(idsApart(ids));
        for (const QStringList& row : rows) {
            QCOMPARE(row[kResult], QString("PASS"));
            QCOMPARE(row[kTemperature], QString("23.50"));
        }
    }

    // Asked for, the ports' simulated modules share their IDs: each ID is worked on by one port, and
    // the other finds it in progress or already done.
    void sharedIdsAreEachDoneOnce() {
        const QString log = m_dir.filePath("shared.csv");
        const CliRun run = runCli({"produce", "--simulate-units", "3", "--simulate-same-ids", "--port", "COM1", "--port",
                                   "COM2", "--log", log, "--poll", "50", "--lang", "en"});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), 3);
        QVERIFY(idsApart(idsByPort(rows)));
        const QString said = run.out + run.err;
        QCOMPARE(said.count("is in progress on another") + said.count("already done"), 3);
    }

    void ctrlCFinishesTheUnitInProgressOnEveryPort() {
        // The default latency: a calibration of 10 + 10 readings takes a while on each.
        SimProcess sims[3];
        QStringList devices;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(sims[i].start({"--temperature", "23.8", "--steady", "--id", QString::number(0x2001 + i)}));
            devices << "--device" << sims[i].path();
        }
        const QString log = m_dir.filePath("interrupted.csv");
        Production production;
        production.start(devices + QStringList{"--log", log, "--reference-temperature", "23.5"});
        QVERIFY(production.waitFor("module id", 3));
        QCOMPARE(production.interrupt(), 0);
        QVERIFY(production.said().contains("ending after the current module"));

        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), 3);
        const auto ids = idsByPort(rows);
        QCOMPARE(ids.size(), std::size_t(3));
        for (const SimProcess& sim : sims) {
            QCOMPARE(ids.at(sim.path()).size(), 1);
        }
        for (const QStringList& row : rows) {
            QCOMPARE(row[kResult], QString("PASS"));
            QCOMPARE(row[kOffsetAfter], QString("-0.3"));
        }
    }

    // Two names for one device would give two workers one module: refused before the log is touched.
    void twoNamesOfOneDeviceAreRefused() {
        SimProcess sim;
        QVERIFY(sim.start({"--latency", "1"}));
        const QString link = m_dir.filePath("same-adapter");
        QVERIFY(QFile::link(sim.path(), link));
        const QString log = m_dir.filePath("never.csv");
        const CliRun run = runCli({"produce", "--device", sim.path(), "--device", link, "--log", log, "--lang", "en"});
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(sim.path() + " and " + link + " are the same device"), qPrintable(run.err));
        QVERIFY(!QFile::exists(log));
    }

    void aKillInTheMiddleOfUnitsLeavesWholeRows() {
        const QString log = m_dir.filePath("killed.csv");
        Production production;
        production.start({"--port", "COM1", "--port", "COM2", "--port", "COM3", "--port", "COM4", "--simulate-units",
                          "50", "--log", log, "--reference-temperature", "23.5", "--samples", "5"});
        // Other ports are in the middle of their units when one has just logged its sixth.
        QVERIFY(production.waitFor("PASS", 6));
        production.killHard();

        const QList<QStringList> rows = logRows(log);
        QVERIFY(rows.size() >= 6);
        QVERIFY(idsApart(idsByPort(rows)));
        for (const QStringList& row : rows) {
            QCOMPARE(row[kResult], QString("PASS"));
        }
    }
};

QTEST_GUILESS_MAIN(TestProducePorts)
#include "test_produce_ports.moc"
