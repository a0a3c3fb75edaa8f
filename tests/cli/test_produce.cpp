// Production mode end to end: tvk58-cli produce running while modules are plugged in and pulled
// out one after another, on pseudo-terminals; its CSV log read back as a spreadsheet would.
#include "production_run.h"
#include "settle.h"
#include "sim_pace.h"

#include "tvk58_version.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tvk58;
using namespace tvk58::test;

// Drives the produce command as a child process against simulated modules, then checks what it
// printed, its exit status and the rows it logged. Most tests start a simulator, start Production
// on its path, wait for a line of output that marks the next step, interrupt the run and then read
// the log. All the functions share one temporary directory, so a case that needs a fresh log must
// pick its own file name: an ID already passed in a log is skipped, not tested again.
class TestProduce : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Sets no sensor-calibration, so a run that uses it still starts from the offset the module
    // itself holds. Calls write the same text to the same name, which keeps the file's hash the
    // same from one test to the next.
    QString golden() {
        return writeProfile(m_dir.filePath("golden.json"),
                            R"({"sensor": "PT100", "auto-send-interval": "2", "cold-junction-calibration": "0.5"})");
    }

    // Where the adapter is: a link to whichever module is plugged in now. Each simulated unit
    // makes it to its own device and takes it away when it stops (unplugged).
    QString adapter() const { return m_dir.filePath("adapter"); }
    // Adds the link after the caller's arguments. Units share the one link name, so the previous
    // SimProcess has to be gone before the next is plugged in. The result tells whether the
    // simulator started, and callers must check it before they wait for anything from the run.
    bool plug(SimProcess& unit, const QStringList& args) {
        return unit.start(args + QStringList{"--latency", "1", "--link", adapter()});
    }

private slots:
    // One run of the command sees three modules behind an unchanging path: the link stays the same
    // name while the device it leads to is replaced.
    void threeUnitsInARowPassWithTheirIds() {
        const QString log = m_dir.filePath("three.csv");
        // Steady readings a few tenths off the reference, which the calibration takes away.
        const struct {
            // The offset is the reference less the reading: 23.5 - 23.2 = 0.3, 23.5 - 23.9 = -0.4
            // and 23.5 - 23.6 = -0.1. Change a temperature and its offset must change with it.
            int id;
            const char* temperature;
            const char* offset;
        } units[] = {{0x1001, "23.2", "0.3"}, {0x1002, "23.9", "-0.4"}, {0x1003, "23.6", "-0.1"}};
        // Declared outside the loop so that the one run outlives each unit, which is destroyed at
        // the end of its pass.
        Production production;
        for (const auto& u : units) {
            SimProcess unit;
            QVERIFY(plug(unit, {"--id", QString::number(u.id), "--temperature", u.temperature, "--steady"}));
            // Started in the first pass, once the first module's link is there; later passes find
            // the same process still waiting for the next module.
            if (u.id == units[0].id) {
                production.start(adapter(), {"--profile", golden(), "--log", log, "--reference-temperature", "23.5",
                                            "--samples", "4", "--timeout", "200"});
            }
            // The ID in the awaited text ties the verdict to this unit, so the PASS of the unit
            // before cannot stand in for it.
            QVERIFY(production.waitFor("PASS  id " + QByteArray::number(u.id)));
            // The module may go only once the run asks for it; taken away sooner, it could vanish
            // in the middle of an exchange.
            QVERIFY(production.waitFor("unplug the module"));
        } // each unit is pulled out as it goes out of scope
        // The run's status sums up its units: 0 when they passed, 3 in the tests below where a
        // unit failed.
        QCOMPARE(production.interrupt(), 0);

        // The header is not among the rows returned, so row 0 is the first unit. The size check
        // comes first because the loop uses the row number as an index into units.
        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), 3);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i][kId], QString::number(units[i].id));
            QCOMPARE(rows[i][kResult], QString("PASS"));
            QCOMPARE(rows[i][kReason], QString());
            QCOMPARE(rows[i][kOffsetBefore], QString("0"));
            // The module started at 0, so the offset after is the whole correction. The
            // temperature logged is the one read with it in place: 23.2 + 0.3 gives 23.50.
            QCOMPARE(rows[i][kOffsetAfter], QString(units[i].offset));
            QCOMPARE(rows[i][kTemperature], QString("23.50"));
            QCOMPARE(rows[i][kStation], QString("1"));
            QVERIFY(QDateTime::fromString(rows[i][kTime], Qt::ISODate).isValid());
        }
    }

    // A profile whose PWM value is -1 on a paced line: the module's answers arrive byte by byte
    // and hold FF FF (with the bytes FF FF 00 inside them a 5-byte frame of CRC 00 00), and the
    // unit passes with the value written and verified, at both ends of the speeds.
    void aPwmValueOfMinusOnePassesOnAPacedLine_data() {
        QTest::addColumn<QString>("baud");
        QTest::newRow("9600") << QString("9600");
        QTest::newRow("115200") << QString("115200");
    }
    // Uses one simulator per speed, and the speed is passed to the simulator, to produce and to
    // the later read alike, since all three must agree on the line.
    void aPwmValueOfMinusOnePassesOnAPacedLine() {
        QFETCH(QString, baud);
        SimProcess sim;
        QVERIFY(sim.start({"--latency", "1", "--line-time", "--baud", baud, "--steady", "--id", "4660"}));
        // -1 goes into a 16-bit register as 0xFFFF. The read at the end shows pwm-value unsigned,
        // as 65535, while the temperature keeps its sign and shows as -0.1.
        const QString profile = writeProfile(m_dir.filePath("pwm-" + baud + ".json"),
                                             R"({"sensor": "PT100", "pwm-value": "-1", "pwm-upper-temperature": "-0.1"})");
        QVERIFY(!profile.isEmpty());
        // The braces end the run before runOn opens the same device, so that two masters do not
        // share the port.
        const QString log = m_dir.filePath("pwm-" + baud + ".csv");
        {
            Production production;
            production.start(sim.path(), {"--baud", baud, "--profile", profile, "--log", log, "--timeout", "300"});
            QVERIFY(production.waitFor("PASS  id 4660"));
            QCOMPARE(production.interrupt(), 0);
        }
        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][kResult], QString("PASS"));
        QCOMPARE(rows[0][kReason], QString());
        // Asks the module itself with a separate command, so the check does not rest on the run's
        // own report that the values were verified.
        const CliRun read = runOn(sim.path(), {"read", "pwm-value", "pwm-upper-temperature", "sensor"}, {"--baud", baud});
        QCOMPARE(read.out, QString("pwm-value=65535\npwm-upper-temperature=-0.1\nsensor=PT100\n"));
    }

    // A profile that sets the calibration before the unit is calibrated: the row's offset-before
    // is what the module held before the run, and the calibration line, which starts from the
    // profile's value, says that too, so that the two agree.
    void theRowAndTheCalibrationLineAgreeOnTheOffsetBefore() {
        // The module reads 23.5 with offset 0. The profile's 0.3 lifts the reading to 23.8, which
        // is 0.3 above the reference, so the calibration takes the offset from 0.3 back to 0.
        SimProcess sim;
        QVERIFY(sim.start({"--latency", "1", "--line-time", "--temperature", "23.5", "--steady"}));
        const QString profile = writeProfile(m_dir.filePath("offset.json"), R"({"sensor-calibration": "0.3"})");
        QVERIFY(!profile.isEmpty());
        const QString log = m_dir.filePath("offset.csv");
        {
            Production production;
            production.start(sim.path(), {"--profile", profile, "--log", log, "--reference-temperature", "23.5",
                                          "--samples", "3"});
            // Both figures have to be in this line: 0.3, where the calibration starts, and 0,
            // which the module held before the profile was written.
            QVERIFY(production.waitFor("offset 0.3 -> 0 (0 before this run)"));
            QVERIFY(production.waitFor("PASS"));
            QCOMPARE(production.interrupt(), 0);
        }
        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), 1);
        // 0 and not 0.3: the column holds the value from before the profile. Had it been read
        // after the profile was written, the row would say 0.3.
        QCOMPARE(rows[0][kOffsetBefore], QString("0"));
        QCOMPARE(rows[0][kOffsetAfter], QString("0"));
    }

    // Reference 43.5 less the steady 23.5 asks for an offset of 20, beyond the upper limit of
    // 12.7. The unit has to fail with its offset left alone, not be given the nearest value that
    // fits.
    void aCalibrationOutOfRangeFailsAndWritesNothing() {
        SimProcess sim;
        QVERIFY(sim.start({"--latency", "1", "--temperature", "23.5", "--steady"}));
        const QString log = m_dir.filePath("plus20.csv");
        {
            Production production;
            production.start(sim.path(), {"--log", log, "--reference-temperature", "43.5", "--samples", "3"});
            QVERIFY(production.waitFor("FAIL"));
            QCOMPARE(production.interrupt(), 3);
        }
        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][kResult], QString("FAIL"));
        QVERIFY2(rows[0][kReason].contains("offset 20 outside -12.8 to 12.7, nothing written"), qPrintable(rows[0][kReason]));
        // Checked in two places: the row says the offset is still 0, and the read below shows that
        // the module agrees.
        QCOMPARE(rows[0][kOffsetAfter], QString("0"));
        QCOMPARE(runOn(sim.path(), {"read", "sensor-calibration"}).out, QString("sensor-calibration=0\n"));
    }

    // A calibration that does not come within the tolerance fails its unit, saying the tolerance
    // used. The drifting module moves every sample by a tenth; with its first seed the two samples
    // after the correction average 23.35, past 0.1 from the reference as past 0.05.
    void aCalibrationThatMissesNamesTheToleranceUsed_data() {
        QTest::addColumn<QStringList>("tolerance");
        QTest::addColumn<QString>("reason");
        // The miss is 23.5 - 23.35 = 0.15, which is over both tolerances, so the two data rows
        // differ in the tolerance named and not in the verdict.
        QTest::newRow("default")
            << QStringList{} << "after calibration the average is 23.35, more than 0.1 from 23.5";
        QTest::newRow("0.05") << QStringList{"--tolerance", "0.05"}
                              << "after calibration the average is 23.35, more than 0.05 from 23.5";
    }
    // The average of 23.35 depends on the seed and the number of samples: two readings in tenths,
    // such as 23.3 and 23.4, average to a half step. A change to either, or to how often the
    // temperature is read before the calibration, can move the expected text.
    void aCalibrationThatMissesNamesTheToleranceUsed() {
        QFETCH(QStringList, tolerance);
        QFETCH(QString, reason);
        LineSim unit;
        QVERIFY(unit.start({"--latency", "1", "--temperature", "23.5", "--seed", "1"}));
        // The data tag in the name gives each data row its own log, which the check for exactly
        // one row relies on.
        const QString log = m_dir.filePath(QString("missed-%1.csv").arg(QTest::currentDataTag()));
        {
            Production production;
            const QStringList calibrated{"--log", log, "--reference-temperature", "23.5",
                                         "--samples", "2"};
            production.start(unit.path(), calibrated + tolerance);
            QVERIFY(production.waitFor("FAIL  id"));
            QCOMPARE(production.interrupt(), 3);
        }
        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), 1);
        // The code is the fixed word for the kind of failure, while the reason carries this unit's
        // figures, so both are compared in full.
        QCOMPARE(rows[0][kReasonCode], QString("calibration-not-reached"));
        QCOMPARE(rows[0][kReason], reason);
    }

    // The run moves the module to station 7, but a simulator that ignores the restart does not
    // take up the new station. Nothing answers there, and once the restart wait is over the unit
    // fails. The short time-outs keep that wait brief.
    void aUnitThatDoesNotVerifyFailsWithTheReason() {
        SimProcess unit;
        QVERIFY(plug(unit, {"--id", "8194", "--ignore-restart"}));
        const QString log = m_dir.filePath("stubborn.csv");
        Production production;
        production.start(adapter(), {"--log", log, "--station-after", "7", "--timeout", "200", "--restart-wait", "1500"});
        QVERIFY(production.waitFor("FAIL  id 8194"));
        QCOMPARE(production.interrupt(), 3);
        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][kResult], QString("FAIL"));
        QVERIFY2(rows[0][kReason].contains("does not answer at the new settings"), qPrintable(rows[0][kReason]));
    }

    // Three runs share one module and one log. The first passes it and is killed, the second finds
    // its ID in the log and adds no row, and the third is told to do it again and adds the second
    // row.
    void theLogSurvivesAKillAndARepeatedIdIsAlreadyDone() {
        SimProcess sim;
        QVERIFY(sim.start({"--latency", "1"}));
        const QString log = m_dir.filePath("killed.csv");
        {
            Production production;
            production.start(sim.path(), {"--log", log});
            QVERIFY(production.waitFor("PASS"));
            QVERIFY(production.waitFor("unplug the module"));
            // The prompt to unplug comes after the verdict, so the row has to be in the file by
            // now. A row still held in memory would be lost here and the count below would be 0.
            production.killHard(); // between units: no chance to clean up
        }
        QCOMPARE(logRows(log).size(), 1);
        {
            Production production;
            production.start(sim.path(), {"--log", log});
            QVERIFY(production.waitFor("already done"));
            QCOMPARE(production.interrupt(), 0);
        }
        // Still one row: a module that is skipped as already done is not logged again.
        QCOMPARE(logRows(log).size(), 1);
        {
            Production production;
            production.start(sim.path(), {"--log", log, "--again"});
            QVERIFY(production.waitFor("PASS"));
            QCOMPARE(production.interrupt(), 0);
        }
        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), 2);
        // No --id was given, so this is the ID the simulator has by itself.
        QCOMPARE(rows[1][kId], QString::number(0x3A7C));
    }

    // The interrupt is sent as soon as the module's ID is printed, with the calibration still
    // ahead. The run must still finish the unit, so the log holds one whole row with the offset
    // 23.5 - 23.8 = -0.3 and the status is 0.
    void ctrlCDuringAModuleFinishesItFirst() {
        SimProcess sim;
        QVERIFY(sim.start({"--temperature", "23.8", "--steady"})); // the default latency: it takes a while
        const QString log = m_dir.filePath("interrupted.csv");
        Production production;
        production.start(sim.path(), {"--log", log, "--reference-temperature", "23.5"});
        QVERIFY(production.waitFor("module id"));
        QCOMPARE(production.interrupt(), 0);
        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][kResult], QString("PASS"));
        QCOMPARE(rows[0][kOffsetAfter], QString("-0.3"));
    }

    // A golden profile with a value no module takes ends the run before the first unit, rather than
    // failing every unit that comes along.
    void aRefusedProfileValueStopsTheRunBeforeTheFirstUnit() {
        SimProcess sim;
        QVERIFY(sim.start({"--latency", "1"}));
        // The sensor is a value the module could take; the station is not, being a fraction. The
        // pair shows whether one bad value holds back the good one as well.
        const QString profile = writeProfile(m_dir.filePath("fraction.json"), R"({"sensor": "J", "station": 0.5})");
        QVERIFY(!profile.isEmpty());
        const QString log = m_dir.filePath("never.csv");
        // Nothing interrupts this run: it has to end by itself, so it goes through runCli and not
        // through Production.
        const CliRun run = runCli({"produce", "--device", sim.path(), "--profile", profile, "--log", log,
                                   "--poll", "50", "--lang", "en"},
                                  QString(), 20000);
        QCOMPARE(run.exit, 3);
        QVERIFY2(run.err.contains("station: accepts whole numbers from 0 to 255"), qPrintable(run.err));
        // No module was announced, no log was created, and the read below still gives sensor K, so
        // the valid half of the profile was not written either.
        QVERIFY2(!run.out.contains("module id"), qPrintable(run.out));
        QVERIFY(!QFile::exists(log));
        QCOMPARE(runOn(sim.path(), {"read", "sensor", "station"}).out, QString("sensor=K\nstation=1\n"));
    }

    // The test picks expected values out of these lists by position: the temperature must stay
    // second in a calibrated row's module list, and the reference second in its args. That is why
    // the bench and operator are added at the end.
    void everyRowTracesItsModule_data() {
        QTest::addColumn<QStringList>("module");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("calibrated");
        QTest::addColumn<bool>("profiled");
        // The comma and the quotation marks in the operator's name have to be quoted in the CSV
        // and come back unchanged when the log is read.
        const QStringList who = {"--bench", "bench 7", "--operator", "Wang, \"Fang\""};
        QTest::newRow("calibrated with a profile")
            << QStringList{"--temperature", "23.2", "--steady"}
            << QStringList{"--reference-temperature", "23.5", "--samples", "3"} + who << QString() << true << true;
        QTest::newRow("calibration out of range")
            << QStringList{"--temperature", "23.5", "--steady"}
            << QStringList{"--reference-temperature", "43.5", "--samples", "3"} + who
            << QString("calibration-out-of-range") << true << false;
        QTest::newRow("station not verified")
            << QStringList{"--ignore-restart"}
            << QStringList{"--station-after", "7", "--timeout", "200", "--restart-wait", "1500"} + who
            << QString("not-verified") << false << true;
        // With no options at all, the bench falls back to the host name, the operator stays empty
        // and the sensor is the simulator's K.
        QTest::newRow("bench by default") << QStringList() << QStringList() << QString() << false << false;
    }

    // An empty code stands for a unit that passes, and from it follow the awaited verdict, the
    // exit status and whether a reason is expected. The other two flags decide which of the
    // optional columns must be filled.
    void everyRowTracesItsModule() {
        QFETCH(QStringList, module);
        QFETCH(QStringList, args);
        QFETCH(QString, code);
        QFETCH(bool, calibrated);
        QFETCH(bool, profiled);
        SimProcess sim;
        QVERIFY(sim.start(module + QStringList{"--latency", "1", "--id", "4321"}));
        // Spaces in the data tag become hyphens, as in traced-station-not-verified.csv.
        const QString log = m_dir.filePath(QString("traced-%1.csv").arg(QTest::currentDataTag()).replace(' ', '-'));
        // The data rows use one ID, 4321, so a log left at this name with a PASS in it would make
        // the unit already done.
        QFile::remove(log);
        const QString profile = golden();
        {
            Production production;
            production.start(sim.path(), QStringList{"--log", log} + args +
                                             (profiled ? QStringList{"--profile", profile} : QStringList()));
            QVERIFY(production.waitFor(code.isEmpty() ? "PASS" : "FAIL"));
            QCOMPARE(production.interrupt(), code.isEmpty() ? 0 : 3);
        }
        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), 1);
        const QStringList& row = rows[0];
        // The time needs its zone, either Z or an offset such as +08:00; a bare local time does
        // not match.
        static const QRegularExpression zoned("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)$");
        QVERIFY2(zoned.match(row[kTime]).hasMatch(), qPrintable(row[kTime]));
        QCOMPARE(row[kId], QString("4321"));
        QCOMPARE(row[kResult], QString(code.isEmpty() ? "PASS" : "FAIL"));
        QCOMPARE(row[kReasonCode], code);
        QCOMPARE(row[kReason].isEmpty(), code.isEmpty());
        // These columns are filled whatever the verdict, for a unit that failed or was not
        // calibrated too.
        for (const Column settled : {kStation, kBaud, kParity, kStop, kTemperature, kOffsetBefore, kOffsetAfter}) {
            QVERIFY2(!row[settled].isEmpty(), qPrintable(row.join('|')));
        }
        QCOMPARE(row[kSensor], QString(profiled ? "PT100" : "K"));
        QCOMPARE(row[kTemperatureBefore].isEmpty(), !calibrated);
        QCOMPARE(row[kReference], calibrated ? args[1] : QString());
        // An uncalibrated unit logs 0 samples, while its reference and its temperature before stay
        // empty.
        QCOMPARE(row[kSamples], QString(calibrated ? "3" : "0"));
        if (calibrated) {
            // The log gives temperatures two decimals, so the argument 23.2 must appear as 23.20.
            QCOMPARE(row[kTemperatureBefore], QString(module[1] + "0"));
        }
        // The hash is worked out here from the bytes on disk, so it covers the exact file, spacing
        // included. The profile column holds the bare file name without its directory.
        QFile bytes(profile);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        const QString sha = QCryptographicHash::hash(bytes.readAll(), QCryptographicHash::Sha256).toHex();
        QCOMPARE(row[kProfile], profiled ? QString("golden.json") : QString());
        QCOMPARE(row[kProfileSha256], profiled ? sha : QString());
        QCOMPARE(row[kToolVersion], QString(kVersion));
        QCOMPARE(row[kBench], args.contains("--bench") ? QString("bench 7") : QSysInfo::machineHostName());
        QCOMPARE(row[kOperator], args.contains("--operator") ? QString("Wang, \"Fang\"") : QString());
        QCOMPARE(row[kPort], sim.path());
    }

    // A log begun by an earlier version keeps its eleven columns: its rows go on in them, its
    // passed IDs still count, and the run says what the log lacks.
    void aLogWithTheEarlierColumnsGoesOnInThem() {
        const QString log = m_dir.filePath("earlier.csv");
        // The file starts with a UTF-8 byte order mark and ends its lines with CR LF. The logged
        // ID is that of the simulator started below, which is what makes the first run skip it.
        const QByteArray earlier =
            "\xEF\xBB\xBF\"time\",\"id\",\"station\",\"baud\",\"parity\",\"stop\",\"temperature\",\"offset_before\","
            "\"offset_after\",\"result\",\"reason\"\r\n"
            "\"2026-12-30T08:00:00+08:00\",\"4322\",\"1\",\"9600\",\"NONE\",\"1.0\",\"23.50\",\"0\",\"0\",\"PASS\",\"\"\r\n";
        QFile file(log);
        // Opened without text mode, so the line ends are written as they stand and the comparison
        // by bytes further down holds.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
        file.close();
        SimProcess sim;
        QVERIFY(sim.start({"--latency", "1", "--id", "4322"}));
        {
            Production production;
            production.start(sim.path(), {"--log", log});
            QVERIFY(production.waitFor("already done"));
            QCOMPARE(production.interrupt(), 0);
            QVERIFY2(production.said().contains("eleven columns"), "the run says the log lacks the tracing fields");
        }
        {
            Production production;
            production.start(sim.path(), {"--log", log, "--again"});
            QVERIFY(production.waitFor("PASS"));
            QCOMPARE(production.interrupt(), 0);
        }
        QFile back(log);
        QVERIFY(back.open(QIODevice::ReadOnly));
        // The old content must still be there byte for byte at the start, so the new row was
        // appended and neither the header nor the first row was rewritten.
        QVERIFY(back.readAll().startsWith(earlier));
        const QList<QStringList> rows = logRows(log, kShortColumns);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1][kId], QString("4322"));
        QCOMPARE(rows[1][kResult], QString("PASS"));
    }

    // --tolerance sets how near the reference a calibration must come, and with --json each unit's
    // PASS or FAIL line still comes as the unit ends, on standard error.
    void toleranceAndVerdictsOnStandardError() {
        const QString log = m_dir.filePath("tolerance.csv");
        const CliRun run = runCli({"produce", "--simulate-units", "2", "--log", log, "--poll", "50", "--json",
                                   "--reference-temperature", "40.2", "--samples", "2", "--tolerance", "0.5",
                                   "--lang", "en"});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        QCOMPARE(run.json()["pass"].toInt(), 2);
        // The JSON document takes standard output, so the verdicts are counted on standard error:
        // one for each of the two units.
        QCOMPARE(run.err.count("PASS  id"), 2);
        const CliRun refused = runCli({"produce", "--simulate-units", "1", "--log", log, "--tolerance", "0"});
        QCOMPARE(refused.exit, 1);
    }

    // The wait before a calibration on the test's own clock, which moves only by the wait's pauses
    // (--poll 500 ms): the trend's rule holds once the readings of the last span (2 s) are within
    // ±0.04 °C, and the simulator's drift moves every sample by a tenth.
    void theReadingSettlesByTheTrendsRule_data() {
        QTest::addColumn<QStringList>("sim");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("waitedMs");
        QTest::addColumn<QString>("code");
        // Readings at 0, 500, ..., 2000 ms: the fifth reaches back the whole span.
        QTest::newRow("steady from the start") << QStringList{"--steady"} << 6000 << 5 << 2000 << QString();
        // Four samples move after the first; the one at 2000 ms is where it holds, 2 s later it has.
        QTest::newRow("settles after its drift") << QStringList{"--settle-after", "4"} << 6000 << 9 << 4000 << QString();
        // Reads come at the start and after each pause, so 3000 ms of 500 ms pauses gives 3000 /
        // 500 + 1 = 7. The settled rows follow the same sum: 4000 ms gives 9.
        QTest::newRow("drifts past the time-out") << QStringList{} << 3000 << 7 << 3000 << QString("not-settled");
        // A faulty sensor ends the wait at the first reading, before any pause, hence one read and
        // 0 ms.
        QTest::newRow("the error mark") << QStringList{"--sensor-fault"} << 3000 << 1 << 0 << QString("sensor-fault");
    }
    // Calls the wait directly on a session in this process, without the produce command, so that
    // the clock can be replaced and the counts are exact.
    void theReadingSettlesByTheTrendsRule() {
        QFETCH(QStringList, sim);
        QFETCH(int, timeoutMs);
        QFETCH(int, reads);
        QFETCH(int, waitedMs);
        QFETCH(QString, code);
        LineSim module;
        QVERIFY(module.start(sim + QStringList{"--latency", "1"}));
        PortMap map;
        map.Set(1, module.path().toStdString());
        // The port number in the line must be the one set in the map, here 1.
        cli::Session session(std::make_shared<QtSerialLayer>(map), rtu::Line{1}, 1, 500);
        const cli::Result opened = session.Open();
        QVERIFY2(opened.ok(), qPrintable(module.path() + ": " + opened.message));

        cli::SettleRule rule;
        // The band of ±0.04 is 0.08 wide, narrower than the simulator's step of 0.1, so a single
        // step within the span is enough to break it.
        rule.stable = {0.04, 2000};
        rule.timeoutMs = timeoutMs;
        rule.pollMs = 500;
        // Both functions of the clock capture this variable by reference, so a pause shows in the
        // next look at the time and no real time passes. Four pauses of 500 take it to 2000, the
        // whole span.
        std::int64_t now = 0;
        const cli::SettleClock clock{[&] { return now; }, [&](int ms) { now += ms; }};
        const cli::Settling settling = cli::WaitUntilSettled(session, rule, clock);
        QCOMPARE(settling.reads, reads);
        QCOMPARE(settling.waitedMs, std::int64_t(waitedMs));
        // Success is turned into an empty string so that one column can state both outcomes.
        QCOMPARE(settling.result.ok() ? QString() : cli::ResultCode(settling.result), code);
    }

    // produce --settle: a reading that keeps moving fails its unit with its own reason, one that
    // settles is calibrated (wall time only bounds the wait here; the rule's timing is above).
    void aUnitIsCalibratedOnlyOnceItsReadingSettles_data() {
        QTest::addColumn<QStringList>("sim");
        QTest::addColumn<QString>("timeout");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("code");
        QTest::newRow("settles") << QStringList{"--settle-after", "3"} << "30" << "PASS" << "";
        // Here the time-out decides the result, so it is short; the 30 seconds of the other row
        // are there only as an upper bound.
        QTest::newRow("keeps drifting") << QStringList{} << "0.6" << "FAIL" << "not-settled";
    }
    void aUnitIsCalibratedOnlyOnceItsReadingSettles() {
        QFETCH(QStringList, sim);
        QFETCH(QString, timeout);
        QFETCH(QString, result);
        QFETCH(QString, code);
        LineSim unit;
        QVERIFY(unit.start(sim + QStringList{"--latency", "1"}));
        const QString log = m_dir.filePath(QString("settle-%1.csv").arg(result));
        {
            Production production;
            production.start(unit.path(), {"--log", log, "--reference-temperature", "23.5", "--samples", "2",
                                           "--tolerance", "0.04", "--settle", "0.2", "--settle-timeout", timeout});
            QVERIFY(production.waitFor("waiting for the reading to settle: within ±0.04 °C for 0.2 s"));
            QVERIFY(production.waitFor(result.toUtf8() + "  id"));
            QCOMPARE(production.interrupt(), result == "PASS" ? 0 : 3);
            // The calibration must not even begin for a unit that did not settle, so its line is
            // missing from the failed run's output.
            QCOMPARE(production.said().contains("calibration: average"), result == "PASS");
        }
        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][kResult], result);
        QCOMPARE(rows[0][kReasonCode], code);
        if (!code.isEmpty()) {
            QVERIFY2(rows[0][kReason].contains("did not settle within 0.6 s (it must stay within ±0.04 °C for 0.2 s)"),
                     qPrintable(rows[0][kReason]));
        } else {
            QCOMPARE(rows[0][kTemperature], QString("23.50"));
        }
    }

    // Each row breaks one rule about the options. A span of 0 is turned down with the same words
    // as text that is no number.
    void settleOptionsThatCannotHoldAreRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("said");
        QTest::newRow("no reference") << QStringList{"--settle", "1"} << "--settle needs --reference-temperature";
        QTest::newRow("a time-out alone") << QStringList{"--reference-temperature", "23.5", "--settle-timeout", "5"}
                                          << "--settle-timeout needs --settle";
        QTest::newRow("time-out shorter than the span")
            << QStringList{"--reference-temperature", "23.5", "--settle", "2", "--settle-timeout", "1"}
            << "--settle-timeout 1 is shorter than --settle 2";
        QTest::newRow("no span") << QStringList{"--reference-temperature", "23.5", "--settle", "0"}
                                 << "--settle must be a number: 0";
        QTest::newRow("not a number") << QStringList{"--reference-temperature", "23.5", "--settle", "soon"}
                                      << "--settle must be a number: soon";
    }
    void settleOptionsThatCannotHoldAreRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        const CliRun run = runCli(QStringList{"produce", "--simulate-units", "1", "--log", m_dir.filePath("refused.csv"),
                                              "--lang", "en"} + args);
        // Options that are refused end with 1, unlike the 3 of a run whose units failed or whose
        // profile was refused.
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        // The data rows share this name, which works because none of them may create the log.
        QVERIFY(!QFile::exists(m_dir.filePath("refused.csv")));
    }

    // The sensor offset is read once per calibrated unit, not again just before the calibration;
    // with a profile, what the profile put there is the offset the calibration starts from.
    void theOffsetIsReadOncePerCalibratedUnit_data() {
        QTest::addColumn<bool>("withProfile");
        QTest::newRow("no profile") << false;
        QTest::newRow("with a profile") << true;
    }
    // Counts the reads in the traced requests, since a second read would change neither the
    // verdict nor the row.
    void theOffsetIsReadOncePerCalibratedUnit() {
        QFETCH(bool, withProfile);
        QStringList args{"produce", "--simulate-units", "1", "--log", m_dir.filePath(QString("once-%1.csv").arg(withProfile)),
                         "--reference-temperature", "23.5", "--samples", "2", "--poll", "50", "--trace"};
        if (withProfile) {
            args << "--profile" << golden();
        }
        const CliRun run = runCli(args);
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        int offsetReads = 0;
        for (const QString& request : requestsOf(run.err)) {
            // Skipping three characters drops the station byte and its space. What follows is
            // function 03, read holding registers, and the start address 0x0004, so a read that
            // starts at another address is not counted.
            offsetReads += request.mid(3).startsWith("03 00 04") ? 1 : 0;
        }
        QCOMPARE(offsetReads, 1);
    }

    // The command supplies its own modules here, so the test starts no simulator and has nothing
    // to unplug.
    void simulatedUnitsRunOnTheirOwn() {
        const QString log = m_dir.filePath("demo.csv");
        const CliRun run = runCli({"produce", "--simulate-units", "3", "--log", log, "--poll", "50", "--json",
                                   "--reference-temperature", "40.2", "--samples", "2"});
        QCOMPARE(run.exit, 0);
        QCOMPARE(run.json()["pass"].toInt(), 3);
        QStringList header;
        // The header is fetched too, because its names are the keys by which the JSON units are
        // looked up below.
        const QList<QStringList> rows = logRows(log, kColumns, &header);
        QCOMPARE(rows.size(), 3);
        // The document's units are the log's rows, each column under its name, numbers as numbers
        // and what was not read as null.
        const QJsonArray units = run.json()["units"].toArray();
        QCOMPARE(units.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            for (qsizetype c = 0; c < header.size(); ++c) {
                const QJsonValue value = units[i].toObject()[header[c]];
                const QString& logged = rows[i][c];
                if (value.isDouble()) {
                    // qFuzzyCompare is relative and does not work when one value is 0, as an
                    // offset can be; adding 1 to both sides moves them away from it.
                    QVERIFY2(qFuzzyCompare(value.toDouble() + 1, logged.toDouble() + 1), qPrintable(header[c] + ": " + logged));
                } else {
                    // A null in the document stands for an empty cell in the log.
                    QCOMPARE(value.isNull() ? QString() : value.toString(), logged);
                }
            }
        }
        QSet<QString> ids;
        for (const auto& row : rows) {
            QCOMPARE(row[kResult], QString("PASS"));
            QCOMPARE(row[kTemperature], QString("40.20"));
            // An offset of 0 would mean the unit needed no correction, and the 40.20 above would
            // then say nothing about the calibration.
            QVERIFY2(row[kOffsetAfter] != "0", "each unit is a few tenths off");
            ids << row[kId];
        }
        // A set drops repeats, so three entries show that the units had three different IDs.
        QCOMPARE(ids.size(), 3);
    }
};

// Runs the tests with a core application and no GUI. The moc file is included after it because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProduce)
#include "test_produce.moc"
