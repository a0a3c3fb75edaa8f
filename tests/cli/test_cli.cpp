// tvk58-cli end to end, as a script runs it: the program against the simulated module on a
// pseudo-terminal of its own for each test, against the libmodbus slave, and against a bare
// pseudo-terminal where the test itself is the far end and sees every byte.
#include "cli_run.h"
#include "sim_pace.h"
#include "echo_relay.h"
#include "pty_master.h"

#include "codec.h"
#include "module.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace tvk58;
using namespace tvk58::test;

// The module's own reply latency is not what these tests are about.
const QStringList kQuick = {"--latency", "1"};

// The simulator's --refuse-read for the first request, a read: "0x0000:81".
QString firstRead(const QStringList& requests) {
    const QStringList b = requests.value(0).split(' ');
    return QStringLiteral("0x%1%2:%3").arg(b.value(2), b.value(3)).arg(b.value(4).toInt(nullptr, 16) << 8 | b.value(5).toInt(nullptr, 16));
}

// A module behind a device: the simulator with the options given, or the libmodbus slave.
class Peer {
public:
    bool start(const QStringList& simArgs, bool libmodbus) {
        m_libmodbus = libmodbus;
        if (!libmodbus) {
            return m_sim.start(simArgs);
        }
        return m_pair.start() && m_slave.start(m_pair.a(), 1, 9600);
    }
    QString path() const { return m_libmodbus ? m_pair.b() : m_sim.path(); }

private:
    bool m_libmodbus = false;
    LineSim m_sim;
    PtyPair m_pair;
    ModbusSlave m_slave;
};

class TestCli : public QObject {
    Q_OBJECT

private slots:
    // The language of the user's locale unless --lang says: zh_* is Chinese, any other English.
    void languageFollowsLocale_data() {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("says");
        const QString chinese = "用法", english = "Usage:";
        QTest::newRow("en_US") << QByteArray("en_US.UTF-8") << QStringList() << english;
        QTest::newRow("C") << QByteArray("C.UTF-8") << QStringList() << english;
        QTest::newRow("zh_CN") << QByteArray("zh_CN.UTF-8") << QStringList() << chinese;
        QTest::newRow("en_US, --lang zh") << QByteArray("en_US.UTF-8") << QStringList{"--lang", "zh"} << chinese;
        QTest::newRow("zh_CN, --lang en") << QByteArray("zh_CN.UTF-8") << QStringList{"--lang", "en"} << english;
        QTest::newRow("C, --lang=zh") << QByteArray("C.UTF-8") << QStringList{"--lang=zh"} << chinese;
    }
    void languageFollowsLocale() {
        QFETCH(QByteArray, lang);
        QFETCH(QStringList, asked);
        QFETCH(QString, says);
        const QByteArray before = qgetenv("LANG");
        qputenv("LANG", lang);
        const CliRun help = runCli(QStringList{"--help"} + asked);
        qputenv("LANG", before);
        QCOMPARE(help.exit, 0);
        QVERIFY2(help.out.startsWith(says), qPrintable(help.out.left(80)));
    }

    void readsEveryFieldAsTheWindowShowsIt() {
        LineSim sim;
        QVERIFY(sim.start(kQuick));
        const CliRun run = runOn(sim.path(), {"read", "--all", "--json"});
        QCOMPARE(run.exit, 0);
        const QJsonObject fields = run.json()["fields"].toObject();
        // The simulator's state after start, as the window's decoding shows it.
        const QList<std::pair<const char*, QJsonValue>> expected = {
            {"temperature", 23.5},           {"station", 1},
            {"baud", 9600},                  {"sensor-calibration", 0},
            {"module-temperature", 25},      {"cold-junction-calibration", 0},
            {"sensor", "K"},                 {"stop", 1},
            {"parity", "NONE"},              {"auto-send", false},
            {"auto-send-interval", 1},       {"auto-send-protocol", 1},
            {"id", int(0x3A7C)},             {"de-level", "RS485-DE-low"},
            {"de-advance", 10},              {"de-delay", 10},
            {"pwm-prescaler", 72},           {"pwm-value", 0},
            {"pwm-upper-temperature", 100},  {"pwm-lower-temperature", 0},
        };
        for (const auto& [name, value] : expected) {
            QVERIFY2(fields.contains(name), name);
            QCOMPARE(fields[name].toObject()["value"], value);
        }
        QVERIFY(fields["resistance"].toObject()["value"].toInt() > 1000); // a PT100 above 0 degrees
        QCOMPARE(fields.size(), 21);
        QCOMPARE(fields["baud"].toObject()["raw"].toInt(), 5);
        QCOMPARE(fields["auto-send-protocol"].toObject()["text"].toString(), QString("协议1"));

        // Plain text: one field=value line each, in the order asked.
        const CliRun text = runOn(sim.path(), {"read", "sensor", "id", "auto-send-protocol"});
        QCOMPARE(text.exit, 0);
        QCOMPARE(text.out, QString("sensor=K\nid=14972\nauto-send-protocol=协议1\n"));
    }

    void sensorErrorMarkIsErrorWithTheRawWord() {
        LineSim sim;
        QVERIFY(sim.start({"--sensor-fault"}));
        const CliRun json = runOn(sim.path(), {"read", "temperature", "--json"});
        QCOMPARE(json.exit, 3);
        const QJsonObject temperature = json.json()["fields"].toObject()["temperature"].toObject();
        QVERIFY(temperature["value"].isNull());
        QCOMPARE(temperature["status"].toString(), QString("sensor-fault"));
        QCOMPARE(temperature["text"].toString(), QString("错误"));
        QCOMPARE(temperature["raw"].toInt(), 0xF800);
        const CliRun zh = runOn(sim.path(), {"read", "temperature"});
        QCOMPARE(zh.exit, 3);
        QCOMPARE(zh.out, QString("temperature=错误\n"));
        const CliRun en = runOn(sim.path(), {"read", "temperature", "--lang", "en"});
        QCOMPARE(en.out, QString("temperature=error\n"));
        QVERIFY2(en.err.contains("temperature: sensor fault"), qPrintable(en.err));
    }

    void refusedWritesSendNothing_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit");
        QTest::newRow("calibration above its range") << QStringList{"sensor-calibration=12.8"} << 3;
        QTest::newRow("calibration below its range") << QStringList{"cold-junction-calibration=-12.9"} << 3;
        QTest::newRow("station above 255") << QStringList{"station=256"} << 3;
        QTest::newRow("interval of 0") << QStringList{"auto-send-interval=0"} << 3;
        QTest::newRow("not a number") << QStringList{"de-advance=ten"} << 3;
        QTest::newRow("no such speed") << QStringList{"baud=12345"} << 3;
        QTest::newRow("no such sensor") << QStringList{"sensor=X"} << 3;
        QTest::newRow("station 0.5 is not the broadcast") << QStringList{"station=0.5"} << 3;
        QTest::newRow("a PWM value between steps") << QStringList{"pwm-value=1.5"} << 3;
        QTest::newRow("hundredths of a calibration") << QStringList{"sensor-calibration=-12.85"} << 3;
        // One refused value stops all: the good one before it is not sent either.
        QTest::newRow("good then refused") << QStringList{"sensor=J", "pwm-prescaler=256"} << 3;
        QTest::newRow("a measurement") << QStringList{"temperature=20"} << 1;
        QTest::newRow("unknown field") << QStringList{"colour=red"} << 1;
        QTest::newRow("no value") << QStringList{"sensor"} << 1;
    }
    void refusedWritesSendNothing() {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        PtyMaster line;
        QVERIFY(line.ok());
        for (const QString lang : {"zh", "en"}) {
            const CliRun run = runOn(line.path(), QStringList{"write"} + args + QStringList{"--lang", lang});
            QCOMPARE(run.exit, exit);
            QVERIFY(!run.err.isEmpty());
            QCOMPARE(hasCjk(run.err), lang == QLatin1String("zh"));
            QCOMPARE(line.read(20), QByteArray());
        }
    }

    // A value between its field's steps is refused with the range and the step, not rounded to a
    // neighbour; the module keeps what it had. A whole number written with a point is whole.
    void valuesBetweenStepsAreRefused_data() {
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("readBack"); // field=value after the write
        QTest::addColumn<QString>("english");  // in the refusal
        const QString station = "accepts whole numbers from 0 to 255";
        const QString tenths = "accepts -12.8 to 12.7 in steps of 0.1";
        // clang-format off
        QTest::newRow("station 0.5") << "station=0.5" << 3 << "station=1" << station;
        QTest::newRow("station 254.6") << "station=254.6" << 3 << "station=1" << station;
        QTest::newRow("station a tenth by exponent") << "station=1e-1" << 3 << "station=1" << station;
        QTest::newRow("PWM value 1.5") << "pwm-value=1.5" << 3 << "pwm-value=0" << "accepts whole numbers from -32768 to 32767";
        QTest::newRow("DE advance 10.5") << "de-advance=10.5" << 3 << "de-advance=10" << "accepts whole numbers from 1 to 255";
        QTest::newRow("calibration -12.85") << "sensor-calibration=-12.85" << 3 << "sensor-calibration=0" << tenths;
        QTest::newRow("interval 0.15") << "auto-send-interval=0.15" << 3 << "auto-send-interval=1" << "accepts 0.1 to 25.5 in steps of 0.1";
        QTest::newRow("upper limit 100.05") << "pwm-upper-temperature=100.05" << 3 << "pwm-upper-temperature=100" << "in steps of 0.1";
        QTest::newRow("protocol 1.5") << "auto-send-protocol=1.5" << 3 << "auto-send-protocol=协议1" << "choose one of";
        QTest::newRow("calibration -12.80") << "sensor-calibration=-12.80" << 0 << "sensor-calibration=-12.8" << "";
        QTest::newRow("PWM value 7.0") << "pwm-value=7.0" << 0 << "pwm-value=7" << "";
        QTest::newRow("protocol 2.0") << "auto-send-protocol=2.0" << 0 << "auto-send-protocol=协议2" << "";
        // clang-format on
    }
    void valuesBetweenStepsAreRefused() {
        QFETCH(QString, assignment);
        QFETCH(int, exit);
        QFETCH(QString, readBack);
        QFETCH(QString, english);
        LineSim sim;
        QVERIFY(sim.start(kQuick));
        const CliRun zh = runOn(sim.path(), {"write", assignment});
        QCOMPARE(zh.exit, exit);
        const CliRun en = runOn(sim.path(), {"write", assignment, "--lang", "en"});
        QCOMPARE(en.exit, exit);
        if (exit != 0) {
            QVERIFY2(zh.err.contains("未发送"), qPrintable(zh.err));
            QVERIFY2(en.err.contains(english) && en.err.contains("nothing sent"), qPrintable(en.err));
            QVERIFY(!hasCjk(en.err) || english.contains("choose"));
        }
        const QString field = readBack.section('=', 0, 0);
        QCOMPARE(runOn(sim.path(), {"read", field}).out, readBack + "\n");
    }

    // Options that say two things, or one the program has no meaning for, are usage errors in
    // the language asked for; nothing goes on the line.
    void contradictingOptionsAreUsageErrors_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("english");
        // clang-format off
        QTest::newRow("--port and --device") << QStringList{"--port", "COM5"} << "give --port or --device, not both";
        QTest::newRow("--baud twice") << QStringList{"--baud", "9600", "--baud", "19200"} << "--baud is given with different values: 9600, 19200";
        QTest::newRow("--station twice") << QStringList{"--station", "1", "--station", "2"} << "--station is given with different values";
        QTest::newRow("--timeout twice") << QStringList{"--timeout", "100", "--timeout=200"} << "--timeout is given with different values";
        QTest::newRow("--device twice") << QStringList{"--device", "/dev/null"} << "--device is given with different values";
        QTest::newRow("--station 0.5") << QStringList{"--station", "0.5"} << "a whole number from 0 to 255";
        QTest::newRow("--station 254.6") << QStringList{"--station", "254.6"} << "a whole number from 0 to 255";
        QTest::newRow("--timeout 500.5") << QStringList{"--timeout", "500.5"} << "--timeout must be a whole number from 1 to 600000: 500.5";
        QTest::newRow("--baud 9600.5") << QStringList{"--baud", "9600.5"} << "positive whole number: 9600.5";
        // clang-format on
    }
    void contradictingOptionsAreUsageErrors() {
        QFETCH(QStringList, options);
        QFETCH(QString, english);
        PtyMaster line;
        QVERIFY(line.ok());
        const QString ports = "5=" + line.path();
        for (const QString lang : {"zh", "en"}) {
            const CliRun run = runCli(QStringList{"--device", line.path()} + options +
                                          QStringList{"read", "id", "--lang", lang}, ports);
            QCOMPARE(run.exit, 1);
            QCOMPARE(hasCjk(run.err), lang == QLatin1String("zh"));
            if (lang == QLatin1String("en")) {
                QVERIFY2(run.err.contains(english), qPrintable(run.err));
            }
            QCOMPARE(line.read(20), QByteArray());
        }
    }

    void sameOptionTwiceAlikeIsOne() {
        LineSim sim;
        QVERIFY(sim.start(kQuick));
        const CliRun run = runOn(sim.path(), {"--baud", "9600", "--baud", "9600", "read", "station", "--lang", "en", "--lang", "en"});
        QCOMPARE(run.exit, 0);
        QCOMPARE(run.out, QString("station=1\n"));
    }

    // The language asked for is what is wrong, so the refusal is in both.
    void anUnknownLanguageIsRefusedInBoth() {
        PtyMaster line;
        QVERIFY(line.ok());
        for (const QStringList& lang : {QStringList{"--lang", "xx"}, QStringList{"--lang=fr"}, QStringList{"--lang", "EN"}}) {
            const CliRun run = runOn(line.path(), QStringList{"read", "id"} + lang);
            QCOMPARE(run.exit, 1);
            QVERIFY2(run.err.contains("--lang 应为 zh 或 en") && run.err.contains("--lang must be zh or en"), qPrintable(run.err));
        }
        QCOMPARE(line.read(20), QByteArray());
    }

    // Through an adapter that echoes, a write to a module that hears nothing is no success, and
    // to a live one it is, read back; a write the module does not keep fails its read-back.
    void noLineMakesAWriteLookDone() {
        LineSim silent;
        QVERIFY(silent.start({"--silent"}));
        EchoRelay deaf;
        QVERIFY(deaf.start(silent.path()));
        const CliRun dead = runOn(deaf.path(), {"write", "sensor-calibration=1.5", "--timeout", "200", "--lang", "en"});
        QCOMPARE(dead.exit, 2);
        QVERIFY2(dead.err.contains("only the adapter's echo"), qPrintable(dead.err));
        QVERIFY(dead.out.isEmpty());

        LineSim sim;
        QVERIFY(sim.start(kQuick));
        EchoRelay relay;
        QVERIFY(relay.start(sim.path()));
        QCOMPARE(runOn(relay.path(), {"write", "sensor-calibration=1.5"}).exit, 0);
        QCOMPARE(runOn(relay.path(), {"read", "sensor-calibration"}).out, QString("sensor-calibration=1.5\n"));
        const CliRun fast = runOn(relay.path(), {"write", "baud=56000", "--lang", "en"});
        QCOMPARE(fast.exit, 3); // this PC could not reach the module at that speed afterwards
    }

    // --trace shows every frame with what it was taken for, --stats what the line did, in text
    // and in the document.
    void traceAndStats() {
        LineSim sim;
        QVERIFY(sim.start(kQuick));
        EchoRelay relay;
        QVERIFY(relay.start(sim.path()));
        const CliRun text = runOn(relay.path(), {"read", "station", "--trace", "--stats"});
        QCOMPARE(text.exit, 0);
        QCOMPARE(text.out, QString("station=1\n"));
        const QString request = QString::fromStdString(GetHEXString(AppendCRC({0x00, 0x03, 0x00, 0x00, 0x00, 0x02})));
        const QRegularExpression tx("^\\[ *\\d+\\.\\d{3}\\] tx " + request + " request$", QRegularExpression::MultilineOption);
        QVERIFY2(tx.match(text.err).hasMatch(), qPrintable(text.err));
        QVERIFY(text.err.contains("] rx " + request + " echo\n"));
        QVERIFY(text.err.contains(" answer\n"));
        QVERIFY2(text.err.contains("stats: requests=1 answers=1 exceptions=0 timeouts=0 noise=0 echoes=1 late=0 outside=0 "
                                   "bytes-sent=8 bytes-received=17"),
                 qPrintable(text.err));
        const CliRun json = runOn(relay.path(), {"read", "station", "--stats", "--json"});
        QCOMPARE(json.exit, 0);
        QCOMPARE(json.json()["stats"].toObject()["echoes"].toInt(), 1);
        QCOMPARE(json.json()["stats"].toObject()["requests"].toInt(), 1);
    }

    void writesAreCheckedByTheirEcho() {
        LineSim sim;
        QVERIFY(sim.start(kQuick));
        const QStringList values = {"sensor-calibration=-1.5", "sensor=PT1000", "stop=2", "parity=odd",
                                    "auto-send-protocol=2", "auto-send=on", "pwm-value=-1"};
        const CliRun write = runOn(sim.path(), QStringList{"write"} + values);
        QCOMPARE(write.exit, 0);
        const CliRun read = runOn(sim.path(), {"read", "sensor-calibration", "sensor", "stop", "parity",
                                               "auto-send-protocol", "auto-send", "pwm-value"});
        QCOMPARE(read.out, QString("sensor-calibration=-1.5\nsensor=PT1000\nstop=2.0\nparity=ODD\n"
                                   "auto-send-protocol=协议2\nauto-send=on\npwm-value=65535\n"));
    }

    // An answer that arrives byte by byte, as from a real module, whose words hold FF FF: the
    // bytes FF FF 00 inside it make a 5-byte frame with CRC 00 00, which must not make the
    // answer's head look like noise. Written, read back and read with the rest, at both ends of
    // the speeds a bench uses; always on the paced line, whatever this run's pacing.
    void minusOneComesBackAsItsWordOnAPacedLine_data() {
        QTest::addColumn<QString>("baud");
        QTest::newRow("9600") << QString("9600");
        QTest::newRow("115200") << QString("115200");
    }
    void minusOneComesBackAsItsWordOnAPacedLine() {
        QFETCH(QString, baud);
        SimProcess sim;
        QVERIFY(sim.start({"--steady", "--line-time", "--baud", baud}));
        const QStringList line{"--baud", baud};
        const CliRun write = runOn(sim.path(), {"write", "pwm-value=-1", "--lang", "en"}, line);
        QVERIFY2(write.exit == 0, qPrintable(write.err));
        QCOMPARE(write.out, QString("pwm-value=65535\n"));
        const CliRun read = runOn(sim.path(), {"read", "pwm-value", "--lang", "en"}, line);
        QVERIFY2(read.exit == 0, qPrintable(read.err));
        QCOMPARE(read.out, QString("pwm-value=65535\n"));
        const CliRun all = runOn(sim.path(), {"read", "--all", "--json", "--lang", "en"}, line);
        QVERIFY2(all.exit == 0, qPrintable(all.err));
        const QJsonObject fields = all.json()["fields"].toObject();
        QVERIFY(fields.size() > 10);
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            QCOMPARE(it.value().toObject()["status"].toString(), QString("ok"));
        }
        QCOMPARE(fields["pwm-value"].toObject()["raw"].toInt(), 65535);
    }

    void anEchoThatDiffersFailsTheWrite() {
        PtyMaster line;
        QVERIFY(line.ok());
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TVK58_PORTS", "");
        cli.setProcessEnvironment(env);
        // A station of its own: a write to station 0 first hears the bus for other modules.
        cli.start(TVK58_CLI, {"--device", line.path(), "write", "sensor-calibration=1", "--lang", "en", "--echo", "off",
                              "--station", "1"});
        const QByteArray request = line.read(5000);
        QCOMPARE(request.size(), 8);
        QCOMPARE(request.left(6).toHex(' '), QByteArray("01 06 00 04 00 0a"));
        // The module took another value than the one asked for.
        const Bytes echo = AppendCRC({0x01, 0x06, 0x00, 0x04, 0x00, 0x0B});
        QVERIFY(line.write(QByteArray(reinterpret_cast<const char*>(echo.data()), qsizetype(echo.size()))));
        QVERIFY(cli.waitForFinished(10000));
        QCOMPARE(cli.exitCode(), 3);
        QVERIFY(cli.readAllStandardError().contains("echo does not match"));
    }

    void dumpChangeRestoreDumpEqual() {
        LineSim sim;
        QVERIFY(sim.start(kQuick));
        QTemporaryDir dir;
        const QString before = dir.filePath("before.json");
        const QString after = dir.filePath("after.json");
        // A PWM value read back as 65535 must be restorable as what it was read as.
        QCOMPARE(runOn(sim.path(), {"write", "pwm-value=-1"}).exit, 0);
        QCOMPARE(runOn(sim.path(), {"dump", before}).exit, 0);
        QCOMPARE(runOn(sim.path(), {"write", "sensor-calibration=3.3", "sensor=J", "auto-send-interval=2.5",
                                     "pwm-value=7", "de-level=PWM远程控制", "stop=2"}).exit, 0);

        const CliRun dry = runOn(sim.path(), {"restore", before, "--dry-run", "--json"});
        QCOMPARE(dry.exit, 0);
        QCOMPARE(dry.json()["differences"].toArray().size(), 6);
        QCOMPARE(runOn(sim.path(), {"read", "sensor"}).out, QString("sensor=J\n"));

        const CliRun restore = runOn(sim.path(), {"restore", before});
        QCOMPARE(restore.exit, 0);
        QVERIFY(restore.out.contains("sensor：J -> K"));
        QVERIFY(restore.out.contains("pwm-value：7 -> 65535"));
        QCOMPARE(runOn(sim.path(), {"dump", after}).exit, 0);

        const auto fieldsOf = [](const QString& file) {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            const QJsonObject profile = QJsonDocument::fromJson(f.readAll()).object();
            return std::pair(profile["fields"].toObject(), profile["id"].toInt());
        };
        QCOMPARE(fieldsOf(after), fieldsOf(before));
        QCOMPARE(fieldsOf(before).first.size(), 17);
        QCOMPARE(fieldsOf(before).second, 0x3A7C);
        // Nothing differs any more: nothing is written.
        QCOMPARE(runOn(sim.path(), {"restore", after, "--json"}).json()["differences"].toArray().size(), 0);
    }

    void aProfileThatIsNotOneIsRefused() {
        QTemporaryDir dir;
        QFile file(dir.filePath("p.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"format":"tvk58-profile","fields":{"temperature":"20"}})");
        file.close();
        PtyMaster line;
        QCOMPARE(runOn(line.path(), {"restore", file.fileName()}).exit, 1);
        QCOMPARE(line.read(20), QByteArray());
    }

    // Every value and the version are checked when the profile is read: a refused one touches no
    // field of the module, not even those before it in register order.
    void profilesAreCheckedBeforeTheModuleIsTouched_data() {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("english");
        const auto profile = [](const QByteArray& version, const QByteArray& fields) {
            return R"({"format":"tvk58-profile",)" + version + R"("fields":{)" + fields + "}}";
        };
        const QByteArray v1 = R"("version":1,)";
        // clang-format off
        QTest::newRow("station 0.5") << profile(v1, R"("sensor":"J","station":0.5)") << 3 << "station: accepts whole numbers from 0 to 255, nothing sent";
        QTest::newRow("station \"254.6\"") << profile(v1, R"("sensor":"J","station":"254.6")") << 3 << "station: accepts whole numbers";
        QTest::newRow("calibration -12.85") << profile(v1, R"("station":7,"sensor-calibration":-12.85)") << 3 << "sensor-calibration: accepts -12.8 to 12.7 in steps of 0.1";
        QTest::newRow("PWM value 1.5, the last field") << profile(v1, R"("station":7,"sensor":"J","pwm-value":1.5)") << 3 << "pwm-value: accepts whole numbers";
        QTest::newRow("version 99") << profile(R"("version":99,)", R"("sensor":"J")") << 1 << "the profile version must be 1: 99";
        QTest::newRow("version banana") << profile(R"("version":"banana",)", R"("sensor":"J")") << 1 << "the profile version must be 1: \"banana\"";
        QTest::newRow("version 1.5") << profile(R"("version":1.5,)", R"("sensor":"J")") << 1 << "the profile version must be 1: 1.5";
        QTest::newRow("no version") << profile("", R"("sensor":"J")") << 1 << "the profile version must be 1: missing";
        // clang-format on
    }
    void profilesAreCheckedBeforeTheModuleIsTouched() {
        QFETCH(QByteArray, profile);
        QFETCH(int, exit);
        QFETCH(QString, english);
        QTemporaryDir dir;
        QFile file(dir.filePath("p.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(profile);
        file.close();
        LineSim sim;
        QVERIFY(sim.start(kQuick));
        const CliRun zh = runOn(sim.path(), {"restore", file.fileName()});
        QCOMPARE(zh.exit, exit);
        QVERIFY(hasCjk(zh.err));
        const CliRun en = runOn(sim.path(), {"restore", file.fileName(), "--dry-run", "--lang", "en"});
        QCOMPARE(en.exit, exit);
        QVERIFY2(en.err.contains(english), qPrintable(en.err));
        QVERIFY(en.out.isEmpty()); // not even the difference: the module was never read
        QCOMPARE(runOn(sim.path(), {"read", "station", "sensor", "pwm-value", "sensor-calibration"}).out,
                 QString("station=1\nsensor=K\npwm-value=0\nsensor-calibration=0\n"));
    }

    // Fields read in blocks are what each read alone gives, also from a module that refuses a
    // block (the simulator told to, the libmodbus slave beyond its 100 registers); a refused
    // block is read again field by field, and no request goes out twice.
    void blockReadsGiveWhatSingleReadsGive_data() {
        QTest::addColumn<bool>("libmodbus");
        QTest::addColumn<bool>("refuseFirst");
        QTest::newRow("simulator") << false << false;
        QTest::newRow("simulator refusing a block") << false << true;
        QTest::newRow("libmodbus slave") << true << false;
    }
    void blockReadsGiveWhatSingleReadsGive() {
        QFETCH(bool, libmodbus);
        QFETCH(bool, refuseFirst);
        const QStringList steady = kQuick + QStringList{"--steady"};
        LineSim plain;
        QVERIFY(plain.start(steady));
        const CliRun plainRun = runOn(plain.path(), {"read", "--all", "--json", "--trace"}, {"--station", "1"});
        QCOMPARE(plainRun.exit, 0);
        const QStringList names = plainRun.json()["fields"].toObject().keys();
        QStringList args = steady;
        if (refuseFirst) {
            args << "--refuse-read" << firstRead(requestsOf(plainRun.err));
        }
        Peer peer;
        QVERIFY(peer.start(args, libmodbus));

        const CliRun all = runOn(peer.path(), {"read", "--all", "--json", "--trace", "--stats"}, {"--station", "1"});
        const QJsonObject fields = all.json()["fields"].toObject();
        const QStringList requests = requestsOf(all.err);
        QCOMPARE(QSet<QString>(requests.begin(), requests.end()).size(), requests.size());
        QCOMPARE(all.json()["stats"].toObject()["exceptions"].toInt() > 0, refuseFirst || libmodbus);
        QVERIFY(requests.size() < names.size());
        for (const QString& name : names) {
            const CliRun one = runOn(peer.path(), {"read", name, "--json"}, {"--station", "1"});
            QVERIFY2(one.exit == 0 || one.exit == 3, qPrintable(name + ": " + one.err));
            QCOMPARE(fields.value(name), one.json()["fields"].toObject().value(name));
        }
        // Every field asked is in the document, a refused one by its status.
        QCOMPARE(fields.size(), names.size());
        bool allRead = true;
        for (const auto& field : fields) {
            allRead = allRead && field.toObject()["status"].toString() == QLatin1String("ok");
        }
        QCOMPARE(all.exit, allRead ? 0 : 3);
    }

    // A module that holds the profile already is read once and written nothing; one that differs
    // is written and read back, a refused block asked only the first time.
    void restoreReadsOnceAndWritesWhatDiffers_data() {
        QTest::addColumn<bool>("refuseFirst");
        QTest::newRow("simulator") << false;
        QTest::newRow("simulator refusing a block") << true;
    }
    void restoreReadsOnceAndWritesWhatDiffers() {
        QFETCH(bool, refuseFirst);
        QTemporaryDir dir;
        const QString profile = dir.filePath("p.json");
        QStringList reads;
        {
            LineSim plain;
            QVERIFY(plain.start(kQuick));
            QCOMPARE(runOn(plain.path(), {"dump", profile}).exit, 0);
            reads = requestsOf(runOn(plain.path(), {"restore", profile, "--trace"}).err);
        }
        LineSim sim;
        // The block refused is the first after the read of automatic sending, whose only shape it is.
        const QStringList blocks = reads.filter(QRegularExpression("^(?!.. 03 00 0E 00 02$)"));
        QVERIFY(sim.start(refuseFirst ? kQuick + QStringList{"--refuse-read", firstRead(blocks)} : kQuick));
        const CliRun same = runOn(sim.path(), {"restore", profile, "--json", "--trace", "--stats"});
        QCOMPARE(same.exit, 0);
        QCOMPARE(same.json()["differences"].toArray().size(), 0);
        const QStringList requests = requestsOf(same.err);
        QCOMPARE(same.json()["stats"].toObject()["requests"].toInt(), requests.size());
        QCOMPARE(QSet<QString>(requests.begin(), requests.end()).size(), requests.size());
        for (const QString& request : requests) {
            QCOMPARE(request.mid(3, 2), QString("03"));
        }
        QVERIFY(reads.size() <= 6);
        if (!refuseFirst) {
            QCOMPARE(requests, reads);
        }

        QCOMPARE(runOn(sim.path(), {"write", "sensor=J", "de-delay=20"}).exit, 0);
        const CliRun changed = runOn(sim.path(), {"restore", profile, "--json", "--trace"});
        QCOMPARE(changed.exit, 0);
        QCOMPARE(changed.json()["differences"].toArray().size(), 2);
        const QStringList again = requestsOf(changed.err);
        QCOMPARE(again.filter(QRegularExpression("^.. 06 ")).size(), 2);
        // Every read of the first pass once more after the writes, but a refused block once only,
        // and automatic sending, which this run has read already, not again.
        const bool learned = requests.value(0).endsWith("03 00 0E 00 02");
        QCOMPARE(again.size(), 2 * requests.size() + 2 - (refuseFirst ? 1 : 0) - (learned ? 1 : 0));
    }

    void findsAModuleAtAnotherSpeedOnTheEighthPort() {
        LineSim sim;
        QVERIFY(sim.start({"--baud", "115200", "--stop", "2", "--station", "5"}));
        QTemporaryDir dir;
        QStringList ports;
        for (int n = 1; n <= 7; ++n) {
            ports << QString("%1=%2").arg(n).arg(dir.filePath(QString("absent%1").arg(n)));
        }
        ports << "8=" + sim.path();
        const CliRun run = runCli({"find", "--latency", "40", "--json"}, ports.join(','));
        QCOMPARE(run.exit, 0);
        const QJsonArray found = run.json()["found"].toArray();
        QCOMPARE(found.size(), 1);
        const QJsonObject module = found[0].toObject();
        QCOMPARE(module["name"].toString(), QString("COM8"));
        QCOMPARE(module["device"].toString(), sim.path());
        QCOMPARE(module["baud"].toInt(), 115200);
        QCOMPARE(module["stop"].toInt(), 2);
        QCOMPARE(module["station"].toInt(), 5);
        QCOMPARE(module["id"].toInt(), 0x3A7C);

        // Nothing on the map: nothing found.
        QCOMPARE(runCli({"find"}, "").exit, 2);
    }

    // A module slower than find's latency allowance is found at no setting but its own: the late
    // answer to one try never confirms the next. A station written but not yet restarted into
    // is named as such.
    void findTrustsOnlyAConfirmedAnswer() {
        LineSim slow;
        QVERIFY(slow.start({"--baud", "19200", "--latency", "150"}));
        const CliRun run = runCli({"find", "--latency", "20", "--json"}, "1=" + slow.path());
        for (const auto& entry : run.json()["found"].toArray()) {
            QCOMPARE(entry.toObject()["baud"].toInt(), 19200);
            QCOMPARE(entry.toObject()["stop"].toInt(), 1);
        }

        LineSim sim;
        QVERIFY(sim.start(kQuick));
        QCOMPARE(runOn(sim.path(), {"write", "station=7"}).exit, 0);
        const CliRun stored = runCli({"find", "--json", "--lang", "en"}, "1=" + sim.path());
        QCOMPARE(stored.exit, 0);
        const QJsonObject module = stored.json()["found"].toArray()[0].toObject();
        QCOMPARE(module["station"].toInt(), 7);
        QCOMPARE(module["station-in-force"].toBool(), false);
        QVERIFY2(stored.out.contains("not yet in force"), qPrintable(stored.out));
    }

    void setLineMovesTheModuleAndVerifiesIt() {
        LineSim sim;
        QVERIFY(sim.start(kQuick));
        const CliRun run = runOn(sim.path(), {"set-line", "--new-station", "7", "--new-baud", "19200", "--json"});
        QCOMPARE(run.exit, 0);
        QCOMPARE(run.json()["new"].toObject()["station"].toInt(), 7);
        QCOMPARE(run.json()["old"].toObject()["baud"].toInt(), 9600);
        const CliRun at7 = runOn(sim.path(), {"read", "station", "baud"}, {"--station", "7", "--baud", "19200"});
        QCOMPARE(at7.exit, 0);
        QCOMPARE(at7.out, QString("station=7\nbaud=19200\n"));
        // The old settings reach it no more.
        QCOMPARE(runOn(sim.path(), {"read", "id", "--timeout", "100"}).exit, 2);
    }

    void setLineThatCannotVerifyLeavesThePortClosed() {
        // The module takes every write and echoes the restart code, but never restarts.
        LineSim unit;
        QVERIFY(unit.start(kQuick + QStringList{"--ignore-restart"}));
        const CliRun run = runOn(unit.path(), {"set-line", "--new-station", "7", "--new-baud", "19200",
                                               "--timeout", "200", "--restart-wait", "1500", "--lang", "en"});
        QCOMPARE(run.exit, 3);
        // The port is named as it was given: by its device.
        QVERIFY2(run.err.contains("old settings: station 1, " + unit.path() + " 9600 none 1"), qPrintable(run.err));
        QVERIFY2(run.err.contains("new settings: station 7, " + unit.path() + " 19200 none 1"), qPrintable(run.err));
        QVERIFY(run.err.contains("does not answer at the new settings"));
        // It still answers where it was.
        QCOMPARE(runOn(unit.path(), {"read", "id"}).exit, 0);
    }

    void setLineRefusesWhatItCouldNotVerify() {
        PtyMaster line;
        QCOMPARE(runOn(line.path(), {"set-line", "--new-baud", "43000"}).exit, 3);
        QCOMPARE(runOn(line.path(), {"set-line", "--new-station", "300"}).exit, 3);
        QCOMPARE(runOn(line.path(), {"set-line"}).exit, 1);
        QCOMPARE(line.read(20), QByteArray());
    }

    void exceptionRepliesAreNamed() {
        // The libmodbus slave: registers 0 to 99 only, so the PWM registers are illegal addresses.
        PtyPair pair;
        QVERIFY(pair.start());
        ModbusSlave slave;
        QVERIFY(slave.start(pair.a(), 1, 9600));
        const CliRun read = runOn(pair.b(), {"read", "temperature", "id"}, {"--station", "1"});
        QCOMPARE(read.exit, 0);
        QCOMPARE(read.out, QString("temperature=23.5\nid=1033\n"));

        const CliRun refused = runOn(pair.b(), {"read", "pwm-value"}, {"--station", "1"});
        QCOMPARE(refused.exit, 3);
        QVERIFY2(refused.err.contains("异常码 02 (非法数据地址)"), qPrintable(refused.err));
        const CliRun english = runOn(pair.b(), {"read", "pwm-value", "--lang", "en"}, {"--station", "1"});
        QCOMPARE(english.exit, 3);
        QVERIFY2(english.err.contains("exception 02 (illegal data address)"), qPrintable(english.err));
        // The other fields are still read; the refused one is a status of its own.
        const CliRun json = runOn(pair.b(), {"read", "temperature", "pwm-value", "--json"}, {"--station", "1"});
        QCOMPARE(json.exit, 3);
        const QJsonObject fields = json.json()["fields"].toObject();
        QCOMPARE(fields["pwm-value"].toObject()["status"].toString(), QString("refused"));
        QVERIFY(fields["pwm-value"].toObject()["value"].isNull());
        QCOMPARE(fields["temperature"].toObject()["value"].toDouble(), 23.5);
    }

    void silenceAndMissingPortsHaveTheirCodes() {
        LineSim sim;
        QVERIFY(sim.start({"--silent"}));
        const CliRun silent = runOn(sim.path(), {"read", "id", "--timeout", "100", "--json"});
        QCOMPARE(silent.exit, 2);
        QCOMPARE(silent.json()["ok"].toBool(), false);
        QTemporaryDir dir;
        QCOMPARE(runOn(dir.filePath("none"), {"read", "id"}).exit, 4);
        QCOMPARE(runOn(sim.path(), {"read", "id"}, {"--baud", "43000"}).exit, 1); // a speed the port cannot take
        QCOMPARE(runCli({"read", "id"}).exit, 1); // no port named
        QCOMPARE(runCli({"frobnicate"}).exit, 1);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
