// tvk58-cli for scripts: every command's --json document against docs/tvk58-cli.schema.json, on
// success and failure; data on standard output and nothing else; the precise reasons a port does
// not open; English with no Chinese left; each command's help. Against the simulated module.
#include "cli_run.h"
#include "fake_layer.h"
#include "json_schema.h"

#include "output.h"
#include "qt_serial_layer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace tvk58;
using namespace tvk58::test;

namespace {

const QStringList kQuick = {"--latency", "1"};

// A profile with entries the module names in Chinese, which differ from the simulator's.
QString writeGolden(const QTemporaryDir& dir) {
    return writeProfile(dir.filePath("golden.json"),
                        R"({"sensor": "PT100", "de-level": "PWM远程控制", "auto-send-protocol": "协议2"})");
}

// The arguments with "@" replaced by the simulator's device and "%" by the folder.
QStringList filled(QStringList args, const QString& device, const QString& dir) {
    for (QString& arg : args) {
        arg.replace("@", device).replace("%", dir);
    }
    return args;
}

} // namespace

class TestJson : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    JsonSchema m_schema{TVK58_SCHEMA};

  private slots:
    void initTestCase() { QVERIFY(m_schema.loaded()); }

    // Every command, on success and on failure, prints one document of the one shape; the
    // failure is its exit code, its "ok" and a message with its code.
    void everyDocumentFitsTheSchema_data() {
        QTest::addColumn<QStringList>("sim"); // the simulator's options; empty: none started
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("ports"); // TVK58_PORTS
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("code"); // the error message's code, or a field's status
        // clang-format off
        QTest::newRow("read --all") << kQuick << QStringList{"--device", "@", "read", "--all"} << "" << 0 << "";
        QTest::newRow("read, sensor fault") << QStringList{"--sensor-fault"} << QStringList{"--device", "@", "read", "temperature", "id"} << "" << 3 << "sensor-fault";
        QTest::newRow("read, no reply") << QStringList{"--silent"} << QStringList{"--device", "@", "read", "id", "station", "--timeout", "100"} << "" << 2 << "no-reply";
        QTest::newRow("write") << kQuick << QStringList{"--device", "@", "write", "sensor=pt100", "de-level=PWM-remote"} << "" << 0 << "";
        QTest::newRow("write refused") << kQuick << QStringList{"--device", "@", "write", "station=0.5"} << "" << 3 << "refused";
        QTest::newRow("dump") << kQuick << QStringList{"--device", "@", "dump", "%/dumped.json"} << "" << 0 << "";
        QTest::newRow("restore --dry-run") << kQuick << QStringList{"--device", "@", "restore", "--dry-run", "%/golden.json"} << "" << 0 << "";
        QTest::newRow("restore") << kQuick << QStringList{"--device", "@", "restore", "%/golden.json", "--stats"} << "" << 0 << "";
        QTest::newRow("find") << kQuick << QStringList{"find"} + kFindAllowance << "1=@" << 0 << "";
        QTest::newRow("find, nothing") << QStringList{} << QStringList{"find"} << "" << 2 << "not-found";
        QTest::newRow("find --stations") << kQuick << QStringList{"--device", "@", "find", "--stations", "1-2"} + kFindAllowance << "" << 0 << "";
        QTest::newRow("find --stations, nothing") << kQuick << QStringList{"--device", "@", "find", "--stations", "4", "--latency", "20"} << "" << 2 << "not-found";
        QTest::newRow("find --stations, a bad range") << QStringList{} << QStringList{"--device", "/nonexistent/ttyUSB9", "find", "--stations", "0-3"} << "" << 1 << "usage";
        QTest::newRow("set-line") << kQuick << QStringList{"--device", "@", "set-line", "--new-station", "7"} << "" << 0 << "";
        QTest::newRow("set-line, nothing to set") << kQuick << QStringList{"--device", "@", "set-line"} << "" << 1 << "usage";
        QTest::newRow("ports") << QStringList{} << QStringList{"ports"} << "1=/nonexistent/ttyUSB0" << 0 << "";
        QTest::newRow("produce") << QStringList{} << QStringList{"produce", "--simulate-units", "1", "--log", "%/line.csv"} << "" << 0 << "";
        QTest::newRow("report") << QStringList{} << QStringList{"report", "--log", "%/line.csv"} << "" << 0 << "";
        QTest::newRow("report, no store") << QStringList{} << QStringList{"report", "--log", "%/none.csv"} << "" << 1 << "usage";
        QTest::newRow("an unknown option") << QStringList{} << QStringList{"--bogus", "read", "id"} << "" << 1 << "unknown-option";
        QTest::newRow("an option without its value") << QStringList{} << QStringList{"read", "id", "--port"} << "" << 1 << "usage";
        QTest::newRow("an unknown language") << QStringList{} << QStringList{"--lang", "xx", "read", "id"} << "" << 1 << "bad-lang";
        QTest::newRow("a speed the port cannot take") << kQuick << QStringList{"--device", "@", "--baud", "12345", "read", "id"} << "" << 1 << "speed-unsupported";
        QTest::newRow("a port not in the map") << QStringList{} << QStringList{"--port", "COM77", "read", "id"} << "1=/dev/null" << 4 << "not-mapped";
        QTest::newRow("a missing device") << QStringList{} << QStringList{"--device", "/nonexistent/ttyUSB9", "read", "id"} << "" << 4 << "port-missing";
        QTest::newRow("no command") << QStringList{} << QStringList{} << "" << 1 << "usage";
        QTest::newRow("an unknown command") << QStringList{} << QStringList{"frobnicate"} << "" << 1 << "usage";
        // clang-format on
    }
    void everyDocumentFitsTheSchema() {
        QFETCH(QStringList, sim);
        QFETCH(QStringList, args);
        QFETCH(QString, ports);
        QFETCH(int, exit);
        QFETCH(QString, code);
        QVERIFY(!writeGolden(m_dir).isEmpty());
        SimProcess module;
        if (!sim.isEmpty()) {
            QVERIFY(module.start(sim));
        }
        for (const QString lang : {"zh", "en"}) {
            const QStringList line =
                filled(args, module.path(), m_dir.path()) + QStringList{"--json", "--lang", lang};
            const CliRun run =
                runCli(args.contains("--lang")
                           ? filled(args, module.path(), m_dir.path()) + QStringList{"--json"}
                           : line,
                       filled({ports}, module.path(), m_dir.path()).first());
            QCOMPARE(run.exit, exit);
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
            QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(),
                     qPrintable(run.out));
            const QStringList problems = m_schema.Check(document.object());
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n') + "\n" + run.out));
            const QJsonObject json = document.object();
            QCOMPARE(json["ok"].toBool(), exit == 0);
            QCOMPARE(json["exit"].toInt(), exit);
            if (!code.isEmpty()) {
                QStringList codes;
                for (const auto& message : json["messages"].toArray()) {
                    codes << message.toObject()["code"].toString();
                }
                for (const auto& field : json["fields"].toObject()) {
                    codes << field.toObject()["status"].toString();
                }
                QVERIFY2(codes.contains(code), qPrintable(run.out));
            }
            // An unknown language is refused in both, since the language is what is wrong.
            if (lang == QLatin1String("en") && code != "bad-lang") {
                QVERIFY2(!hasCjk(run.out + run.err), qPrintable(run.out + run.err));
                // The same in text, where every line is English too.
                const CliRun text = runCli(filled(args, module.path(), m_dir.path()) + QStringList{"--lang", "en"},
                                           filled({ports}, module.path(), m_dir.path()).first());
                QCOMPARE(text.exit, exit);
                QVERIFY2(!hasCjk(text.out + text.err), qPrintable(text.out + text.err));
            }
        }
    }

    // watch --json is a stream of samples, one object a line, each field as the document has it.
    void watchSamplesHoldFieldsOfTheSchema() {
        SimProcess sim;
        QVERIFY(sim.start(kQuick + QStringList{"--drop-every", "2"}));
        const CliRun run = runOn(sim.path(), {"watch", "temperature", "sensor", "--interval", "0.05", "--count", "4",
                                              "--json", "--timeout", "100", "--lang", "en"});
        QCOMPARE(run.exit, 0);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QStringList statuses;
        for (const QString& line : lines) {
            const QJsonObject sample = QJsonDocument::fromJson(line.toUtf8()).object();
            for (const auto& field : sample["fields"].toObject()) {
                const QStringList problems = m_schema.Check(field, "field");
                QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n') + "\n" + line));
                statuses << field.toObject()["status"].toString();
            }
        }
        QVERIFY2(statuses.contains("ok") && statuses.contains("no-reply"), qPrintable(run.out));
        QVERIFY(!hasCjk(run.out + run.err));
    }

    // What a script compares: numbers as numbers, auto-send as a bool, the protocol as its
    // number, a fault as a status; write gives what the module holds, not what was typed.
    void valuesAreTheModulesInEveryLanguage() {
        SimProcess sim;
        QVERIFY(sim.start(kQuick));
        for (const QString lang : {"zh", "en"}) {
            const QJsonObject fields =
                runOn(sim.path(), {"read", "--all", "--json", "--lang", lang})
                    .json()["fields"]
                    .toObject();
            QCOMPARE(fields["baud"].toObject()["value"], QJsonValue(9600));
            QCOMPARE(fields["stop"].toObject()["value"], QJsonValue(1));
            QCOMPARE(fields["auto-send"].toObject()["value"], QJsonValue(false));
            QCOMPARE(fields["auto-send-protocol"].toObject()["value"], QJsonValue(1));
            QCOMPARE(fields["de-level"].toObject()["value"], QJsonValue("RS485-DE-low"));
            QCOMPARE(fields["temperature"].toObject()["unit"], QJsonValue("°C"));
        }
        const QJsonObject zh =
            runOn(sim.path(), {"read", "de-level", "--json"}).json()["fields"].toObject();
        QCOMPARE(zh["de-level"].toObject()["text"], QJsonValue("RS485_DE低电平"));

        const CliRun write =
            runOn(sim.path(), {"write", "sensor=pt100", "auto-send-protocol=2", "--json"});
        QCOMPARE(write.exit, 0);
        const QJsonObject written = write.json()["fields"].toObject();
        QCOMPARE(written["sensor"].toObject()["value"], QJsonValue("PT100"));
        QCOMPARE(written["auto-send-protocol"].toObject()["text"], QJsonValue("协议2"));
        QCOMPARE(runOn(sim.path(), {"write", "sensor=pt100"}).out, QString("sensor=PT100\n"));
        // An English name is written like the entry it names.
        QCOMPARE(runOn(sim.path(), {"write", "de-level=pwm-remote"}).out,
                 QString("de-level=PWM远程控制\n"));
        QCOMPARE(runOn(sim.path(), {"read", "de-level", "--lang", "en"}).out,
                 QString("de-level=PWM-remote\n"));
    }

    // Standard output holds the data and nothing else; progress goes to standard error, and
    // --quiet leaves it out while an error is still said.
    void dataOnStandardOutputOnly_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("lines"); // what every line of standard output looks like
        QTest::addColumn<bool>("progress"); // something is said on standard error
        QTest::newRow("read") << QStringList{"--device", "@", "read", "--all"} << "^[a-z-]+=\\S.*$"
                              << false;
        QTest::newRow("write") << QStringList{"--device", "@", "write", "sensor=J"} << "^sensor=J$"
                               << false;
        QTest::newRow("restore") << QStringList{"--device", "@", "restore", "%/golden.json"}
                                 << "^[a-z-]+：.* -> .*$" << true;
        QTest::newRow("set-line") << QStringList{"--device", "@", "set-line", "--new-baud", "19200"}
                                  << "^port=\\S+ baud=19200 parity=none stop=1 station=1 id=14972$"
                                  << true;
        QTest::newRow("produce")
            << QStringList{"produce", "--simulate-units", "2", "--log", "%/streams.csv"}
            << "^(========  PASS  ID \\d+  ========|共 2 个模块：2 PASS，0 FAIL)$" << true;
    }
    void dataOnStandardOutputOnly() {
        QFETCH(QStringList, args);
        QFETCH(QString, lines);
        QFETCH(bool, progress);
        QVERIFY(!writeGolden(m_dir).isEmpty());
        QFile::remove(m_dir.filePath("streams.csv"));
        QFile::remove(m_dir.filePath("streams.sqlite"));
        SimProcess sim;
        QVERIFY(sim.start(kQuick));
        const CliRun run = runCli(filled(args, sim.path(), m_dir.path()));
        QCOMPARE(run.exit, 0);
        QVERIFY(!run.out.isEmpty());
        const QRegularExpression line(lines);
        for (const QString& l : run.out.split('\n', Qt::SkipEmptyParts)) {
            QVERIFY2(line.match(l).hasMatch(), qPrintable(l));
        }
        QCOMPARE(!run.err.isEmpty(), progress);
        // A new log and store: the second run is to produce the same modules again.
        QFile::remove(m_dir.filePath("streams.csv"));
        QFile::remove(m_dir.filePath("streams.sqlite"));
        SimProcess again;
        QVERIFY(again.start(kQuick));
        const CliRun quiet =
            runCli(filled(args, again.path(), m_dir.path()) + QStringList{"--quiet"});
        QCOMPARE(quiet.exit, 0);
        QCOMPARE(quiet.err, QString());
        const CliRun failing = runCli(filled(args, "/nonexistent/tty", m_dir.path()) +
                                      QStringList{"--quiet", "--lang", "en"});
        if (args.contains("--device")) {
            QVERIFY2(failing.err.contains("does not exist: /nonexistent/tty"),
                     qPrintable(failing.err));
        }
    }

    // Why a port does not open, said precisely, with the port as the user named it.
    void thePortsFailureIsNamed() {
        SimProcess sim;
        QVERIFY(sim.start(kQuick));
        PortMap map;
        map.Set(1, sim.path().toStdString());
        QtSerialLayer holder(map);
        QCOMPARE(holder.sio_open(1), int(kSioOk));
        const QString pid = QString::number(QCoreApplication::applicationPid());
        const CliRun busy = runOn(sim.path(), {"read", "id", "--lang", "en"});
        QCOMPARE(busy.exit, 4);
        QVERIFY2(busy.err.contains("the port is busy (process " + pid + ", test_json): " + sim.path() + "\n"),
                 qPrintable(busy.err));
        // find on one port that is held says so, not that no module is there.
        const CliRun find = runCli({"--port", "COM1", "find", "--lang", "en"}, "1=" + sim.path());
        QCOMPARE(find.exit, 4);
        QVERIFY2(find.err.contains("busy (process " + pid + ", test_json): COM1 " + sim.path()),
                 qPrintable(find.err));
        // Over several ports, each that would not open is named with its reason.
        const CliRun over = runCli({"find", "--lang", "en"}, "1=" + sim.path() + ",2=/nonexistent/tty");
        QCOMPARE(over.exit, 2);
        QVERIFY2(over.err.contains("busy (process " + pid + ", test_json): COM1 " + sim.path()) &&
                     over.err.contains("the device does not exist: COM2 /nonexistent/tty") &&
                     over.err.contains("no module found"),
                 qPrintable(over.err));
        holder.sio_close(1);

        const CliRun found = runOn(sim.path(), QStringList{"find"} + kFindAllowance);
        QCOMPARE(found.exit, 0);
        QVERIFY2(found.out.startsWith("port=" + sim.path() + " device=" + sim.path() + " "),
                 qPrintable(found.out));

        const CliRun unmapped = runCli({"--port", "COM77", "read", "id", "--lang", "en"},
                                       "1=/dev/null,2=/dev/null,5=/dev/null");
        QCOMPARE(unmapped.exit, 4);
        QVERIFY2(
            unmapped.err.contains("COM77 is not in the port map (the map has COM1~COM2, COM5)") &&
                unmapped.err.contains("TVK58_PORTS") && unmapped.err.contains("[Ports]"),
            qPrintable(unmapped.err));
        // The message alone: no warning of the option parser's beside it.
        QVERIFY2(!unmapped.err.trimmed().contains('\n'), qPrintable(unmapped.err));
        const CliRun speed = runOn(sim.path(), {"--baud", "12345", "read", "id", "--lang", "en"});
        QCOMPARE(speed.exit, 1);
        QVERIFY2(
            speed.err.contains("--baud 12345: the serial port cannot take this speed; it takes ") &&
                speed.err.contains("9600"),
            qPrintable(speed.err));

        // A pseudo-terminal cannot refuse its owner, root least of all: the layer's refusal is
        // injected.
        test::FakeLayer fake;
        fake.openRefusal[3] = kSioNoPermission;
        QCOMPARE(fake.sio_open(3), int(kSioNoPermission));
        const cli::Result refused = cli::OpenFailure(fake, 3);
        QCOMPARE(refused.exit, int(cli::kExitPort));
        QCOMPARE(refused.code, QString("no-permission"));
        QVERIFY2(refused.message.contains("dialout") && refused.message.contains("COM3 /dev/fake3"),
                 qPrintable(refused.message));
    }

    // Each command's help is its own: synopsis, description, options, fields with what they
    // take, examples.
    void eachCommandHasItsOwnHelp() {
        QSet<QString> descriptions;
        for (const char* command :
             {"read", "write", "dump", "restore", "find", "set-line", "produce", "ports"}) {
            for (const QString lang : {"zh", "en"}) {
                const CliRun help = runCli({command, "--help", "--lang", lang});
                QCOMPARE(help.exit, 0);
                QVERIFY2(help.out.contains(QString("tvk58-cli [options] ") + command),
                         qPrintable(help.out));
                QVERIFY2(help.out.contains(QString("\n  tvk58-cli ")),
                         qPrintable(help.out)); // an example
                descriptions.insert(help.out.section("\n\n", 1, 1));
                QCOMPARE(hasCjk(help.out), lang == QLatin1String("zh"));
            }
        }
        QCOMPARE(descriptions.size(), 16);
        const QString write = runCli({"write", "--help", "--lang", "en"}).out;
        for (const char* line :
             {"  sensor ", "choose one of: PT100, PT1000, K", "  auto-send ",
              "choose one of: on, off", "accepts -12.8 to 12.7 in steps of 0.1; unit °C",
              "RS485-DE-low"}) {
            QVERIFY2(write.contains(line), line);
        }
        QVERIFY(!write.contains("  temperature ")); // not a setting
        QVERIFY(runCli({"read", "--help", "--lang", "en"})
                    .out.contains("process temperature: read only; unit °C"));
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "test_json.moc"
