// tvk58-cli find --stations: the bus scan at the port's given settings against the simulated
// module on a paced line; two modules joined on one line by the relay, at two stations or at one.
#include "cli_run.h"
#include "echo_relay.h"
#include "sim_pace.h"

#include <QJsonArray>
#include <QTest>

#include <csignal>

using namespace tvk58::test;

namespace {

// The stations a --json document lists, each as "station verdict".
QStringList listed(const QJsonObject& document) {
    QStringList rows;
    for (const auto& entry : document["stations"].toArray()) {
        rows << QStringLiteral("%1 %2")
                    .arg(entry.toObject()["station"].toInt())
                    .arg(entry.toObject()["verdict"].toString());
    }
    return rows;
}

} // namespace

class TestFindStations : public QObject {
    Q_OBJECT

  private slots:
    // The module at station 7 in 5-9: listed with its ID and speed, the four silent stations not;
    // no read of one or three registers goes out, so no automatic frame can pass for an answer.
    void findsTheModuleInItsRange() {
        LineSim sim;
        QVERIFY(sim.start({"--station", "7", "--id", "4660", "--baud", "19200"}));
        const CliRun run =
            runOn(sim.path(),
                  QStringList{"find", "--stations", "5-9", "--json", "--trace"} + kFindAllowance,
                  {"--baud", "19200"});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        const QJsonObject json = run.json();
        QCOMPARE(json["range"].toObject(), QJsonObject({{"first", 5}, {"last", 9}}));
        QCOMPARE(json["scanned"].toInt(), 5);
        QCOMPARE(json["stations"].toArray().size(), 1);
        const QJsonObject found = json["stations"].toArray().at(0).toObject();
        QCOMPARE(
            found,
            QJsonObject({{"station", 7}, {"verdict", "module"}, {"id", 4660}, {"baud", 19200}}));
        QStringList stations;
        for (const QString& request : requestsOf(run.err)) {
            const QStringList b = request.split(' ');
            QCOMPARE(b.value(1), QString("03"));
            QVERIFY2(b.value(5) != "01" && b.value(5) != "03", qPrintable(request));
            stations << b.value(0);
        }
        // A silent station is asked once, the answering one every read.
        QCOMPARE(stations.count("05"), 1);
        QVERIFY(stations.count("07") >= 1);
        // In text: one data line for the module, one progress line for it.
        const CliRun text = runOn(
            sim.path(), QStringList{"find", "--stations=5-9", "--lang", "en"} + kFindAllowance,
            {"--baud", "19200"});
        QCOMPARE(text.exit, 0);
        QCOMPARE(text.out, QString("station=7 verdict=module id=4660 baud=19200\n"));
        QVERIFY2(text.err.contains("station 7: a module, id 4660, 19200 bit/s"),
                 qPrintable(text.err));
        const CliRun quiet =
            runOn(sim.path(), QStringList{"find", "--stations", "5-9", "--quiet"} + kFindAllowance,
                  {"--baud", "19200"});
        QCOMPARE(quiet.exit, 0);
        QCOMPARE(quiet.err, QString());
    }

    // Two modules on one line through the relay: each listed at its station. Two at one station
    // are a collision, never a module, whether their answers garble each other or come one after
    // the other; with nothing else found, that is no module (exit 2).
    void everyStationOfTheLine_data() {
        QTest::addColumn<QString>("stations");
        QTest::addColumn<bool>("overlap");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("exit");
        QTest::newRow("two stations")
            << "3 7" << true << "1-9" << QStringList{"3 module", "7 module"} << 0;
        QTest::newRow("one station, garbled")
            << "5 5" << true << "4-6" << QStringList{"5 collision"} << 2;
        QTest::newRow("one station, one after the other")
            << "5 5" << false << "5" << QStringList{"5 collision"} << 2;
    }
    void everyStationOfTheLine() {
        QFETCH(QString, stations);
        QFETCH(bool, overlap);
        QFETCH(QString, range);
        QFETCH(QStringList, rows);
        QFETCH(int, exit);
        const QStringList at = stations.split(' ');
        LineSim first;
        QVERIFY(first.start({"--steady", "--station", at[0]}));
        LineSim second;
        QVERIFY(second.start({"--steady", "--station", at[1], "--id", "15000"}));
        BusRelay bus;
        QVERIFY(bus.start({first.path(), second.path()}, overlap));
        const CliRun run =
            runOn(bus.path(), QStringList{"find", "--stations", range, "--json", "--lang", "en"} +
                                  kFindAllowance);
        QVERIFY2(run.exit == exit, qPrintable(run.err));
        QCOMPARE(listed(run.json()), rows);
        if (rows.first().endsWith("collision")) {
            QVERIFY2(run.err.contains("a collision"), qPrintable(run.err));
            QCOMPARE(run.json()["stations"].toArray().at(0).toObject()["id"], QJsonValue());
        }
    }

    // A module with a strict map refuses the ID read, which crosses the gaps of its map. Once its
    // automatic sending reads off, the ID is read alone and the module listed with it; while that
    // is on, a lone register's read could take an automatic frame for its answer: the station
    // answers, but not as this module does.
    void aStrictMapModule_data() {
        QTest::addColumn<bool>("autoSendOn");
        QTest::newRow("auto-send off") << false;
        QTest::newRow("auto-send on") << true;
    }
    void aStrictMapModule() {
        QFETCH(bool, autoSendOn);
        LineSim sim;
        QVERIFY(sim.start({"--station", "7", "--id", "4660", "--strict-map"}));
        if (autoSendOn) {
            // Slow enough that no automatic frame meets the reads; what counts is their shape.
            QCOMPARE(runOn(sim.path(), {"write", "auto-send-interval=25.5", "auto-send=on", "--station", "7"}).exit,
                     0);
        }
        const CliRun run = runOn(sim.path(), QStringList{"find", "--stations", "6-7", "--json", "--trace",
                                                         "--lang", "en"} + kFindAllowance);
        QVERIFY(requestsOf(run.err).contains("07 03 00 0E 00 02"));
        QCOMPARE(requestsOf(run.err).contains("07 03 00 21 00 01"), !autoSendOn);
        if (!autoSendOn) {
            QVERIFY2(run.exit == 0, qPrintable(run.err));
            QCOMPARE(run.json()["stations"].toArray(),
                     QJsonArray({QJsonObject(
                         {{"station", 7}, {"verdict", "module"}, {"id", 4660}, {"baud", 9600}})}));
            return;
        }
        QCOMPARE(run.exit, 2);
        QCOMPARE(listed(run.json()), QStringList{"7 exception"});
        QVERIFY2(run.err.contains("station 7 answers, but not as this module does"),
                 qPrintable(run.err));
    }

    // A range that is none is refused before the port opens: the device here does not exist, and
    // the answer is the usage error, not the port's.
    void refusesABadRange_data() {
        QTest::addColumn<QStringList>("range");
        QTest::newRow("zero") << QStringList{"0-3"};
        QTest::newRow("reversed") << QStringList{"9-3"};
        QTest::newRow("beyond 247") << QStringList{"200-248"};
        QTest::newRow("text") << QStringList{"all"};
        QTest::newRow("two ranges") << QStringList{"1-3", "5-7"};
    }
    void refusesABadRange() {
        QFETCH(QStringList, range);
        const CliRun run = runOn("/nonexistent/ttyUSB9", QStringList{"find", "--stations"} + range +
                                                             QStringList{"--lang", "en"});
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains("station range") || run.err.contains("one station range"),
                 qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    // Ctrl+C ends the scan after the request on the line and still says what was found, with
    // the exit of a run a signal cut short.
    void ctrlCStopsAndTellsWhatWasFound() {
        LineSim sim;
        QVERIFY(sim.start({"--station", "1", "--latency", "1"}));
        Running cli(QStringList{"--device", sim.path(), "find", "--stations", "1-247", "--json",
                                "--lang", "en"} +
                    kFindAllowance);
        QVERIFY(cli.waitForError("station 1: a module"));
        cli.signal(SIGINT);
        const CliRun run = cli.finish();
        QCOMPARE(run.exit, 130);
        const QJsonObject json = run.json();
        QCOMPARE(json["exit"].toInt(), 130);
        QCOMPARE(listed(json), QStringList{"1 module"});
        QVERIFY(json["scanned"].toInt() >= 1 && json["scanned"].toInt() < 247);
        QVERIFY2(run.err.contains("the scan stops once the request on the line is done"),
                 qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestFindStations)
#include "test_find_stations.moc"
