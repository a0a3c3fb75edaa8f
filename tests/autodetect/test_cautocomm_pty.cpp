// The scanner on a real pseudo-terminal, in virtual time: the far end, held by the test, sees
// each try's probe at that try's speed and answers only at its own, as a module would, a byte a
// character time or in one write. An answer that begins in its try's window is credited to it;
// one that begins after it is heard in the quiet wait and dropped, credited to no later try.
#include "cautocomm.h"
#include "pty_master.h"
#include "qt_serial_layer.h"
#include "scan_clock.h"

#include <QTest>
#include <QTimer>

using namespace tvk58;
using namespace tvk58::test;

class TestCAutoCommPty : public QObject {
    Q_OBJECT

private slots:
    void replyOnTheLine_data() {
        QTest::addColumn<bool>("inTime");
        QTest::addColumn<bool>("paced");
        QTest::newRow("in time, paced") << true << true;
        QTest::newRow("in time, one write") << true << false;
        QTest::newRow("after the window, paced") << false << true;
    }
    void replyOnTheLine() {
        QFETCH(bool, inTime);
        QFETCH(bool, paced);
        constexpr std::int32_t kModuleBaud = 9600;
        constexpr int kPort = 2;
        PtyMaster far;
        QVERIFY(far.ok());
        PortMap map;
        map.Set(kPort, far.path().toStdString());
        auto layer = std::make_shared<QtSerialLayer>(map);
        ScanClock clock;
        cComm comm(layer, clock.ticks());
        QTimer poll;
        QTimer timer1;
        comm.InitObject(&poll);
        QObject::connect(&timer1, &QTimer::timeout, &timer1, [&] { timer1.stop(); }, Qt::DirectConnection);
        cAutoComm scanner;
        scanner.InitComm(&comm, &timer1, *BuildRequestFrame("00 03 00 00 00 05"));
        scanner.SetEventPump([] {});
        clock.attach(&timer1, &poll, &comm, [&] { return scanner.DetectState(); });

        const Bytes reply = AppendCRC({0x00, 0x03, 0x0A, 0x00, 0xEB, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x10});
        QStringList heard; // what the far end saw: the speed its terminal was set to, and the bytes
        const auto send = [&](std::uint32_t at, Bytes bytes) {
            clock.at(at, [&, bytes = std::move(bytes)] {
                QVERIFY(far.write(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))));
                QVERIFY(layer->WaitReadable(kPort, 2000));
            });
        };
        QObject::connect(&comm, &cComm::OnSend, [&](const Bytes&) {
            const auto settings = FarEndSettings(far.fd());
            QVERIFY(settings);
            const tvk58_pty_settings line = *settings;
            const QByteArray probe = far.read();
            heard << QString("%1 %2%3 %4")
                         .arg(line.speed)
                         .arg(line.data_bits)
                         .arg(line.two_stop_bits ? "N2" : "N1")
                         .arg(QString::fromLatin1(probe.toHex(' ').toUpper()));
            if (int(line.speed) != kModuleBaud) {
                return;
            }
            // Late: the first byte a few ms after the window's end.
            const int latency = inTime ? 20 : ProbeReplyTiming::latestLatency(kModuleBaud) + 6;
            if (paced) {
                for (std::size_t i = 0; i < reply.size(); ++i) {
                    send(clock.now + ProbeReplyTiming::byteLands(kModuleBaud, latency, i), {reply[i]});
                }
            } else {
                send(clock.now + ProbeReplyTiming::byteLands(kModuleBaud, latency, reply.size() - 1), reply);
            }
        });
        QList<QPair<std::int32_t, bool>> ends;
        QObject::connect(&scanner, &cAutoComm::EndDetect, [&](std::int32_t p, std::int32_t b, bool ok) {
            if (p == kPort) {
                ends << qMakePair(b, ok);
            }
        });
        Bytes found;
        QObject::connect(&scanner, &cAutoComm::RecvData, [&](Bytes& data, bool&) { found = data; });

        scanner.StartAutoDetect();
        clock.timer1Started();
        QVERIFY(clock.run());

        QStringList expectedHeard;
        QList<QPair<std::int32_t, bool>> expectedEnds;
        for (std::int32_t b : scanner.BaudList()) {
            if (b > kModuleBaud && inTime) {
                break;
            }
            expectedEnds << qMakePair(b, inTime && b == kModuleBaud);
            if (b != 56000) { // refused by the port object: nothing reaches the line
                expectedHeard << QString("%1 8N1 00 03 00 00 00 05 84 18").arg(b);
            }
        }
        QCOMPARE(heard, expectedHeard);
        QCOMPARE(ends, expectedEnds);
        QCOMPARE(found, inTime ? reply : Bytes{});
        QVERIFY(!comm.PortOpen());
    }
};

QTEST_GUILESS_MAIN(TestCAutoCommPty)
#include "test_cautocomm_pty.moc"
