// The command-line program's master in one process: which bytes make the answer to a request,
// and reads that come through the simulator's faults, a silent line and stale bytes.
#include "modbus_master.h"
#include "pty_master.h"
#include "sim_peers.h"

#include <QTest>

#include <thread>

using namespace tvk58;
using tvk58::cli::Exchange;
using tvk58::cli::Line;
using tvk58::cli::Status;


namespace {

const regs::RegisterRow& idRow() { return *regs::FindRegister(module::kRegId); }

Bytes hex(const char* text) { return *GetByteArrForHexString(text); }

struct Opened {
    std::shared_ptr<QtSerialLayer> layer;
    std::unique_ptr<cli::Master> master;
};

Opened open(const QString& device, int baud = 9600) {
    PortMap map;
    map.Set(1, device.toStdString());
    Opened o{std::make_shared<QtSerialLayer>(map), nullptr};
    o.master = std::make_unique<cli::Master>(o.layer);
    if (o.master->Open(Line{1, baud, 0, 1}) != 0) {
        o.master.reset();
    }
    return o;
}

} // namespace

class TestMaster : public QObject {
    Q_OBJECT

private slots:
    void replyFrames_data() {
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<Bytes>("received");
        QTest::addColumn<Bytes>("frame");
        QTest::addColumn<bool>("start");
        const Bytes read0 = AppendCRC(hex("00 03 00 21 00 01"));
        const Bytes read5 = AppendCRC(hex("05 03 00 21 00 01"));
        const Bytes answer = AppendCRC(hex("05 03 02 3A 7C"));
        const Bytes exception = AppendCRC(hex("05 83 02"));
        const Bytes write = AppendCRC(hex("05 06 00 04 FF F1"));
        Bytes noisy = hex("FF 13 05");
        noisy.insert(noisy.end(), answer.begin(), answer.end());
        Bytes spoilt = answer;
        spoilt[4] ^= 1;
        QTest::newRow("the answer") << read5 << answer << answer << false;
        QTest::newRow("a broadcast takes any station") << read0 << answer << answer << false;
        QTest::newRow("noise before the answer") << read5 << noisy << answer << false;
        QTest::newRow("an exception") << read5 << exception << exception << false;
        QTest::newRow("the write echo") << write << write << write << false;
        QTest::newRow("half the answer") << read5 << Bytes(answer.begin(), answer.begin() + 4) << Bytes{} << true;
        QTest::newRow("another station") << AppendCRC(hex("06 03 00 21 00 01")) << answer << Bytes{} << false;
        QTest::newRow("a bad CRC") << read5 << spoilt << Bytes{} << false;
        QTest::newRow("a wrong byte count") << AppendCRC(hex("05 03 00 21 00 02")) << answer << Bytes{} << false;
        QTest::newRow("an answer to a read for a write") << write << answer << Bytes{} << false;
    }
    void replyFrames() {
        QFETCH(Bytes, request);
        QFETCH(Bytes, received);
        QFETCH(Bytes, frame);
        QFETCH(bool, start);
        QCOMPARE(cli::FindReplyFrame(request, received), frame);
        QCOMPARE(cli::IsReplyStart(request, received), start);
    }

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
        test::SimProcess sim;
        QVERIFY(sim.start(QStringList{"--latency", "1"} + faults));
        Opened o = open(sim.path());
        QVERIFY(o.master);
        int twice = 0;
        for (int i = 0; i < 12; ++i) {
            const Exchange e = o.master->ReadRegister(0, idRow(), 300);
            QCOMPARE(int(e.status), int(Status::Ok));
            QCOMPARE(e.reply[3] << 8 | e.reply[4], 0x3A7C);
            twice += e.attempts == 2 ? 1 : 0;
        }
        QCOMPARE(twice > 0, retried);
    }

    void aSilentModuleIsAskedTwice() {
        test::SimProcess sim;
        QVERIFY(sim.start({"--silent"}));
        Opened o = open(sim.path());
        QVERIFY(o.master);
        const Exchange e = o.master->ReadRegister(0, idRow(), 50);
        QCOMPARE(int(e.status), int(Status::NoReply));
        QCOMPARE(e.attempts, 2);
        QCOMPARE(o.master->ReadRegister(0, idRow(), 50, 0).attempts, 1);
    }

    void staleBytesAreDroppedBeforeTheRequest() {
        test::PtyMaster line;
        QVERIFY(line.ok());
        Opened o = open(line.path());
        QVERIFY(o.master);
        const auto bytes = [](const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); };
        // A late answer to some earlier request waits in the port already.
        QVERIFY(line.write(bytes(AppendCRC(hex("01 03 02 11 11")))));
        QTest::qWait(20);
        std::thread module([&] {
            const QByteArray request = line.read(3000);
            if (request.size() == 8) {
                line.write(bytes(AppendCRC(hex("01 03 02 22 22"))));
            }
        });
        const Exchange e = o.master->ReadRegister(0, idRow(), 1000);
        module.join();
        QCOMPARE(int(e.status), int(Status::Ok));
        QCOMPARE(e.reply[3] << 8 | e.reply[4], 0x2222);
    }

    void aGoneDeviceIsAPortLoss() {
        auto sim = std::make_unique<test::SimProcess>();
        QVERIFY(sim->start({"--latency", "1"}));
        Opened o = open(sim->path());
        QVERIFY(o.master);
        QCOMPARE(int(o.master->ReadRegister(0, idRow(), 300).status), int(Status::Ok));
        sim.reset();
        const Exchange e = o.master->ReadRegister(0, idRow(), 300);
        QCOMPARE(int(e.status), int(Status::PortLost));
        QVERIFY(!o.master->IsOpen());
    }
};

QTEST_GUILESS_MAIN(TestMaster)
#include "test_master.moc"
