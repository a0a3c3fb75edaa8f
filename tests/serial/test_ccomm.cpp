// The port object against a layer the test controls: result codes, the call order of opening,
// write time-outs, the poll's end of frame with a hand-set clock, and the receive buffer's limit.
#include "ccomm.h"
#include "fake_layer.h"
#include "global.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace tvk58;
using tvk58::test::FakeLayer;

// QtTest runs the private slots in turn, and a slot with a matching _data function once per row.
// The port object sees only the fake layer and the hand-set clock, so results do not depend on
// hardware or real time.
class TestCComm : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeLayer> layer;
    // Milliseconds, read through the lambda given to cComm at each call. It is unsigned and 32
    // bits wide, so differences stay right when it wraps.
    std::uint32_t now = 0;
    std::unique_ptr<cComm> comm;
    QTimer timer;

    void make() {
        layer = std::make_shared<FakeLayer>();
        // make_unique finishes building the new object before the assignment destroys the old one.
        // InitObject comes last, because the old object's destructor stops this same timer.
        comm = std::make_unique<cComm>(layer, [this] { return now; });
        comm->InitObject(&timer);
    }
    // One poll tick, then the clock moves on by a poll period.
    void tick(int ms = 50) {
        // The poll comes first, so ms is the gap until the next poll, not a delay before this one.
        // No test runs an event loop, so polling happens only here, even while the timer is
        // active.
        comm->Poll();
        now += std::uint32_t(ms);
    }

private slots:
    // QtTest calls this before each test function and each data row, so a port, clock or call list
    // left by one row cannot reach the next.
    void init() {
        now = 0;
        make();
    }

    void speedTable() {
        Global::InitPortTables();
        // The module's two speeds this PC cannot set are refused, and every speed of the table
        // maps back to itself.
        QCOMPARE(Global::BaudCodeOf(43000), std::int16_t(-1));
        QCOMPARE(Global::BaudCodeOf(56000), std::int16_t(-1));
        QCOMPARE(Global::BaudCodeOf(0), std::int16_t(-1));
        for (int code = 0; code < Global::kSpeedCount; ++code) {
            QCOMPARE(Global::BaudCodeOf(Global::BaudOfCode(code)), std::int16_t(code));
        }
        // Only InitObject has touched the timer so far: it sets the 50 ms interval but leaves the
        // start to a successful OpenComm.
        QCOMPARE(timer.interval(), 50);
        QVERIFY(!timer.isActive());
    }

    void openResults_data() {
        QTest::addColumn<int>("baud");
        QTest::addColumn<bool>("openable");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("calls");
        // The ioctl entry holds port, speed code and line mode: 9600 gives code 12 and 8N1 gives
        // mode 3. The final 100 is the configured write time-out for 9600.
        QTest::newRow("opened") << 9600 << true << false << 0
            << QStringList{"open 3", "ioctl 3 12 3", "flowctrl 3 0", "DTR 3 1", "RTS 3 1", "settimeout 3 100"};
        QTest::newRow("refuses settings") << 19200 << true << true << 1
            << QStringList{"open 3", "ioctl 3 13 3", "close 3"};
        // The close is expected even though the open failed, and nothing may be configured in
        // between.
        QTest::newRow("does not open") << 9600 << false << false << 1 << QStringList{"open 3", "close 3"};
        // A speed without a code gives result 3 and an empty call list, so it must be turned down
        // before the layer is asked to open, although port 3 could be opened.
        QTest::newRow("43000") << 43000 << true << false << 3 << QStringList{};
        QTest::newRow("56000") << 56000 << true << false << 3 << QStringList{};
    }
    void openResults() {
        QFETCH(int, baud);
        QFETCH(bool, openable);
        QFETCH(bool, refuse);
        QFETCH(int, result);
        QFETCH(QStringList, calls);
        if (openable) {
            layer->openable = {3};
        }
        layer->refuseSettings = refuse;
        QCOMPARE(comm->OpenComm(3, baud, 0, 0), result);
        // Comparing the whole list checks the order and also that no call follows a failure.
        QCOMPARE(layer->calls, calls);
        QCOMPARE(comm->PortOpen(), result == 0);
        QCOMPARE(timer.isActive(), result == 0);
        // After a refused setting the layer must not still hold the port, or it would stay taken
        // with PortOpen() false.
        QCOMPARE(layer->open.contains(3), result == 0);
    }

    void lineModes_data() {
        QTest::addColumn<int>("stop");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("mode");
        // The expected modes add up from parts: 3 for eight data bits, 4 for the second stop bit,
        // 8 for odd parity and 24 for even. 8E2 is therefore 3 + 4 + 24 = 31.
        QTest::newRow("8N1") << 0 << 0 << 3;
        QTest::newRow("8O1") << 0 << 1 << 11;
        QTest::newRow("8E1") << 0 << 2 << 27;
        QTest::newRow("8N2") << 1 << 0 << 7;
        QTest::newRow("8O2") << 1 << 1 << 15;
        QTest::newRow("8E2") << 1 << 2 << 31;
    }
    void lineModes() {
        QFETCH(int, stop);
        QFETCH(int, parity);
        QFETCH(int, mode);
        layer->openable = {1};
        QCOMPARE(comm->OpenComm(1, 115200, stop, parity), 0);
        // Entry 0 is the open, so the settings call is entry 1. Code 16 is the one for 115200.
        QCOMPARE(layer->calls.at(1), QString("ioctl 1 16 %1").arg(mode));
    }

    // A stop-bit or parity position the lists do not have is refused without touching the port,
    // rather than opening at whatever mode an earlier open left.
    void unknownChoicesAreRefused_data() {
        QTest::addColumn<int>("stop");
        QTest::addColumn<int>("parity");
        QTest::newRow("stop 7") << 7 << 0;
        QTest::newRow("stop -1") << -1 << 0;
        QTest::newRow("parity 3") << 0 << 3;
        QTest::newRow("parity -1") << 1 << -1;
        QTest::newRow("both unknown") << 2 << 5;
    }
    void unknownChoicesAreRefused() {
        QFETCH(int, stop);
        QFETCH(int, parity);
        layer->openable = {1};
        // This first open leaves 8E2 behind, so a later open that reused an old mode would succeed
        // and be noticed. The call list is then cleared so that only the refused attempt is
        // counted.
        QCOMPARE(comm->OpenComm(1, 9600, 1, 2), 0);
        comm->CloseComm();
        layer->calls.clear();
        QCOMPARE(comm->OpenComm(1, 9600, stop, parity), int(cComm::kOpenFailed));
        QVERIFY(layer->calls.isEmpty());
        QVERIFY(!comm->PortOpen());
    }

    void alreadyOpen() {
        layer->openable = {1, 2};
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        layer->calls.clear();
        // Result 2 means a port is already open. Port 2 could be opened here, so the refusal comes
        // from the object's own state, not from the layer.
        QCOMPARE(comm->OpenComm(2, 19200, 1, 2), 2);
        QVERIFY(layer->calls.isEmpty());
        QCOMPARE(comm->PortNumber(), 1);
        comm->SendData(Bytes{1});
        // The send still goes to port 1 with the time-out for 9600, so the refused call changed
        // neither.
        QCOMPARE(layer->calls.at(0), QString("settimeout 1 512"));
    }

    void portList() {
        layer->openable = {1, 3};
        std::vector<std::int32_t> list;
        QCOMPARE(comm->GetComPortList(list), 2);
        // The list has a fixed 100 entries: the port numbers found come first, the rest are 0, and
        // the return value is how many were found.
        QCOMPARE(list.size(), std::size_t(100));
        QCOMPARE(list[0], 1);
        QCOMPARE(list[1], 3);
        QCOMPARE(list[2], 0);
        // Listing must not leave a port open, or a later OpenComm on it could fail.
        QVERIFY(layer->open.empty());
        layer->openable.clear();
        QCOMPARE(comm->GetComPortList(list), 0);
    }

    void writeTimeouts_data() {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("configured");
        QTest::addColumn<int>("during");
        QTest::newRow("9600") << 9600 << 100 << 512;
        QTest::newRow("1000") << 1000 << 100 << 512;
        // The expected send time-outs fit 512000 / baud, rounded to nearest and never below 512:
        // 600 gives 853, 300 gives 1706.67 and so 1707, while 9600 would give 53 and is raised to
        // 512. Zero and negative speeds also get 512, so they must not reach the division.
        QTest::newRow("600") << 600 << 100 << 853;
        QTest::newRow("300") << 300 << 100 << 1707;
        QTest::newRow("50") << 50 << 100 << 10240;
        QTest::newRow("10") << 10 << 300 << 51200;
        QTest::newRow("speed 0") << 0 << 100 << 512;
        QTest::newRow("speed -1") << -1 << 100 << 512;
    }
    void writeTimeouts() {
        QFETCH(int, baud);
        QFETCH(int, configured);
        QFETCH(int, during);
        QCOMPARE(cComm::ConfiguredWriteTimeout(baud), configured);
        QCOMPARE(cComm::SendWriteTimeout(baud), during);
    }

    void sendRestoresTheTimeoutAndRaisesOnSend() {
        layer->openable = {2};
        layer->baud = 300;
        QCOMPARE(comm->OpenComm(2, 300, 0, 0), 0);
        // Planted after opening so that it differs from the configured 100: the send must put back
        // the value it found, not the usual one.
        layer->writeTimeout[2] = 777;
        QSignalSpy sent(comm.get(), &cComm::OnSend);
        const Bytes frame{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
        QCOMPARE(comm->SendData(frame), 8);
        QCOMPARE(layer->writeTimeoutAtWrite.back(), 1707);
        QCOMPARE(layer->writeTimeout[2], 777);
        QCOMPARE(layer->written.back(), frame);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).value<Bytes>(), frame);
        layer->writeResult = kSioWriteFailed;
        QCOMPARE(comm->SendData(frame), int(kSioWriteFailed));
    }

    // OnSend tells the listeners a frame is on the line: only a write of every byte raises it.
    void onSendOnlyForAWholeWrite_data() {
        QTest::addColumn<int>("writeResult"); // -100: every byte written
        QTest::addColumn<int>("raised");
        QTest::newRow("whole") << -100 << 1;
        QTest::newRow("part") << 5 << 0;
        QTest::newRow("nothing") << 0 << 0;
        QTest::newRow("write failed") << int(kSioWriteFailed) << 0;
        QTest::newRow("device lost") << int(kSioLost) << 0;
    }
    void onSendOnlyForAWholeWrite() {
        QFETCH(int, writeResult);
        QFETCH(int, raised);
        layer->openable = {1};
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        QSignalSpy sent(comm.get(), &cComm::OnSend);
        // The frame below is 8 bytes long, so a result of 5 is a partial write. The error codes
        // must not raise the signal either.
        layer->writeResult = writeResult;
        comm->SendData(Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A});
        QCOMPARE(sent.count(), raised);
    }

    void oneFrameOverSeveralTicks() {
        layer->openable = {1};
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        QSignalSpy frames(comm.get(), &cComm::OnComm);
        layer->incoming = {{0x01, 0x03}, {0x02, 0x00}, {}, {0xEB, 0xF8, 0x0B}};
        // Bytes at ticks 0, 50 and 150 (the empty tick at 100 is only 50 ms after bytes).
        for (int i = 0; i < 4; ++i) {
            tick();
        }
        QCOMPARE(frames.count(), 0);
        tick(); // 200: 50 ms after the last bytes
        tick(); // 250: 100 ms, not more
        QCOMPARE(frames.count(), 0);
        tick(); // 300: more than 100 ms
        QCOMPARE(frames.count(), 1);
        QCOMPARE(comm->DataLen(), 7);
        tick();
        tick();
        QCOMPARE(frames.count(), 1); // once per frame
        const Bytes data = comm->GetData();
        QCOMPARE(data, (Bytes{0x01, 0x03, 0x02, 0x00, 0xEB, 0xF8, 0x0B}));
        QCOMPARE(comm->DataLen(), 0);
    }

    void gapIsStrictlyMoreThan100ms() {
        layer->openable = {1};
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        QSignalSpy frames(comm.get(), &cComm::OnComm);
        layer->incoming = {{0x01}};
        // Byte read at 0, next polls at 100 and 101: the first is not past the limit, the second
        // is.
        tick(100);
        tick(1); // exactly 100 ms after
        QCOMPARE(frames.count(), 0);
        tick(); // 101 ms
        QCOMPARE(frames.count(), 1);
    }

    void clockWrapIsHarmless() {
        // The polls run at 0xFFFFFFC0, 0xFFFFFFF2, 0x24 and 0x56. Unsigned subtraction gives 0x56
        // - 0xFFFFFFC0 = 150, whereas comparing the raw values would put the later poll before the
        // bytes.
        now = 0xFFFFFFC0u; // 64 ms before the wrap
        layer->openable = {1};
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        QSignalSpy frames(comm.get(), &cComm::OnComm);
        layer->incoming = {{0x01, 0x02}};
        tick();
        tick();
        QCOMPARE(frames.count(), 0); // 50 ms, across the wrap
        tick();
        QCOMPARE(frames.count(), 0); // 100 ms
        tick();
        QCOMPARE(frames.count(), 1); // 150 ms
    }

    void getDataWithNothingWaiting() {
        QCOMPARE(comm->GetData(), Bytes{});
        layer->openable = {1};
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        layer->incoming = {{0x5A, 0x01}};
        tick();
        // Bytes can be taken before the end of the frame is signalled; GetData does not wait for
        // OnComm.
        QCOMPARE(comm->GetData(), (Bytes{0x5A, 0x01}));
        // An empty take brings nothing of the earlier frame back.
        QCOMPARE(comm->GetData(), Bytes{});
        QCOMPARE(comm->DataLen(), 0);
    }

    void closeKeepsWaitingBytes() {
        layer->openable = {1};
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        layer->incoming = {{0x01, 0x02, 0x03}};
        tick();
        comm->CloseComm();
        QVERIFY(!comm->PortOpen());
        QVERIFY(timer.isActive()); // closing does not stop the poll
        tick();
        QCOMPARE(comm->GetData(), (Bytes{0x01, 0x02, 0x03}));
    }

    void floodIsDroppedNotWrittenPastTheBuffer() {
        layer->openable = {1};
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        QSignalSpy frames(comm.get(), &cComm::OnComm);
        // 21 chunks of 1024 bytes: 21504 bytes, 1024 more than the buffer holds.
        for (int i = 0; i < 21; ++i) {
            layer->incoming.push_back(std::vector<std::uint8_t>(1024, std::uint8_t(i)));
        }
        for (int i = 0; i < 21; ++i) {
            // Steps of 10 ms keep the gaps under 100 ms, so the whole flood counts as one frame.
            tick(10);
        }
        QCOMPARE(comm->DataLen(), cComm::kRecvBufferSize);
        QCOMPARE(comm->DroppedBytes(), std::uint64_t(1024));
        // This poll is at 210, only 10 ms after the last chunk arrived; the next one, at 410, is
        // past the gap and raises the signal.
        tick(200);
        tick();
        QCOMPARE(frames.count(), 1);
        const Bytes data = comm->GetData();
        QCOMPARE(int(data.size()), cComm::kRecvBufferSize);
        QCOMPARE(int(data.back()), 19); // the 20th chunk is the last that fitted
        QVERIFY(!CheckCRC(data));
        // Room again once taken.
        layer->incoming = {{0x07}};
        tick();
        QCOMPARE(comm->DataLen(), 1);
    }

    void lostDeviceClosesAndTellsOnce() {
        layer->openable = {1};
        layer->lostMarker = true;
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
        QSignalSpy lost(comm.get(), &cComm::OnLost);
        // With lostMarker set, the 0xEE chunk plays the lost device. It must not show up as data,
        // and the two bytes read before it must survive the close.
        layer->incoming = {{0x01, 0x02}, {0xEE}};
        tick();
        tick();
        QCOMPARE(lost.count(), 1);
        QVERIFY(!comm->PortOpen());
        QVERIFY(!layer->open.contains(1));
        tick();
        tick();
        QCOMPARE(lost.count(), 1);
        QCOMPARE(comm->GetData(), (Bytes{0x01, 0x02}));
        // The same port opens again once the device is back.
        QCOMPARE(comm->OpenComm(1, 9600, 0, 0), 0);
    }

    void destructionClosesThePort() {
        layer->openable = {4};
        QCOMPARE(comm->OpenComm(4, 9600, 0, 0), 0);
        // The timer belongs to the fixture and outlives the port object, so the destructor has to
        // stop it as well as close the port.
        comm.reset();
        QVERIFY(layer->open.empty());
        QVERIFY(!timer.isActive());
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include after it
// is required because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCComm)
#include "test_ccomm.moc"
