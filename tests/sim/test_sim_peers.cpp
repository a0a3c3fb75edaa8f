// tvk58-sim checked by masters we did not write: mbpoll reads and writes it over a pseudo-terminal,
// libmodbus sees its exceptions, its silence, its restart and reset, its line check and its
// automatic frames; and the program's own contract (path line, link, --device, clean stop).
#include "sim_peers.h"

#include "codec.h"
#include "module.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace tvk58;
using namespace tvk58::test;

namespace {

// Asks station until it answers (a restart keeps the module deaf for a while); the last result.
int readOnceUp(Master& master, int station, int reg) {
    // Starting from -ETIMEDOUT lets the loop run its first read. A value or an error other than a
    // time-out ends it at once, so an exception from the module is returned, not retried. After 40
    // time-outs the caller gets -ETIMEDOUT and its comparison fails.
    int result = -ETIMEDOUT;
    for (int i = 0; i < 40 && result == -ETIMEDOUT; ++i) {
        result = master.read(station, reg);
    }
    return result;
}

} // namespace

// The tests start their own simulator processes, so a register written or a restart made in one
// does not reach another. Master results are a register's word or 0 for a write done, and a
// negated errno on failure, which lets one QCOMPARE check both the value and the kind of error.
class TestSimPeers : public QObject {
    Q_OBJECT

private slots:
    void mbpollReadsAndWrites_data() {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("speedPosition");
        QTest::addColumn<int>("wrongBaud");
        QTest::addColumn<QStringList>("extra");
        // The baud register holds a position in a list of speeds, not the speed itself: 5 goes
        // with 9600 and 6 with 19200. The wrong speed of a row is one that the module does
        // support, so its silence comes from the mismatch alone.
        QTest::newRow("9600 8N1") << 9600 << 1 << 5 << 19200 << QStringList{};
        QTest::newRow("19200 8N2") << 19200 << 2 << 6 << 9600 << QStringList{};
        // Each byte of a reply leaves when its character has crossed the line.
        QTest::newRow("9600 8N1 at line time") << 9600 << 1 << 5 << 19200 << QStringList{"--line-time"};
    }
    void mbpollReadsAndWrites() {
        QFETCH(int, baud);
        QFETCH(int, stopBits);
        QFETCH(int, speedPosition);
        QFETCH(int, wrongBaud);
        QFETCH(QStringList, extra);
        SimProcess sim;
        QVERIFY(sim.start(QStringList{"--baud", QString::number(baud), "--stop", QString::number(stopBits)} + extra));
        const QString dev = sim.path();

        // Temperatures are in tenths, so 235 is 23.5. This read comes before the sensor
        // calibration is written below, because a calibration moves the reading.
        QCOMPARE(mbpoll(dev, 1, baud, stopBits, module::kRegTemperature), 235);
        QCOMPARE(mbpoll(dev, 1, baud, stopBits, module::kRegBaud), speedPosition);
        QCOMPARE(mbpoll(dev, 1, baud, stopBits, module::kRegId), 0x3A7C);
        QCOMPARE(mbpoll(dev, 1, baud, stopBits, module::kRegSensorCalibration, 0xFFF1), 0); // -1.5
        // The word comes back unsigned: -1.5 is -15 tenths, 0xFFF1, which arrives as 65521. A
        // register's value therefore cannot be mistaken for the -1 that stands for a failed poll.
        QCOMPARE(mbpoll(dev, 1, baud, stopBits, module::kRegSensorCalibration), 0xFFF1);

        // A master at another speed, or with other stop bits, is noise to the module.
        QCOMPARE(mbpoll(dev, 1, wrongBaud, stopBits, module::kRegBaud), -1);
        // 3 - stopBits swaps 1 and 2, so only the stop bits differ from the line that answered
        // above.
        QCOMPARE(mbpoll(dev, 1, baud, 3 - stopBits, module::kRegBaud), -1);

        // mbpoll refuses station 0 in RTU mode; libmodbus asks it.
        Master master(dev, baud, 'N', stopBits);
        QVERIFY(master.ok());
        // In plain Modbus station 0 is a broadcast that gets no reply; this module answers it. The
        // write to station 0 is then read back through station 1, which shows that both reach the
        // same registers and that 0x0019 (+2.5) replaced mbpoll's 0xFFF1.
        QCOMPARE(master.read(0, module::kRegBaud), speedPosition);
        QCOMPARE(master.write(0, module::kRegSensorCalibration, 0x0019), 0);
        QCOMPARE(master.read(1, module::kRegSensorCalibration), 0x0019);
    }

    void exceptionsAndSilence() {
        SimProcess sim;
        QVERIFY(sim.start({}));
        Master master(sim.path(), 9600);
        QVERIFY(master.ok());
        // Three refusals with three different exceptions: an address the module does not have, a
        // function code it does not serve (input registers), and a value out of range for a
        // register that does exist. A request for another station gets no exception at all, only
        // silence, since on a shared bus that answer belongs to someone else.
        QCOMPARE(master.read(1, 0x0002), -EMBXILADD);
        QCOMPARE(master.readInput(1, module::kRegTemperature), -EMBXILFUN);
        QCOMPARE(master.write(1, module::kRegBaud, 12), -EMBXILVAL);
        QCOMPARE(master.read(2, module::kRegTemperature), -ETIMEDOUT);

        SimProcess silent;
        QVERIFY(silent.start({"--silent"}));
        Master deaf(silent.path(), 9600);
        QCOMPARE(deaf.read(1, module::kRegTemperature), -ETIMEDOUT);
    }

    void restartAppliesTheNewStation() {
        SimProcess sim;
        QVERIFY(sim.start({}));
        Master master(sim.path(), 9600);
        QVERIFY(master.ok());
        QCOMPARE(master.write(1, module::kRegStation, 7), 0);
        // The register already shows 7 while the module still answers as station 1; the new number
        // takes effect with the restart code.
        QCOMPARE(master.read(1, module::kRegStation), 7); // written, not yet in force
        QCOMPARE(master.write(1, module::kRegRestart, module::kRestartCode), 0);
        QCOMPARE(readOnceUp(master, 7, module::kRegStation), 7);
        // This check has to follow the answer from station 7. While the module is restarting it is
        // deaf to all stations, and a time-out from station 1 would then prove nothing.
        QCOMPARE(master.read(1, module::kRegStation), -ETIMEDOUT);
    }

    // A unit of a production run as the command line describes it: its ID, a steady reading that
    // the calibration moves, and a firmware that takes the restart code and changes nothing.
    void aUnitFromTheCommandLine() {
        SimProcess sim;
        QVERIFY(sim.start({"--id", "4660", "--temperature", "-12.3", "--steady", "--ignore-restart"}));
        QCOMPARE(mbpoll(sim.path(), 1, 9600, 1, module::kRegId), 4660);
        Master master(sim.path(), 9600);
        QVERIFY(master.ok());
        // The read gives the unsigned word, 0xFF85 or 65413 for -12.3, so both sides are cast to
        // 16 signed bits before they are compared.
        QCOMPARE(std::int16_t(master.read(1, module::kRegTemperature)), std::int16_t(-123));
        QCOMPARE(master.write(1, module::kRegSensorCalibration, 0x0005), 0); // +0.5
        QCOMPARE(master.write(1, module::kRegColdJunctionCalibration, 0xFFFE), 0); // -0.2
        // The sensor calibration moves only the temperature: -123 + 5 = -118. The cold junction's
        // -2 shows in the module temperature, 248. Reading three times checks that --steady keeps
        // both from drifting between requests.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(std::int16_t(master.read(1, module::kRegTemperature)), std::int16_t(-118));
            QCOMPARE(master.read(1, module::kRegModuleTemperature), 248);
        }
        QCOMPARE(master.write(1, module::kRegStation, 7), 0);
        QCOMPARE(master.write(1, module::kRegRestart, module::kRestartCode), 0);
        // A plain read, not readOnceUp: had the restart code been obeyed, the module would be deaf
        // now or would answer as station 7.
        QCOMPARE(master.read(1, module::kRegStation), 7); // still station 1, and not deaf
        QCOMPARE(master.read(7, module::kRegStation), -ETIMEDOUT);
    }

    void resetRestoresTheFactoryLine() {
        SimProcess sim;
        QVERIFY(sim.start({"--station", "5", "--baud", "19200", "--stop", "2"}));
        {
            // The scope ends this master before the next one opens the same terminal at another
            // speed. The reset goes to station 0, so it reaches the module although its station is
            // 5.
            Master master(sim.path(), 19200, 'N', 2);
            QVERIFY(master.ok());
            QCOMPARE(master.write(0, module::kRegReset, module::kResetCode), 0);
        }
        Master factory(sim.path(), 9600);
        QVERIFY(factory.ok());
        // The master now speaks 9600 and asks station 1, so an answer already proves that the
        // speed and the station were reset; the registers must agree, with position 5 for 9600 and
        // 0 for the stop bits.
        QCOMPARE(factory.read(1, module::kRegStation), 1);
        QCOMPARE(factory.read(1, module::kRegBaud), 5);
        QCOMPARE(factory.read(1, module::kRegStopBits), 0);
    }

    void oddParityIsTold() {
        SimProcess sim;
        QVERIFY(sim.start({"--parity", "odd"}));
        Master odd(sim.path(), 9600, 'O');
        QVERIFY(odd.ok());
        QCOMPARE(odd.read(1, module::kRegParity), 1);
        // Line settings belong to the terminal, not to one open descriptor, so opening it without
        // parity changes the line for the first master too. The odd read must therefore come
        // first.
        Master none(sim.path(), 9600, 'N');
        QCOMPARE(none.read(1, module::kRegParity), -ETIMEDOUT);
    }

    void faultsOnTheLine() {
        SimProcess sim;
        QVERIFY(sim.start({"--bad-crc-every", "2", "--split", "30", "--sensor-fault"}));
        Master master(sim.path(), 9600);
        QVERIFY(master.ok());
        // 0xF800 is -2048 as a signed word, or -204.8, below the lowest temperature the command
        // line takes, so a failed sensor cannot pass for a set reading. Replies are counted from
        // one: the first is good, the second has the bad CRC, the third is good again.
        QCOMPARE(master.read(1, module::kRegTemperature), 0xF800); // split in two, put together
        QCOMPARE(master.read(1, module::kRegTemperature), -EMBBADCRC);
        QCOMPARE(master.read(1, module::kRegTemperature), 0xF800);

        SimProcess lossy;
        QVERIFY(lossy.start({"--drop-every", "2"}));
        Master lost(lossy.path(), 9600);
        QVERIFY(lost.ok());
        // 14972 is 0x3A7C, the default ID. The third read shows that a dropped reply costs one
        // exchange and does not upset the next.
        QCOMPARE(lost.read(1, module::kRegId), 14972);
        QCOMPARE(lost.read(1, module::kRegId), -ETIMEDOUT);
        QCOMPARE(lost.read(1, module::kRegId), 14972);

        SimProcess noisy;
        QVERIFY(noisy.start({"--garbage", "16", "--garbage-every", "50"}));
        Master listener(noisy.path(), 9600);
        QVERIFY(listener.ok());
        // Nothing has been asked here, so what arrives is noise the simulator sends by itself. The
        // test is for at least 16 bytes because another burst may come in the same wait.
        QVERIFY(receive(listener.fd(), 16).size() >= 16);

        // One block refused, the same register in another read answered.
        SimProcess refusing;
        QVERIFY(refusing.start({"--refuse-read", "0x0021:1"}));
        Master reader(refusing.path(), 9600);
        QVERIFY(reader.ok());
        QCOMPARE(reader.read(1, module::kRegId), -EMBXILADD);
        QCOMPARE(reader.read(1, module::kRegStation), 1);
    }

    void autoSendsEveryInterval() {
        SimProcess sim;
        QVERIFY(sim.start({}));
        Master master(sim.path(), 9600);
        QVERIFY(master.ok());
        QCOMPARE(master.write(1, module::kRegAutoSendInterval, 1), 0); // 0.1 s
        QCOMPARE(master.write(1, module::kRegAutoSend, 1), 0);
        const Bytes got = receive(master.fd(), 14);
        // The size must be checked before the loop: a failed QCOMPARE leaves the function, so the
        // iterators below never run past a short answer. Fourteen bytes are two frames of 7:
        // station, function, byte count, two data bytes and two of CRC.
        QCOMPARE(got.size(), std::size_t(14));
        for (std::size_t at = 0; at < 14; at += 7) {
            const Bytes frame(got.begin() + std::ptrdiff_t(at), got.begin() + std::ptrdiff_t(at + 7));
            QVERIFY2(CheckCRC(frame), GetHEXString(frame).c_str());
            QCOMPARE(GetHEXString(frame).substr(0, 8), std::string("01 03 02"));
        }
        // Sent while automatic frames are still being produced, so the module has to hear a
        // request between them.
        QCOMPARE(master.write(1, module::kRegAutoSend, 0), 0);
    }

    void servesADeviceAndStopsCleanly_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void servesADeviceAndStopsCleanly() {
        QFETCH(int, signal);
        PtyPair pair;
        QVERIFY(pair.start());
        QTemporaryDir dir;
        const QString link = dir.filePath("module");
        SimProcess sim;
        QVERIFY(sim.start({"--device", pair.a(), "--link", link}));
        QCOMPARE(sim.path(), pair.a());
        // The simulator is on one end of the pair and the master on the other. The link must hold
        // an absolute path, or it would resolve relative to the temporary folder.
        QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(pair.a()).absoluteFilePath());
        {
            Master master(pair.b(), 9600);
            QVERIFY(master.ok());
            QCOMPARE(master.read(1, module::kRegTemperature), 235);
        }
        ::kill(pid_t(sim.process().processId()), signal);
        QVERIFY(sim.process().waitForFinished(5000));
        // A signal left to its default action would end the process as CrashExit, so NormalExit
        // with code 0 shows that the simulator caught it and left by itself.
        QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.process().exitCode(), 0);
        // exists() follows a link and is also false for one whose target is gone; isSymLink()
        // looks at the link itself, so a dangling one left behind is still found.
        QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
    }

    void refusesABadCommandLine() {
        // Several values lie just past a limit: station 256 does not fit a byte, ID 65536 does not
        // fit a word, and 126 registers are one more than a Modbus read may ask for. 23.45 is
        // finer than the tenths the register holds.
        for (const QStringList& args : {QStringList{"--baud", "1234"}, QStringList{"--parity", "mark"},
                                        QStringList{"--stop", "3"}, QStringList{"--station", "256"},
                                        QStringList{"--latency", "x"}, QStringList{"--id", "65536"},
                                        QStringList{"--temperature", "23.45"}, QStringList{"--temperature", "1800.1"},
                                        QStringList{"--temperature", "-190.1"}, QStringList{"--temperature", "hot"},
                                        QStringList{"--refuse-read", "5"}, QStringList{"--refuse-read", "0:126"},
                                        QStringList{"--refuse-read", "0x10000:1"},
                                        QStringList{"stray"}}) {
            QProcess p;
            p.start(TVK58_SIM, args);
            // A command line wrongly accepted would leave the simulator running, and this wait
            // would fail. Standard output must stay empty because a caller takes the path of the
            // terminal from there.
            QVERIFY(p.waitForFinished(5000));
            QCOMPARE(p.exitCode(), 1);
            QVERIFY(p.readAllStandardOutput().isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestSimPeers)
#include "test_sim_peers.moc"
