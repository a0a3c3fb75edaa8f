// The port object on real pseudo-terminals: a libmodbus slave answers a request end to end, the
// line settings reach the far end's terminal, a write the far end does not take ends at its
// time-out, and a far end that goes away closes the port.
#include "ccomm.h"
#include "pty_master.h"
#include "pty_pair.h"
#include "qt_serial_layer.h"

#include <QSignalSpy>
#include <QTimer>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace tvk58;
using namespace tvk58::test;

class TestCCommPty : public QObject {
    Q_OBJECT

    std::uint32_t now = 0;

    // Polls until a frame is complete, moving the clock 50 ms a tick. Between ticks it waits for
    // bytes on the line (not for time), as the event loop would.
    static int pollUntilFrame(cComm& comm, QtSerialLayer& layer, std::uint32_t& now, int port) {
        QSignalSpy frames(&comm, &cComm::OnComm);
        for (int i = 0; i < 200 && frames.isEmpty(); ++i) {
            if (comm.DataLen() < 7) {
                layer.WaitReadable(port, 100);
            }
            comm.Poll();
            now += 50;
        }
        return int(frames.count());
    }

private slots:
    void readRequestAnsweredByLibmodbus() {
        PtyPair pair;
        QVERIFY(pair.start());
        ModbusSlave slave;
        QVERIFY(slave.start(pair.a(), 1, 9600));

        PortMap map;
        map.Set(5, pair.b().toStdString());
        auto layer = std::make_shared<QtSerialLayer>(map);
        cComm comm(layer, [this] { return now; });
        QTimer timer;
        comm.InitObject(&timer);
        QCOMPARE(comm.OpenComm(5, 9600, 0, 0), 0);
        QCOMPARE(comm.DevicePath(5), pair.b().toStdString());

        const Bytes request = *BuildRequestFrame("01 03 00 00 00 01");
        QCOMPARE(comm.SendData(request), 8);
        QCOMPARE(pollUntilFrame(comm, *layer, now, 5), 1);
        // Nothing more: one frame, one event.
        for (int i = 0; i < 5; ++i) {
            comm.Poll();
            now += 50;
        }
        const Bytes reply = comm.GetData();
        QCOMPARE(QByteArray::fromStdString(GetHEXString(reply)), QByteArray("01 03 02 00 EB F8 0B"));
        QVERIFY(CheckCRC(reply));

        // A register the slave does not have: libmodbus's exception reply comes through as bytes.
        QCOMPARE(comm.SendData(*BuildRequestFrame("01 03 01 00 00 01")), 8);
        QCOMPARE(pollUntilFrame(comm, *layer, now, 5), 1);
        const Bytes exception = comm.GetData();
        QCOMPARE(exception.size(), std::size_t(5));
        QCOMPARE(int(exception[1]), 0x83);
        QCOMPARE(int(exception[2]), 0x02);
        QVERIFY(CheckCRC(exception));
        comm.CloseComm();
    }

    void lineSettingsReachTheFarEnd_data() {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("stop");
        QTest::addColumn<int>("parity");
        QTest::addColumn<bool>("twoStop");
        QTest::addColumn<bool>("odd");
        QTest::newRow("9600 8N1") << 9600 << 0 << 0 << false << false;
        QTest::newRow("19200 8N2") << 19200 << 1 << 0 << true << false;
        QTest::newRow("38400 8O1") << 38400 << 0 << 1 << false << true;
        QTest::newRow("115200 8O2") << 115200 << 1 << 1 << true << true;
        // The pseudo-terminal refuses even parity; the layer counts that as applied there.
        QTest::newRow("4800 8E1") << 4800 << 0 << 2 << false << false;
    }
    void lineSettingsReachTheFarEnd() {
        QFETCH(int, baud);
        QFETCH(int, stop);
        QFETCH(int, parity);
        QFETCH(bool, twoStop);
        QFETCH(bool, odd);
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
        PortMap map;
        map.Set(2, ::ptsname(master));
        auto layer = std::make_shared<QtSerialLayer>(map);
        cComm comm(layer, [this] { return now; });
        QCOMPARE(comm.OpenComm(2, baud, stop, parity), 0);
        const auto seen = FarEndSettings(master);
        QVERIFY(seen);
        QCOMPARE(int(seen->speed), baud);
        QCOMPARE(bool(seen->two_stop_bits), twoStop);
        QCOMPARE(bool(seen->parity_odd), odd);
        QCOMPARE(seen->data_bits, 8);
        comm.CloseComm();
        ::close(master);
    }

    void farEndGoneClosesThePortOnce() {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
        PortMap map;
        map.Set(1, ::ptsname(master));
        auto layer = std::make_shared<QtSerialLayer>(map);
        cComm comm(layer, [this] { return now; });
        QTimer timer;
        comm.InitObject(&timer);
        QCOMPARE(comm.OpenComm(1, 9600, 0, 0), 0);
        QVERIFY(::write(master, "\x01\x02", 2) == 2);
        QVERIFY(layer->WaitReadable(1, 2000));
        comm.Poll();
        QCOMPARE(comm.DataLen(), 2);
        QSignalSpy lost(&comm, &cComm::OnLost);
        ::close(master);
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            comm.Poll();
        }
        QCOMPARE(lost.count(), 1);
        QVERIFY(!comm.PortOpen());
        QCOMPARE(comm.GetData(), (Bytes{0x01, 0x02}));
        QCOMPARE(comm.SendData(Bytes{0x01}), int(kSioNotOpen));
    }

    // A far end that takes nothing: the write gives up once the time-out set for it has passed,
    // with what left and without the rest, instead of blocking the thread.
    void aWriteNobodyTakesEndsAtItsTimeOut() {
        PtyMaster far;
        QVERIFY(far.ok());
        PortMap map;
        map.Set(1, far.path().toStdString());
        QtSerialLayer layer(map);
        QCOMPARE(layer.sio_open(1), kSioOk);
        QCOMPARE(layer.sio_SetWriteTimeouts(1, 20), kSioOk);
        int timeout = 0;
        QCOMPARE(layer.sio_GetWriteTimeouts(1, timeout), kSioOk);
        QCOMPARE(timeout, 20);
        // Far more than a pseudo-terminal holds for a reader that never comes.
        const std::vector<std::uint8_t> bytes(4 << 20, 0x55);
        const int written = layer.sio_write(1, bytes.data(), int(bytes.size()));
        QVERIFY2(written == kSioWriteFailed || (written > 0 && written < int(bytes.size())),
                 qPrintable(QString::number(written)));
        layer.sio_close(1);
    }

    void missingDeviceDoesNotOpen() {
        PortMap map;
        map.Set(1, "/nonexistent/tty");
        auto layer = std::make_shared<QtSerialLayer>(map);
        cComm comm(layer, [this] { return now; });
        QCOMPARE(comm.OpenComm(1, 9600, 0, 0), 1);
        QCOMPARE(comm.OpenComm(7, 9600, 0, 0), 1); // no device mapped at all
        std::vector<std::int32_t> list;
        QCOMPARE(comm.GetComPortList(list), 0);
    }
};

QTEST_GUILESS_MAIN(TestCCommPty)
#include "test_ccomm_pty.moc"
