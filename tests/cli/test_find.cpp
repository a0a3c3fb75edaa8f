// find over several pseudo-terminals at once: simulated modules and silent ones side by side. The
// silent simulators log every request they hear, so how far each port's sweep got is counted,
// not timed.
#include "cli_run.h"
#include "find_probe.h"

#include <QJsonArray>
#include <QTest>

using namespace tvk58;
using namespace tvk58::test;

namespace {

// The requests a simulator started with -v heard, once it has stopped.
int requestsHeard(SimProcess& sim) {
    stopProcess(sim.process());
    return int(QString::fromLocal8Bit(sim.process().readAllStandardError()).count(QRegularExpression("\\] rx ")));
}

QString portsOf(const std::vector<SimProcess*>& sims) {
    QStringList ports;
    for (std::size_t i = 0; i < sims.size(); ++i) {
        ports << QStringLiteral("%1=%2").arg(i + 1).arg(sims[i]->path());
    }
    return ports.join(',');
}

} // namespace

class TestFind : public QObject {
    Q_OBJECT

private slots:
    // The module on the last port is found while the silent ports are still early in their
    // sweeps, and its find ends them: each heard a few tries, none its whole sweep.
    void theFirstFindEndsTheOtherSweeps() {
        SimProcess silent1;
        SimProcess silent2;
        SimProcess module;
        QVERIFY(silent1.start({"--silent", "-v"}));
        QVERIFY(silent2.start({"--silent", "-v"}));
        QVERIFY(module.start({"--baud", "19200", "--latency", "1"}));
        const CliRun run = runCli({"find", "--latency", "20", "--json", "--lang", "en"},
                                  portsOf({&silent1, &silent2, &module}));
        QCOMPARE(run.exit, 0);
        const QJsonArray found = run.json()["found"].toArray();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].toObject()["name"].toString(), QString("COM3"));
        QCOMPARE(found[0].toObject()["baud"].toInt(), 19200);
        QVERIFY2(!run.out.contains("no answer"), qPrintable(run.out)); // cut short, not swept
        const int wholeSweep = int(cli::FindSpeeds().size()) * 3 * 2;
        for (SimProcess* sim : {&silent1, &silent2}) {
            const int heard = requestsHeard(*sim);
            QVERIFY2(heard >= 1 && heard < wholeSweep / 2, qPrintable(QString::number(heard)));
        }
    }

    // The sweeps run on lines of their own, not on the command's: --trace shows every port's frames
    // named by its port, and --stats counts them all.
    void traceAndStatsCoverEveryPort() {
        SimProcess silent;
        SimProcess module;
        QVERIFY(silent.start({"--silent"}));
        QVERIFY(module.start({"--baud", "19200", "--latency", "1"}));
        const CliRun run = runCli({"find", "--latency", "20", "--trace", "--stats", "--json", "--lang", "en"},
                                  portsOf({&silent, &module}));
        QCOMPARE(run.exit, 0);
        const int sent = int(run.err.count(QRegularExpression("\\] tx ")));
        QVERIFY2(run.err.contains(QRegularExpression("\\[COM1\\] tx 00 03 ")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QRegularExpression("\\[COM2\\] rx .* answer")), qPrintable(run.err));
        const QJsonObject stats = run.json()["stats"].toObject();
        QCOMPARE(stats["requests"].toInt(), sent);
        QVERIFY(stats["answers"].toInt() >= 2); // the probe and its confirmation
    }

    // With --all every port is swept to its end: both modules are found, and the port between
    // them is said to be silent.
    void allFindsEveryModuleAndNamesTheSilentPorts() {
        SimProcess first;
        SimProcess silent;
        SimProcess second;
        QVERIFY(first.start({"--latency", "1"}));
        QVERIFY(silent.start({"--silent", "-v"}));
        QVERIFY(second.start({"--baud", "115200", "--stop", "2", "--station", "5", "--latency", "1", "--id", "4660"}));
        const CliRun run = runCli({"find", "--all", "--latency", "5", "--json", "--lang", "en"},
                                  portsOf({&first, &silent, &second}));
        QCOMPARE(run.exit, 0);
        const QJsonArray found = run.json()["found"].toArray();
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].toObject()["name"].toString(), QString("COM1"));
        QCOMPARE(found[0].toObject()["baud"].toInt(), 9600);
        QCOMPARE(found[1].toObject()["name"].toString(), QString("COM3"));
        QCOMPARE(found[1].toObject()["station"].toInt(), 5);
        QCOMPARE(found[1].toObject()["id"].toInt(), 4660);
        const QString err = run.err + run.out;
        QVERIFY2(err.contains("COM2: no answer at any line setting"), qPrintable(err));
        QVERIFY(!err.contains("COM1: no answer") && !err.contains("COM3: no answer"));
        QCOMPARE(requestsHeard(silent), int(cli::FindSpeeds().size()) * 3 * 2);
    }
};

QTEST_GUILESS_MAIN(TestFind)
#include "test_find.moc"
