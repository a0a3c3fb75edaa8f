// tvk58-echo-relay between libmodbus and tvk58-sim: a plain relay carries reads and writes for
// client after client; with the echo the master hears its own request before the module's answer
// (and libmodbus cannot cope); the master's line settings reach the module's line check.
#include "echo_relay.h"

#include "codec.h"
#include "module.h"

#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace tvk58;
using namespace tvk58::test;

// Each test runs its own simulator and relay as separate processes. The simulator has to start
// first, because the relay is given its path.
class TestEchoRelay : public QObject {
    Q_OBJECT

private slots:
    void plainRelayServesClientAfterClient() {
        SimProcess sim;
        QVERIFY(sim.start({"--steady"}));
        EchoRelay relay;
        QVERIFY(relay.start(sim.path(), false));
        for (int client = 0; client < 3; ++client) {
            Master master(relay.path(), 9600);
            QVERIFY(master.ok());
            // The simulator lives through all three clients, so the calibration written by one
            // shifts the reading of the next: client 0 reads 235 and writes 1, client 1 reads 236
            // and writes 2, client 2 reads 237. This exact sum needs --steady, which stops the
            // drift.
            QCOMPARE(master.read(1, module::kRegTemperature), 235 + client);
            QCOMPARE(master.write(1, module::kRegSensorCalibration, client + 1), 0);
            QCOMPARE(master.read(1, module::kRegSensorCalibration), client + 1);
        }
        QCOMPARE(relay.process().state(), QProcess::Running);
    }

    void echoComesBeforeTheAnswer() {
        SimProcess sim;
        QVERIFY(sim.start({"--steady"}));
        EchoRelay relay;
        QVERIFY(relay.start(sim.path()));
        {
            Master raw(relay.path(), 9600); // only for the line settings; the bytes go by hand
            QVERIFY(raw.ok());
            const Bytes request = AppendCRC({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
            QCOMPARE(::write(raw.fd(), request.data(), request.size()), ssize_t(request.size()));
            Bytes expected = request;
            const Bytes answer = AppendCRC({0x01, 0x03, 0x02, 0x00, 0xEB});
            expected.insert(expected.end(), answer.begin(), answer.end());
            // The master should receive 15 bytes: its own 8-byte request, then the 7-byte answer,
            // where 00 EB is 235. Comparing hex text makes a failure show the bytes.
            QCOMPARE(GetHEXString(receive(raw.fd(), expected.size())), GetHEXString(expected));
        }
        // libmodbus takes its own request for the answer and refuses it.
        Master master(relay.path(), 9600);
        QVERIFY(master.ok());
        const int result = master.read(1, module::kRegTemperature);
        // Only the sign is checked, so the test does not depend on which error libmodbus reports.
        QVERIFY2(result < 0, qPrintable(QString::number(result)));
    }

    void lineSettingsReachTheModule_data() {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<int>("baud");
        QTest::addColumn<char>("parity");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("wrongBaud");
        QTest::addColumn<char>("wrongParity");
        QTest::addColumn<int>("wrongStopBits");
        // Each row moves one setting away from 9600 8N1 and uses 9600 8N1 as the wrong line, so a
        // refusal can come only from that one setting.
        QTest::newRow("speed") << QStringList{"--baud", "19200"} << 19200 << 'N' << 1 << 9600 << 'N' << 1;
        QTest::newRow("stop bits") << QStringList{"--stop", "2"} << 9600 << 'N' << 2 << 9600 << 'N' << 1;
        QTest::newRow("odd parity") << QStringList{"--parity", "odd"} << 9600 << 'O' << 1 << 9600 << 'N' << 1;
    }
    void lineSettingsReachTheModule() {
        QFETCH(QStringList, simArgs);
        QFETCH(int, baud);
        QFETCH(char, parity);
        QFETCH(int, stopBits);
        QFETCH(int, wrongBaud);
        QFETCH(char, wrongParity);
        QFETCH(int, wrongStopBits);
        SimProcess sim;
        QVERIFY(sim.start(simArgs << "--steady"));
        EchoRelay relay;
        // Without the echo, because with it libmodbus would refuse even the answer on the right
        // line.
        QVERIFY(relay.start(sim.path(), false));
        // Right, wrong and right again: each client's settings replace the last one's.
        for (const bool right : {true, false, true}) {
            Master master(relay.path(), right ? baud : wrongBaud, right ? parity : wrongParity,
                          right ? stopBits : wrongStopBits);
            QVERIFY(master.ok());
            // On the wrong line the module stays silent, which the master sees as a time-out and
            // not as an exception reply. The third pass shows that the wrong settings do not
            // stick.
            QCOMPARE(master.read(1, module::kRegTemperature), right ? 235 : -ETIMEDOUT);
        }
    }

    void stopsCleanly_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void stopsCleanly() {
        QFETCH(int, signal);
        SimProcess sim;
        QVERIFY(sim.start({}));
        EchoRelay relay;
        QVERIFY(relay.start(sim.path()));
        ::kill(pid_t(relay.process().processId()), signal);
        QVERIFY(relay.process().waitForFinished(5000));
        // A process killed by an unhandled signal is reported as CrashExit, so NormalExit with
        // code 0 shows that the relay caught the signal and ended by itself.
        QCOMPARE(relay.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(relay.process().exitCode(), 0);
    }

    void endsWhenTheModuleGoesAway() {
        SimProcess sim;
        QVERIFY(sim.start({}));
        EchoRelay relay;
        QVERIFY(relay.start(sim.path()));
        stopProcess(sim.process());
        QVERIFY(relay.process().waitForFinished(5000));
        // Code 1 tells a lost module apart from a stop by signal, which gives 0. The exit code and
        // the full error text are there only once the process has finished, hence the wait first.
        QCOMPARE(relay.process().exitCode(), 1);
        QVERIFY(relay.process().readAllStandardError().contains("has gone away"));
    }
};

QTEST_GUILESS_MAIN(TestEchoRelay)
#include "test_echo_relay.moc"
