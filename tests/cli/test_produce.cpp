// Production mode end to end: tvk58-cli produce running while modules are plugged in and pulled
// out one after another, on pseudo-terminals; its CSV log read back as a spreadsheet would.
#include "cli_run.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace tvk58;
using namespace tvk58::test;

namespace {

// The rows of a production log after its header, each as its fields, with the file's form checked.
QList<QStringList> logRows(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF") || !bytes.endsWith("\r\n")) {
        qWarning("not a complete UTF-8 CSV with BOM: %s", bytes.constData());
        return {};
    }
    QList<QStringList> rows;
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Every field quoted, no quote inside the values these rows carry.
        QStringList fields = line.split("\",\"");
        if (!line.startsWith('"') || !line.endsWith('"')) {
            qWarning("unquoted row: %s", qPrintable(line));
            return {};
        }
        fields.first().remove(0, 1);
        fields.last().chop(1);
        rows << fields;
    }
    if (rows.isEmpty() || rows.first().value(1) != "id" || rows.first().size() != 11) {
        qWarning("no header");
        return {};
    }
    rows.removeFirst();
    return rows;
}

enum Column { kTime, kId, kStation, kBaud, kParity, kStop, kTemperature, kOffsetBefore, kOffsetAfter, kResult, kReason };

// tvk58-cli produce on one device path, read line by line as it goes.
class Production {
public:
    void start(const QString& device, const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TVK58_PORTS", "");
        m_p.setProcessEnvironment(env);
        m_p.setProcessChannelMode(QProcess::SeparateChannels);
        m_p.start(TVK58_CLI, QStringList{"produce", "--device", device, "--poll", "50", "--lang", "en"} + args);
    }
    // The PASS and FAIL lines are the run's data, on standard output; the rest is progress.
    bool waitFor(const QByteArray& marker) {
        const bool data = marker.startsWith("PASS") || marker.startsWith("FAIL");
        return waitForLine(m_p, data ? QProcess::StandardOutput : QProcess::StandardError, marker, 20000);
    }
    // Ctrl+C: the run ends after the current module.
    int interrupt() {
        ::kill(pid_t(m_p.processId()), SIGINT);
        return m_p.waitForFinished(10000) ? m_p.exitCode() : -1;
    }
    void killHard() {
        m_p.kill();
        m_p.waitForFinished(5000);
    }
    ~Production() { stopProcess(m_p); }

private:
    QProcess m_p;
};

} // namespace

class TestProduce : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString golden() {
        const QString path = m_dir.filePath("golden.json");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(R"({"format": "tvk58-profile", "version": 1,
                       "fields": {"sensor": "PT100", "auto-send-interval": "2", "cold-junction-calibration": "0.5"}})");
        return path;
    }

    // Where the adapter is: a link to whichever module is plugged in now. Each simulated unit
    // makes it to its own device and takes it away when it stops (unplugged).
    QString adapter() const { return m_dir.filePath("adapter"); }
    bool plug(SimProcess& unit, const QStringList& args) {
        return unit.start(args + QStringList{"--latency", "1", "--link", adapter()});
    }

private slots:
    void threeUnitsInARowPassWithTheirIds() {
        const QString log = m_dir.filePath("three.csv");
        // Steady readings a few tenths off the reference, which the calibration takes away.
        const struct {
            int id;
            const char* temperature;
            const char* offset;
        } units[] = {{0x1001, "23.2", "0.3"}, {0x1002, "23.9", "-0.4"}, {0x1003, "23.6", "-0.1"}};
        Production production;
        for (const auto& u : units) {
            SimProcess unit;
            QVERIFY(plug(unit, {"--id", QString::number(u.id), "--temperature", u.temperature, "--steady"}));
            if (u.id == units[0].id) {
                production.start(adapter(), {"--profile", golden(), "--log", log, "--reference-temperature", "23.5",
                                            "--samples", "4", "--timeout", "200"});
            }
            QVERIFY(production.waitFor("PASS  id " + QByteArray::number(u.id)));
            QVERIFY(production.waitFor("unplug the module"));
        } // each unit is pulled out as it goes out of scope
        QCOMPARE(production.interrupt(), 0);

        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), 3);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i][kId], QString::number(units[i].id));
            QCOMPARE(rows[i][kResult], QString("PASS"));
            QCOMPARE(rows[i][kReason], QString());
            QCOMPARE(rows[i][kOffsetBefore], QString("0"));
            QCOMPARE(rows[i][kOffsetAfter], QString(units[i].offset));
            QCOMPARE(rows[i][kTemperature], QString("23.50"));
            QCOMPARE(rows[i][kStation], QString("1"));
            QVERIFY(QDateTime::fromString(rows[i][kTime], Qt::ISODate).isValid());
        }
    }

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
        QCOMPARE(rows[0][kOffsetAfter], QString("0"));
        QCOMPARE(runOn(sim.path(), {"read", "sensor-calibration"}).out, QString("sensor-calibration=0\n"));
    }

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

    void theLogSurvivesAKillAndARepeatedIdIsAlreadyDone() {
        SimProcess sim;
        QVERIFY(sim.start({"--latency", "1"}));
        const QString log = m_dir.filePath("killed.csv");
        {
            Production production;
            production.start(sim.path(), {"--log", log});
            QVERIFY(production.waitFor("PASS"));
            QVERIFY(production.waitFor("unplug the module"));
            production.killHard(); // between units: no chance to clean up
        }
        QCOMPARE(logRows(log).size(), 1);
        {
            Production production;
            production.start(sim.path(), {"--log", log});
            QVERIFY(production.waitFor("already done"));
            QCOMPARE(production.interrupt(), 0);
        }
        QCOMPARE(logRows(log).size(), 1);
        {
            Production production;
            production.start(sim.path(), {"--log", log, "--again"});
            QVERIFY(production.waitFor("PASS"));
            QCOMPARE(production.interrupt(), 0);
        }
        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1][kId], QString::number(0x3A7C));
    }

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
        const QString profile = m_dir.filePath("fraction.json");
        QFile file(profile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"format": "tvk58-profile", "version": 1, "fields": {"sensor": "J", "station": 0.5}})");
        file.close();
        const QString log = m_dir.filePath("never.csv");
        const CliRun run = runCli({"produce", "--device", sim.path(), "--profile", profile, "--log", log,
                                   "--poll", "50", "--lang", "en"},
                                  QString(), 20000);
        QCOMPARE(run.exit, 3);
        QVERIFY2(run.err.contains("station: accepts whole numbers from 0 to 255"), qPrintable(run.err));
        QVERIFY2(!run.out.contains("module id"), qPrintable(run.out));
        QVERIFY(!QFile::exists(log));
        QCOMPARE(runOn(sim.path(), {"read", "sensor", "station"}).out, QString("sensor=K\nstation=1\n"));
    }

    void simulatedUnitsRunOnTheirOwn() {
        const QString log = m_dir.filePath("demo.csv");
        const CliRun run = runCli({"produce", "--simulate-units", "3", "--log", log, "--poll", "50", "--json",
                                   "--reference-temperature", "40.2", "--samples", "2"});
        QCOMPARE(run.exit, 0);
        QCOMPARE(run.json()["pass"].toInt(), 3);
        const QList<QStringList> rows = logRows(log);
        QCOMPARE(rows.size(), 3);
        QSet<QString> ids;
        for (const auto& row : rows) {
            QCOMPARE(row[kResult], QString("PASS"));
            QCOMPARE(row[kTemperature], QString("40.20"));
            QVERIFY2(row[kOffsetAfter] != "0", "each unit is a few tenths off");
            ids << row[kId];
        }
        QCOMPARE(ids.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestProduce)
#include "test_produce.moc"
