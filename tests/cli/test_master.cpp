// The command-line program's master in one process against real peers: reads that come through
// the simulator's faults, a slow module, a silent line, stale bytes and the module's own frames.
#include "modbus_master.h"
#include "qt_serial_layer.h"
#include "echo_relay.h"
#include "pty_master.h"
#include "sim_pace.h"

#include <QTest>

#include <thread>

using namespace tvk58;
using tvk58::rtu::Exchange;
using tvk58::rtu::Line;
using tvk58::rtu::Status;


namespace {

// One register read as the command line reads a field: in a shape no automatic frame has, the
// reply cut to a one-register answer of that register.
Exchange readRegister(rtu::Master& master, std::uint16_t reg, int timeoutMs, int retries = 1) {
    const rtu::ReadBlock block = rtu::UnambiguousRead(reg);
    Exchange e = master.ReadBlockOf(0, block, timeoutMs, retries);
    if (e.status == Status::Ok) {
        e.reply = RegisterOfAnswer(e.reply, std::size_t(reg - block.first));
    }
    return e;
}

Bytes hex(const char* text) { return *GetByteArrForHexString(text); }

struct Opened {
    std::shared_ptr<QtSerialLayer> layer;
    std::unique_ptr<rtu::Master> master;
};

Opened open(const QString& device, int baud = 9600) {
    PortMap map;
    map.Set(1, device.toStdString());
    Opened o{std::make_shared<QtSerialLayer>(map), nullptr};
    o.master = std::make_unique<rtu::Master>(o.layer);
    if (o.master->Open(Line{1, baud, 0, 1}) != 0) {
        o.master.reset();
    }
    return o;
}

} // namespace

class TestMaster : public QObject {
    Q_OBJECT

private slots:
    // Every read gives the register's own value, whatever the line does; a spoilt CRC on every
    // second reply needs the retry every second read at the latest.
    void readsComeThroughTheSimulatorsFaults_data() {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<bool>("retried");
        QTest::newRow("every second CRC spoilt") << QStringList{"--bad-crc-every", "2"} << true;
        // A pause inside the reply far longer than 3.5 characters, as USB adapters make.
        QTest::newRow("replies in two parts") << QStringList{"--split", "30"} << false;
        QTest::newRow("bursts of noise") << QStringList{"--garbage", "6", "--garbage-every", "15"} << false;
    }
    void readsComeThroughTheSimulatorsFaults() {
        QFETCH(QStringList, faults);
        QFETCH(bool, retried);
        test::LineSim sim;
        QVERIFY(sim.start(QStringList{"--latency", "1"} + faults));
        Opened o = open(sim.path());
        QVERIFY(o.master);
        int twice = 0;
        for (int i = 0; i < 12; ++i) {
            const Exchange e = readRegister(*o.master, module::kRegId, 300, 3);
            QCOMPARE(int(e.status), int(Status::Ok));
            QCOMPARE(e.reply[3] << 8 | e.reply[4], 0x3A7C);
            twice += e.attempts > 1 ? 1 : 0;
        }
        if (retried) {
            QVERIFY(twice > 0);
        }
    }

    // A module slower than the time-out gives time-outs, never the value of another register:
    // its late answers are dropped in the quiet wait before the next request.
    void aSlowModuleTimesOut() {
        test::LineSim sim;
        QVERIFY(sim.start({"--latency", "300", "--steady"}));
        Opened o = open(sim.path());
        QVERIFY(o.master);
        for (const auto reg : {module::kRegTemperature, module::kRegStation, module::kRegId}) {
            const Exchange e = readRegister(*o.master, reg, 200);
            QCOMPARE(int(e.status), int(Status::NoReply));
            QCOMPARE(e.attempts, 2);
        }
        QVERIFY(o.master->Seen().Totals().lateDropped > 0);
        // Given the time, the same module answers each register with its own value.
        const Exchange station = readRegister(*o.master, module::kRegStation, 800);
        QCOMPARE(int(station.status), int(Status::Ok));
        QCOMPARE(station.reply[3] << 8 | station.reply[4], 1);
    }

    // The module's automatic frames are read answers of one and three registers: reads take
    // another shape, so no automatic frame is ever taken for an answer.
    void automaticFramesAreNeverAnswers_data() {
        QTest::addColumn<int>("protocol");
        QTest::newRow("one register") << 0;
        QTest::newRow("three registers") << 1;
    }
    void automaticFramesAreNeverAnswers() {
        QFETCH(int, protocol);
        test::LineSim sim;
        QVERIFY(sim.start({"--latency", "5", "--steady", "--temperature", "23.9"}));
        Opened o = open(sim.path());
        QVERIFY(o.master);
        const auto write = [&](std::uint16_t reg, std::uint16_t word) {
            return int(o.master->WriteRegister(0, *regs::FindRegister(reg), word, 300).status);
        };
        QCOMPARE(write(module::kRegAutoSendInterval, 1), int(Status::Ok));
        QCOMPARE(write(module::kRegAutoSendProtocol, std::uint16_t(protocol)), int(Status::Ok));
        QCOMPARE(write(module::kRegAutoSend, 1), int(Status::Ok));
        for (int i = 0; i < 30; ++i) {
            for (const auto& [reg, value] : {std::pair{module::kRegStation, 1}, std::pair{module::kRegId, 0x3A7C},
                                             std::pair{module::kRegTemperature, 239}}) {
                const Exchange e = readRegister(*o.master, reg, 300);
                QCOMPARE(int(e.status), int(Status::Ok));
                QCOMPARE(e.reply[3] << 8 | e.reply[4], value);
            }
        }
        QVERIFY(o.master->Seen().Totals().outside > 0);
    }

    // An RS-485 adapter that hears itself: with the module live, every exchange strips the echo
    // and takes the module's answer; with the module silent, the echo alone never answers, a
    // write's no more than a read's.
    void anEchoingAdapter() {
        test::LineSim sim;
        QVERIFY(sim.start({"--latency", "5", "--steady"}));
        test::EchoRelay relay;
        QVERIFY(relay.start(sim.path()));
        Opened o = open(relay.path());
        QVERIFY(o.master);
        const auto& calibration = *regs::FindRegister(module::kRegSensorCalibration);
        QCOMPARE(int(o.master->WriteRegister(0, calibration, 15, 500).status), int(Status::Ok));
        QCOMPARE(o.master->Echoes(), std::optional<bool>(true)); // the read before the write told
        for (const auto& [reg, value] : {std::pair{module::kRegSensorCalibration, 15}, std::pair{module::kRegId, 0x3A7C},
                                         std::pair{module::kRegStation, 1}}) {
            const Exchange e = readRegister(*o.master, reg, 500);
            QCOMPARE(int(e.status), int(Status::Ok));
            QCOMPARE(e.reply[3] << 8 | e.reply[4], value);
        }
        QVERIFY(o.master->Seen().Totals().echoes >= 5);

        test::LineSim silent;
        QVERIFY(silent.start({"--silent"}));
        test::EchoRelay deaf;
        QVERIFY(deaf.start(silent.path()));
        Opened s = open(deaf.path());
        QVERIFY(s.master);
        const Exchange read = readRegister(*s.master, module::kRegId, 200, 0);
        QCOMPARE(int(read.status), int(Status::BadReply));
        QCOMPARE(int(read.brought.what), int(Brought::What::OnlyEcho));
        QCOMPARE(int(s.master->WriteRegister(0, calibration, 15, 200, 0).status), int(Status::BadReply));
    }

    void aSilentModuleIsAskedTwice() {
        test::LineSim sim;
        QVERIFY(sim.start({"--silent"}));
        Opened o = open(sim.path());
        QVERIFY(o.master);
        const Exchange e = readRegister(*o.master, module::kRegId, 50);
        QCOMPARE(int(e.status), int(Status::NoReply));
        QCOMPARE(e.attempts, 2);
        QCOMPARE(readRegister(*o.master, module::kRegId, 50, 0).attempts, 1);
    }

    void staleBytesAreDroppedBeforeTheRequest() {
        test::PtyMaster line;
        QVERIFY(line.ok());
        Opened o = open(line.path());
        QVERIFY(o.master);
        const auto bytes = [](const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); };
        // A late answer to some earlier request of the same shape waits in the port already.
        QVERIFY(line.write(bytes(AppendCRC(hex("01 03 0A 11 11 00 00 00 00 00 00 00 00")))));
        QVERIFY(o.layer->WaitReadable(1, 3000));
        std::thread module([&] {
            const QByteArray request = line.read(3000);
            if (request.size() == 8) {
                line.write(bytes(AppendCRC(hex("01 03 0A 22 22 00 00 00 00 00 00 00 00"))));
            }
        });
        const Exchange e = readRegister(*o.master, module::kRegId, 1000);
        module.join();
        QCOMPARE(int(e.status), int(Status::Ok));
        QCOMPARE(e.reply[3] << 8 | e.reply[4], 0x2222);
    }

    void aGoneDeviceIsAPortLoss() {
        auto sim = std::make_unique<test::LineSim>();
        QVERIFY(sim->start({"--latency", "1"}));
        Opened o = open(sim->path());
        QVERIFY(o.master);
        QCOMPARE(int(readRegister(*o.master, module::kRegId, 300).status), int(Status::Ok));
        sim.reset();
        const Exchange e = readRegister(*o.master, module::kRegId, 300);
        QCOMPARE(int(e.status), int(Status::PortLost));
        QVERIFY(!o.master->IsOpen());
    }
};

QTEST_GUILESS_MAIN(TestMaster)
#include "test_master.moc"
