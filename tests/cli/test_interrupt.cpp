// Ctrl+C during the commands that change a module: tvk58-cli against the simulated module, which
// logs every request it hears (-v), interrupted between two known writes; what the module holds
// afterwards is read by another tvk58-cli or by libmodbus.
#include "cli_run.h"
#include "json_schema.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace tvk58;
using namespace tvk58::test;

namespace {

// Long enough that a signal sent when the simulator logs a request reaches tvk58-cli while it
// still waits for the answer.
const QStringList kSlowLogged = {"-v", "--latency", "300"};
const QStringList kPatient = {"--timeout", "3000", "--lang", "en"};

// Eleven settings that differ from the simulated module's own, none of them a line setting.
const QMap<QString, QString> kProfileFields = {
    {"sensor-calibration", "1.5"},
    {"cold-junction-calibration", "0.5"},
    {"sensor", "PT100"},
    {"auto-send-interval", "2.5"},
    {"de-level", "PWM远程控制"},
    {"de-advance", "20"},
    {"de-delay", "30"},
    {"pwm-prescaler", "36"},
    {"pwm-value", "7"},
    {"pwm-upper-temperature", "90"},
    {"pwm-lower-temperature", "5"},
};

// "field=value" lines of a text read, as a map.
QMap<QString, QString> fieldsRead(const QString& device) {
    QMap<QString, QString> fields;
    const CliRun run = runOn(device, {"read", "--all"});
    for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
        fields[line.section('=', 0, 0)] = line.section('=', 1);
    }
    return fields;
}

// The "field=value" entries a summary line names ("written (3): a=1, b=2, c=3").
QStringList listed(const QString& text, const QString& label) {
    const QRegularExpression line("^" + QRegularExpression::escape(label) + " \\(\\d+\\): (.*)$",
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(text);
    return match.hasMatch() ? match.captured(1).split(", ") : QStringList();
}

QStringList listed(const QJsonArray& entries) {
    QStringList names;
    for (const auto& entry : entries) {
        names << entry.toObject()["field"].toString() + "=" + entry.toObject()["value"].toString();
    }
    return names;
}

} // namespace

class TestInterrupt : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString profile() {
        QJsonObject fields;
        for (auto it = kProfileFields.begin(); it != kProfileFields.end(); ++it) {
            fields[it.key()] = it.value();
        }
        return writeProfile(m_dir.filePath("profile.json"), QJsonDocument(fields).toJson());
    }

    // Each field of the profile holds its new value when changed names it, its old one otherwise.
    static void verifyOnlyChanged(const QMap<QString, QString>& before,
                                  const QMap<QString, QString>& after, const QStringList& changed) {
        for (auto it = kProfileFields.begin(); it != kProfileFields.end(); ++it) {
            const bool written = changed.contains(it.key() + "=" + it.value());
            QCOMPARE(after.value(it.key()), written ? it.value() : before.value(it.key()));
        }
    }

  private slots:
    // The exit code is 128 + the signal, as a shell gives it, in the document too.
    void restoreStopsAfterTheWriteInProgress_data() {
        QTest::addColumn<bool>("json");
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("exit");
        QTest::newRow("text, Ctrl+C") << false << int(SIGINT) << 130;
        QTest::newRow("json, Ctrl+C") << true << int(SIGINT) << 130;
        QTest::newRow("json, SIGTERM") << true << int(SIGTERM) << 143;
        QTest::newRow("text, SIGHUP") << false << int(SIGHUP) << 129;
    }

    void restoreStopsAfterTheWriteInProgress() {
        QFETCH(bool, json);
        QFETCH(int, signal);
        QFETCH(int, exit);
        SimProcess sim;
        QVERIFY(sim.start(kSlowLogged));
        const QMap<QString, QString> before = fieldsRead(sim.path());
        QCOMPARE(before.value("sensor"), QString("K"));

        Running cli(QStringList{"--device", sim.path(), "restore", profile()} + kPatient +
                    (json ? QStringList{"--json"} : QStringList{}));
        QVERIFY(waitForLine(sim.process(), QProcess::StandardError, "-- wrote", 30000, 3));
        cli.signal(signal);
        const CliRun run = cli.finish();
        QCOMPARE(run.exit, exit);

        QStringList written;
        QStringList notWritten;
        if (json) {
            const QJsonObject document = run.json();
            // A run cut short is a document of the one shape too.
            const QStringList problems = JsonSchema(TVK58_SCHEMA).Check(document);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
            QVERIFY(document["interrupted"].toBool());
            QCOMPARE(document["exit"].toInt(), exit);
            written = listed(document["written"].toArray());
            notWritten = listed(document["not-written"].toArray());
            QStringList messages;
            for (const auto& message : document["messages"].toArray()) {
                messages << message.toObject()["text"].toString();
            }
            QCOMPARE(listed(messages.join('\n'), "written"), written);
            QCOMPARE(listed(messages.join('\n'), "not written"), notWritten);
        } else {
            written = listed(run.err, "written");
            notWritten = listed(run.err, "not written");
            QVERIFY2(run.err.contains("interrupt: stopping once the exchange in progress is done"),
                     qPrintable(run.err));
            QVERIFY2(run.err.trimmed().endsWith("interrupted"), qPrintable(run.err));
        }
        // The third write was answered before the run stopped; nothing went out after it.
        QCOMPARE(written.size(), 3);
        QCOMPARE(notWritten.size(), 8);
        QVERIFY(!run.err.contains("sent, not confirmed"));
        verifyOnlyChanged(before, fieldsRead(sim.path()), written);
    }

    // The first signal gives the code, in the document made before it came too.
    void aSecondSignalEndsAtOnceWithTheSummary_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<bool>("json");
        QTest::addColumn<int>("exit");
        QTest::newRow("Ctrl+C, then SIGTERM") << int(SIGINT) << false << 130;
        QTest::newRow("SIGTERM twice, json") << int(SIGTERM) << true << 143;
    }
    void aSecondSignalEndsAtOnceWithTheSummary() {
        QFETCH(int, first);
        QFETCH(bool, json);
        QFETCH(int, exit);
        SimProcess sim;
        QVERIFY(sim.start(kSlowLogged));
        const QMap<QString, QString> before = fieldsRead(sim.path());

        Running cli(QStringList{"--device", sim.path(), "restore", profile()} + kPatient +
                    (json ? QStringList{"--json"} : QStringList{}));
        QVERIFY(waitForLine(sim.process(), QProcess::StandardError, "-- wrote", 30000, 3));
        cli.signal(first);
        QVERIFY(cli.waitForError("interrupt: stopping"));
        cli.signal(SIGTERM);
        const CliRun run = cli.finish();
        QCOMPARE(run.exit, exit);
        if (json) {
            QCOMPARE(run.json()["exit"].toInt(), exit);
        }
        QVERIFY2(run.err.contains("interrupted again: ended at once"), qPrintable(run.err));
        // The program did not wait for the third write's answer: it is named as sent, not
        // confirmed.
        const QStringList written = listed(run.err, "written");
        const QStringList unconfirmed = listed(run.err, "sent, not confirmed");
        QCOMPARE(written.size(), 2);
        QCOMPARE(unconfirmed.size(), 1);
        QCOMPARE(listed(run.err, "not written").size(), 8);
        // The module heard the third write all the same.
        verifyOnlyChanged(before, fieldsRead(sim.path()), written + unconfirmed);
    }

    void setLineStopsAndSaysWhereTheModuleIs_data() {
        QTest::addColumn<QByteArray>("logged");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("reach");
        QTest::newRow("after entering the setting mode")
            << QByteArray("wrote 0x0001 to 0x010A") << QString("the setting mode was left")
            << QString("--baud 9600 --parity none --stop 1 --station 1");
        QTest::newRow("after the restart was sent")
            << QByteArray("-- restarting")
            << QString("the restart was sent: the module is at the new settings")
            << QString("--baud 19200 --parity none --stop 1 --station 7");
    }

    void setLineStopsAndSaysWhereTheModuleIs() {
        QFETCH(QByteArray, logged);
        QFETCH(QString, said);
        QFETCH(QString, reach);
        SimProcess sim;
        QVERIFY(sim.start(kSlowLogged));
        Running cli(QStringList{"--device", sim.path(), "set-line", "--new-station", "7",
                                "--new-baud", "19200"} +
                    kPatient);
        QVERIFY(waitForLine(sim.process(), QProcess::StandardError, logged, 30000));
        cli.signal(SIGINT);
        const CliRun run = cli.finish();
        QCOMPARE(run.exit, 130);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        const auto named =
            QRegularExpression("reach it with (.*)$", QRegularExpression::MultilineOption)
                .match(run.err);
        QVERIFY2(named.hasMatch(), qPrintable(run.err));
        QCOMPARE(named.captured(1), reach);

        // The options it names reach the module (one that is restarting answers after its retry),
        // which holds the station they name and is out of the setting mode.
        const QStringList options = reach.split(' ');
        const QString station = options[7];
        const CliRun read = runOn(sim.path(), {"read", "station", "--timeout", "1000"}, options);
        QCOMPARE(read.exit, 0);
        QCOMPARE(read.out, "station=" + station + "\n");
        Master master(sim.path(), options[1].toInt(), 'N', options[5].toInt(), 1500);
        QVERIFY(master.ok());
        QCOMPARE(master.read(station.toInt(), 0x010A), 0);
    }

    // A restore whose module goes away midway tells, as on a signal, what was written, the write
    // that went unanswered and what was not sent, not only the last field's error.
    void restoreFailedMidwayToldWhole_data() {
        QTest::addColumn<bool>("json");
        QTest::newRow("text") << false;
        QTest::newRow("json") << true;
    }
    void restoreFailedMidwayToldWhole() {
        QFETCH(bool, json);
        SimProcess sim;
        QVERIFY(sim.start(kSlowLogged));
        Running cli(QStringList{"--device", sim.path(), "restore", profile(), "--timeout", "1000", "--lang", "en"} +
                    (json ? QStringList{"--json"} : QStringList{}));
        QVERIFY(waitForLine(sim.process(), QProcess::StandardError, "-- wrote", 30000, 3));
        stopProcess(sim.process());
        const CliRun run = cli.finish();
        QVERIFY2(run.exit != 0 && run.exit != 130, qPrintable(run.err));
        QStringList written;
        QStringList notWritten;
        if (json) {
            const QJsonObject document = run.json();
            QVERIFY(!document.contains("interrupted"));
            written = listed(document["written"].toArray());
            notWritten = listed(document["not-written"].toArray());
            QCOMPARE(document["unconfirmed"].toArray().size(), 1);
        } else {
            written = listed(run.err, "written");
            notWritten = listed(run.err, "not written");
            QCOMPARE(listed(run.err, "sent, not confirmed").size(), 1);
        }
        // The third write's answer was still in the module's latency when it went away.
        QCOMPARE(written.size(), 2);
        QCOMPARE(written.size() + 1 + notWritten.size(), kProfileFields.size());
    }
};

QTEST_GUILESS_MAIN(TestInterrupt)
#include "test_interrupt.moc"
