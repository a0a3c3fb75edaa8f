// tvk58-cli against modules as they are found on real buses: one that refuses any read touching
// an address outside its map, and reads kept to the fewest bytes no automatic frame can fake.
#include "cli_run.h"
#include "echo_relay.h"
#include "sim_pace.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace tvk58::test;

namespace {

const QStringList kQuick = {"--latency", "1", "--steady"};

// The number of registers a read asks for, or -1 for a request that is no read.
int countOf(const QString& request) {
    const QStringList b = request.split(' ');
    return b.size() == 6 && b[1] == "03" ? (b[4] + b[5]).toInt(nullptr, 16) : -1;
}

int firstOf(const QString& request) { return (request.split(' ').value(2) + request.split(' ').value(3)).toInt(nullptr, 16); }

int statsOf(const QString& err, const QString& name) {
    const auto match = QRegularExpression(name + "=(\\d+)").match(err);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class TestBus : public QObject {
    Q_OBJECT

private slots:
    // Every command gives against a strict map what it gives against a module that reads its
    // gaps as 0; no field fails for the registers around it.
    void everyCommandWorksAgainstAStrictMap_data() {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("read id") << QStringList{"read", "id"};
        QTest::newRow("read pwm-upper-temperature") << QStringList{"read", "pwm-upper-temperature"};
        QTest::newRow("read pwm-lower-temperature") << QStringList{"read", "pwm-lower-temperature"};
        QTest::newRow("read pwm-value") << QStringList{"read", "pwm-value"};
        QTest::newRow("read --all") << QStringList{"read", "--all"};
        QTest::newRow("write pwm-upper-temperature") << QStringList{"write", "pwm-upper-temperature=90.5"};
        QTest::newRow("write de-delay") << QStringList{"write", "de-delay=20"};
        QTest::newRow("watch") << QStringList{"watch", "id", "resistance", "--count", "2", "--interval", "0.05"};
    }
    void everyCommandWorksAgainstAStrictMap() {
        QFETCH(QStringList, command);
        LineSim zeros;
        QVERIFY(zeros.start(kQuick));
        LineSim strict;
        QVERIFY(strict.start(kQuick + QStringList{"--strict-map"}));
        const CliRun expected = runOn(zeros.path(), command);
        QCOMPARE(expected.exit, 0);
        const CliRun got = runOn(strict.path(), command + QStringList{"--trace"});
        QVERIFY2(got.exit == 0, qPrintable(got.err));
        // watch's lines carry their time; the values are what counts.
        static const QRegularExpression time("time=\\S+ ");
        QCOMPARE(QString(got.out).remove(time), QString(expected.out).remove(time));
    }

    // dump and restore against a strict map: the profile is the same, and an unchanged module
    // restores with nothing to write.
    void dumpAndRestoreAgainstAStrictMap() {
        QTemporaryDir dir;
        LineSim zeros;
        QVERIFY(zeros.start(kQuick));
        LineSim strict;
        QVERIFY(strict.start(kQuick + QStringList{"--strict-map"}));
        const CliRun a = runOn(zeros.path(), {"dump", dir.filePath("zeros.json"), "--json"});
        QCOMPARE(a.exit, 0);
        const CliRun b = runOn(strict.path(), {"dump", dir.filePath("strict.json"), "--json"});
        QVERIFY2(b.exit == 0, qPrintable(b.err));
        // The same profile but for the time it was read at.
        QCOMPARE(b.json()["profile"].toObject()["fields"], a.json()["profile"].toObject()["fields"]);
        QCOMPARE(b.json()["profile"].toObject()["id"], a.json()["profile"].toObject()["id"]);
        const CliRun same = runOn(strict.path(), {"restore", dir.filePath("zeros.json"), "--json"});
        QVERIFY2(same.exit == 0, qPrintable(same.err));
        QCOMPARE(same.json()["differences"].toArray().size(), 0);
    }

    // pwm-value's register stands alone in the map: with automatic sending read as off it is
    // read alone (7 answer bytes), not in the block of 121 up to the next register; while
    // automatic sending is on, no read of one or three registers is made, whatever it costs.
    void pwmValueInTheFewestBytes_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("autoSendOn");
        QTest::newRow("read pwm-value") << QStringList{"read", "pwm-value"} << false;
        QTest::newRow("read --all") << QStringList{"read", "--all"} << false;
        QTest::newRow("read pwm-value, auto-send on") << QStringList{"read", "pwm-value"} << true;
        QTest::newRow("read --all, auto-send on") << QStringList{"read", "--all"} << true;
    }
    void pwmValueInTheFewestBytes() {
        QFETCH(QStringList, command);
        QFETCH(bool, autoSendOn);
        LineSim sim;
        QVERIFY(sim.start(kQuick));
        if (autoSendOn) {
            // Slow enough that no automatic frame meets the reads; what counts is their shape.
            QCOMPARE(runOn(sim.path(), {"write", "auto-send-interval=25.5", "auto-send=on"}).exit, 0);
        }
        const CliRun run = runOn(sim.path(), command + QStringList{"--trace", "--stats"});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        QVERIFY(run.out.contains("pwm-value=0\n"));
        bool aloneRead = false;
        for (const QString& request : requestsOf(run.err)) {
            const int count = countOf(request);
            if (!autoSendOn) {
                QVERIFY2(count != 121, qPrintable(request));
            } else {
                QVERIFY2(count != 1 && count != 3, qPrintable(request));
            }
            aloneRead = aloneRead || (firstOf(request) == 0x01A4 && count == 1);
        }
        QCOMPARE(aloneRead, !autoSendOn);
        if (!autoSendOn && command.contains("--all")) {
            // Today's plan took 506 answer bytes.
            QVERIFY2(statsOf(run.err, "bytes-received") < 300, qPrintable(run.err));
        }
    }

    // A request costs the module's turnaround as well as its characters: at 115200 bit/s the
    // turnaround outweighs the registers between the fields, so read --all makes fewer and
    // longer reads there than at 9600, where the registers between cost more.
    void fewerReadsWhereTheTurnaroundOutweighs() {
        const auto readsAt = [](const QString& baud) {
            LineSim sim;
            if (!sim.start({"--latency", "1", "--steady", "--baud", baud})) {
                return -1;
            }
            const CliRun run = runOn(sim.path(), {"read", "--all", "--trace", "--baud", baud});
            return run.exit == 0 ? int(requestsOf(run.err).size()) : -1;
        };
        const int slow = readsAt("9600");
        const int fast = readsAt("115200");
        QVERIFY(slow > 0 && fast > 0);
        QVERIFY2(fast < slow, qPrintable(QStringLiteral("%1 reads at 115200, %2 at 9600").arg(fast).arg(slow)));
    }

    // find ends a silent try once no answer has begun by the request, the silence after it, the
    // latency allowance and one character; a module that answers has begun by then, at the
    // slowest speed as at the fastest, and through an adapter that echoes.
    void findStillFindsAtEverySpeed_data() {
        QTest::addColumn<QString>("baud");
        QTest::addColumn<bool>("echo");
        for (const char* baud : {"300", "1200", "9600", "115200"}) {
            QTest::newRow(baud) << QString(baud) << false;
            QTest::newRow((QByteArray(baud) + " through an echo").constData()) << QString(baud) << true;
        }
    }
    void findStillFindsAtEverySpeed() {
        QFETCH(QString, baud);
        QFETCH(bool, echo);
        LineSim sim;
        QVERIFY(sim.start({"--latency", "1", "--baud", baud, "--station", "7"}));
        EchoRelay relay;
        if (echo) {
            QVERIFY(relay.start(sim.path()));
        }
        const CliRun run = runCli(QStringList{"find", "--json"} + kFindAllowance,
                                  QStringLiteral("1=%1").arg(echo ? relay.path() : sim.path()), 300000);
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        const QJsonObject found = run.json()["found"].toArray().at(0).toObject();
        QCOMPARE(found["baud"].toInt(), baud.toInt());
        QCOMPARE(found["station"].toInt(), 7);
    }

    // A strict map answers find's probe, which spans an unmapped address, with an exception: a
    // module at that speed, found by reads of mapped registers only.
    void findFindsAStrictMap_data() {
        QTest::addColumn<QString>("baud");
        QTest::newRow("9600") << QString("9600");
        QTest::newRow("115200") << QString("115200");
    }
    void findFindsAStrictMap() {
        QFETCH(QString, baud);
        LineSim sim;
        QVERIFY(sim.start({"--latency", "1", "--baud", baud, "--station", "7", "--strict-map"}));
        const CliRun run = runCli(QStringList{"find", "--json"} + kFindAllowance, QStringLiteral("1=%1").arg(sim.path()), 300000);
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        const QJsonObject found = run.json()["found"].toArray().at(0).toObject();
        QCOMPARE(found["baud"].toInt(), baud.toInt());
        QCOMPARE(found["station"].toInt(), 7);
        QVERIFY(found.contains("id"));
    }

    // Two modules on one bus both answer station 0: reads say so and exit 2, writes are refused
    // before anything is written; with --station each is reached alone.
    void severalModulesAtStationZero_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("writes");
        QTest::newRow("read --all") << QStringList{"read", "--all"} << false;
        QTest::newRow("write") << QStringList{"write", "de-delay=20"} << true;
        QTest::newRow("write --json") << QStringList{"write", "de-delay=20", "--json"} << true;
    }
    void severalModulesAtStationZero() {
        QFETCH(QStringList, command);
        QFETCH(bool, writes);
        // The second module a little slower: its answer to one request comes while the next one
        // waits for its own.
        LineSim a;
        QVERIFY(a.start({"--latency", "20", "--steady", "--station", "5"}));
        LineSim b;
        QVERIFY(b.start({"--latency", "30", "--steady", "--station", "6"}));
        BusRelay bus;
        QVERIFY(bus.start({a.path(), b.path()}));
        const CliRun run = runOn(bus.path(), command + QStringList{"--trace", "--lang", "en"});
        QCOMPARE(run.exit, 2);
        if (command.contains("--json")) {
            QStringList codes;
            for (const auto& message : run.json()["messages"].toArray()) {
                codes << message.toObject()["code"].toString();
            }
            QVERIFY2(codes.contains("several-modules"), qPrintable(run.out));
        } else {
            QVERIFY2(run.err.contains("several modules answer station 0"), qPrintable(run.err));
            QVERIFY(!run.out.contains("="));
        }
        if (writes) {
            for (const QString& request : requestsOf(run.err)) {
                QVERIFY2(request.split(' ').value(1) == "03", qPrintable(request));
            }
        }
        for (const char* station : {"5", "6"}) {
            const CliRun alone = runOn(bus.path(), {"read", "de-delay", "--station", station});
            QVERIFY2(alone.exit == 0, qPrintable(alone.err));
            QCOMPARE(alone.out.trimmed(), QString("de-delay=10")); // the simulator's own, not written
        }
    }

    // find on a bus of two modules lists both, each at its own station, rather than taking the
    // second answer to the probe for something outside.
    void findListsEveryModuleOnABus() {
        LineSim a;
        QVERIFY(a.start({"--latency", "1", "--station", "5"}));
        LineSim b;
        QVERIFY(b.start({"--latency", "30", "--station", "6"}));
        BusRelay bus;
        QVERIFY(bus.start({a.path(), b.path()}));
        const CliRun run = runCli(QStringList{"find", "--json"} + kFindAllowance, QStringLiteral("1=%1").arg(bus.path()), 300000);
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        QStringList stations;
        for (const auto& found : run.json()["found"].toArray()) {
            QCOMPARE(found.toObject()["baud"].toInt(), 9600);
            stations << QString::number(found.toObject()["station"].toInt());
        }
        // Listed in the order their answers came: a module scheduled late may answer second.
        stations.sort();
        QCOMPARE(stations, QStringList({"5", "6"}));
    }

    // At the wrong speed every field fails, but the hint of what to check comes once, with the
    // first failure, speed and parity first; with a station named too.
    void oneHintAfterTheFirstNoReply_data() {
        QTest::addColumn<QStringList>("station");
        QTest::addColumn<QString>("stationPart");
        QTest::newRow("station 0") << QStringList{} << QString("0 reaches only a lone module");
        QTest::newRow("station 6") << QStringList{"--station", "6"} << QString("(6 asked)");
    }
    void oneHintAfterTheFirstNoReply() {
        QFETCH(QStringList, station);
        QFETCH(QString, stationPart);
        LineSim sim;
        QVERIFY(sim.start({"--latency", "1", "--baud", "19200"}));
        const CliRun run = runOn(sim.path(), QStringList{"read", "--all", "--timeout", "30", "--lang", "en"} + station);
        QCOMPARE(run.exit, 2);
        QCOMPARE(run.err.count("check in turn"), 1);
        const qsizetype hint = run.err.indexOf("check in turn");
        QVERIFY(run.err.indexOf("speed and parity", hint) < run.err.indexOf("the station", hint));
        QVERIFY(run.err.contains("tvk58-cli find"));
        QVERIFY2(run.err.contains(stationPart), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestBus)
#include "test_bus.moc"
