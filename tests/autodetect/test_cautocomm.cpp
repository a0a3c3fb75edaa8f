// The scanner's state machine in virtual time, on a serial layer whose ports open or not as the
// test says: which tries run and when, what ends a port's run, which reply is credited to which
// try, and that a scanner released in the middle of a try is left alone.
#include "cautocomm.h"
#include "fake_layer.h"
#include "scan_clock.h"

#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace tvk58;
using namespace tvk58::test;

namespace {

// The probe's reply: station 0, function 03, ten bytes of five registers, CRC.
Bytes probeReply() { return AppendCRC({0x00, 0x03, 0x0A, 0x00, 0xEB, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x10}); }

} // namespace

// A scanner on a fake layer, with an owner that handles the borrowed timer before the scanner, as
// the window does, and a log of the scanner's events stamped with virtual time.
struct Rig {
    std::shared_ptr<FakeLayer> fake = std::make_shared<FakeLayer>();
    ScanClock clock;
    QTimer timer1;
    QTimer poll;
    cComm comm{fake, clock.ticks()};
    cAutoComm* scanner = new cAutoComm;
    QStringList log;
    int finds = 0;
    bool keepGoing = false;

    // The module: on this port and speed it answers each probe after latencyMs.
    int modulePort = 0;
    std::int32_t moduleBaud = 0;
    int latencyMs = 20;
    Bytes reply = probeReply(); // what comes back on the module's port and speed

    Rig() {
        timer1.setInterval(300);
        comm.InitObject(&poll);
        QObject::connect(&timer1, &QTimer::timeout, &timer1, [this] { timer1.stop(); }, Qt::DirectConnection);
        scanner->InitComm(&comm, &timer1, *BuildRequestFrame("00 03 00 00 00 05"));
        scanner->SetEventPump([] {});
        clock.attach(&timer1, &poll, &comm, [this] { return scanner ? scanner->DetectState() : -1; });
        QObject::connect(scanner, &cAutoComm::StartDetect, [this](std::int32_t p, std::int32_t b) {
            log << QString("@%1 start %2 %3").arg(clock.now).arg(p).arg(b);
        });
        QObject::connect(scanner, &cAutoComm::EndDetect, [this](std::int32_t p, std::int32_t b, bool ok) {
            log << QString("@%1 end %2 %3 %4").arg(clock.now).arg(p).arg(b).arg(ok ? "ok" : "timeout");
        });
        QObject::connect(scanner, &cAutoComm::RecvData, [this](Bytes& data, bool& isContinue) {
            log << QString("@%1 recv %2").arg(clock.now).arg(QString::fromStdString(GetHEXString(data)));
            ++finds;
            isContinue = keepGoing;
        });
        QObject::connect(scanner, &cAutoComm::AllOK, [this] { log << QString("@%1 all").arg(clock.now); });
        QObject::connect(&comm, &cComm::OnSend, [this](const Bytes&) {
            if (scanner && scanner->ComPort() == modulePort && scanner->Baudrate() == moduleBaud) {
                clock.at(clock.now + ProbeReplyTiming::landsAfter(moduleBaud, latencyMs),
                         [this] { fake->incoming.push_back(reply); });
            }
        });
    }
    ~Rig() { delete scanner; }

    bool scan() {
        scanner->StartAutoDetect();
        clock.timer1Started();
        return clock.run();
    }
    // The log without its time stamps.
    QStringList entries() const {
        QStringList plain;
        for (const QString& e : log) {
            plain << e.section(' ', 1);
        }
        return plain;
    }
    static QStringList timedOutTries(int port, const std::vector<std::int32_t>& speeds) {
        QStringList l;
        for (std::int32_t b : speeds) {
            l << QString("start %1 %2").arg(port).arg(b) << QString("end %1 %2 timeout").arg(port).arg(b);
        }
        return l;
    }
};

class TestCAutoComm : public QObject {
    Q_OBJECT

private slots:
    void baseTimeouts_data() {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("ms");
        QTest::newRow("300") << 300 << 1200;
        QTest::newRow("600") << 600 << 600;
        QTest::newRow("1200") << 1200 << 300;
        QTest::newRow("2400") << 2400 << 150;
        QTest::newRow("4800") << 4800 << 100;
        QTest::newRow("115200") << 115200 << 100;
    }
    void baseTimeouts() {
        QFETCH(int, baud);
        QFETCH(int, ms);
        QCOMPARE(cAutoComm::BaseTimeoutMs(8, baud), ms);
        QVERIFY(cAutoComm::TryTimeoutMs(8, baud, 100, cComm::kPollPeriodMs) >= ms);
    }

    void speedListAndProbe() {
        cAutoComm scanner;
        const std::vector<std::int32_t> speeds{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200};
        QCOMPARE(scanner.BaudList(), speeds);
        QCOMPARE(scanner.Baudrate(), 0);
        QCOMPARE(QByteArray::fromStdString(GetHEXString(*BuildRequestFrame("00 03 00 00 00 05"))),
                 QByteArray("00 03 00 00 00 05 84 18"));
    }

    // With no port among COM1-16 every port fails at its first speed, 10 ms apart; ports above 16
    // are never opened even though they exist.
    void noPortAmongTheFirstSixteen() {
        Rig rig;
        rig.fake->openable = {17, 20};
        QVERIFY(rig.scan());
        QStringList expected;
        for (int p = 1; p <= 16; ++p) {
            const int t = 300 + (p - 1) * 10;
            expected << QString("@%1 start %2 300").arg(t).arg(p) << QString("@%1 end %2 300 timeout").arg(t).arg(p);
        }
        expected << "@460 all";
        QCOMPARE(rig.log, expected);
        QVERIFY(!rig.fake->calls.contains("open 17"));
        QVERIFY(!rig.fake->calls.contains("open 20"));
        QVERIFY(!rig.timer1.isActive());
        QVERIFY(!rig.comm.PortOpen());
        QCOMPARE(rig.scanner->ComPort(), 17);
    }

    // 56000 is refused by the port object without opening: that try ends at once and 57600 is
    // tried next on the same port, 10 ms later; a port that opens at every other speed waits each
    // try's time-out.
    void refusedSpeedEndsOnlyThatTry() {
        Rig rig;
        rig.fake->openable = {2};
        QVERIFY(rig.scan());
        const QStringList e = rig.entries();
        const QStringList port2 = Rig::timedOutTries(2, rig.scanner->BaudList());
        QCOMPARE(e.mid(2, port2.size()), port2);
        QCOMPARE(e.mid(2 + port2.size(), 2), (QStringList{"start 3 300", "end 3 300 timeout"}));
        QCOMPARE(e.last(), QString("all"));
        const int refused = int(rig.log.indexOf(QRegularExpression("^@\\d+ start 2 56000$")));
        const auto at = [&](int i) { return rig.log[i].section(' ', 0, 0).mid(1).toInt(); };
        QCOMPARE(at(refused + 1), at(refused));
        QCOMPARE(at(refused + 2), at(refused) + 10);
        // Every try that opened waited its whole time-out, then the next began 10 ms later.
        for (int i = 2; i + 2 < refused; i += 2) {
            const std::int32_t b = rig.log[i].section(' ', 3).toInt();
            QCOMPARE(at(i + 1) - at(i), cAutoComm::TryTimeoutMs(8, b, 100, cComm::kPollPeriodMs));
            QCOMPARE(at(i + 2), at(i + 1) + 10);
        }
    }

    // A probe the port did not write whole can have no reply: its try ends at once as not found,
    // even with the module on that port and speed, and the next speed is tried 10 ms later.
    void unwrittenProbeEndsItsTryAtOnce_data() {
        QTest::addColumn<int>("writeResult");
        QTest::newRow("write failed") << int(kSioWriteFailed);
        QTest::newRow("part written") << 3;
        QTest::newRow("device lost") << int(kSioLost);
    }
    void unwrittenProbeEndsItsTryAtOnce() {
        QFETCH(int, writeResult);
        Rig rig;
        rig.fake->openable = {2};
        rig.fake->writeResult = writeResult;
        rig.modulePort = 2;
        rig.moduleBaud = 300;
        QVERIFY(rig.scan());
        QCOMPARE(rig.finds, 0);
        const QStringList port2 = Rig::timedOutTries(2, rig.scanner->BaudList());
        QCOMPARE(rig.entries().mid(2, port2.size()), port2);
        const auto at = [&](int i) { return rig.log[i].section(' ', 0, 0).mid(1).toInt(); };
        for (int i = 2; i < 2 + port2.size(); i += 2) {
            QCOMPARE(at(i + 1), at(i));
            QCOMPARE(at(i + 2), at(i + 1) + 10);
        }
    }

    // A module at any speed of the list is found at that speed and no other, when it answers
    // within the latency a try allows, and its reply's last byte lands just after a poll.
    void foundAtItsSpeed_data() {
        QTest::addColumn<std::int32_t>("baud");
        QTest::addColumn<int>("latency");
        for (std::int32_t b : {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}) {
            QTest::addRow("%d, latency 20", b) << b << 20;
            QTest::addRow("%d, latency 150", b) << b << 150;
            QTest::addRow("%d, latency %d", b, cAutoComm::kModuleLatencyMs) << b << cAutoComm::kModuleLatencyMs;
        }
    }
    void foundAtItsSpeed() {
        QFETCH(std::int32_t, baud);
        QFETCH(int, latency);
        Rig rig;
        rig.fake->openable = {3, 5};
        rig.modulePort = 3;
        rig.moduleBaud = baud;
        rig.latencyMs = latency;
        QVERIFY(rig.scan());
        std::vector<std::int32_t> before;
        for (std::int32_t b : rig.scanner->BaudList()) {
            if (b == baud) {
                break;
            }
            before.push_back(b);
        }
        QStringList expected{"start 1 300", "end 1 300 timeout", "start 2 300", "end 2 300 timeout"};
        expected << Rig::timedOutTries(3, before);
        expected << QString("start 3 %1").arg(baud)
                 << "recv " + QString::fromStdString(GetHEXString(probeReply()))
                 << QString("end 3 %1 ok").arg(baud) << "all";
        QCOMPARE(rig.entries(), expected);
        QCOMPARE(rig.scanner->ComPort(), 3);
        QCOMPARE(rig.scanner->Baudrate(), baud);
        QVERIFY(!rig.comm.PortOpen());
        QVERIFY(!rig.timer1.isActive());
        QVERIFY(!rig.fake->calls.contains("open 5"));
    }

    // Only a frame that answers the probe is a find; one found behind the adapter's echo or
    // noise is credited as the frame alone. Noise, the echo alone or the module's automatic
    // frame are a time-out, and the search goes on to the end.
    void onlyAnAnswerIsAFind_data() {
        QTest::addColumn<Bytes>("reply");
        QTest::addColumn<bool>("found");
        const Bytes probe = *BuildRequestFrame("00 03 00 00 00 05");
        const auto join = [](Bytes a, const Bytes& b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        };
        QTest::newRow("noise") << Bytes{0x13, 0x37, 0xFF, 0x00, 0x55, 0xAA, 0x01, 0x03, 0x0A, 0x42} << false;
        QTest::newRow("the echo alone") << probe << false;
        QTest::newRow("an automatic frame") << AppendCRC({0x01, 0x03, 0x02, 0x00, 0xEB}) << false;
        QTest::newRow("the answer behind the echo") << join(probe, probeReply()) << true;
        QTest::newRow("the answer behind noise") << join({0x13, 0x37}, probeReply()) << true;
    }
    void onlyAnAnswerIsAFind() {
        QFETCH(Bytes, reply);
        QFETCH(bool, found);
        Rig rig;
        rig.fake->openable = {2};
        rig.modulePort = 2;
        rig.moduleBaud = 600;
        rig.reply = reply;
        QVERIFY(rig.scan());
        QCOMPARE(rig.finds, found ? 1 : 0);
        QCOMPARE(rig.entries().contains("end 2 600 ok"), found);
        if (found) {
            QVERIFY(rig.entries().contains("recv " + QString::fromStdString(GetHEXString(probeReply()))));
        } else {
            QVERIFY(rig.entries().contains("end 2 600 timeout"));
            QVERIFY(rig.entries().contains("end 2 115200 timeout")); // the search went on
        }
    }

    // A listener that sets isContinue has the search go on: with the next speed of the same port,
    // or after the last speed with the next port.
    void continueGoesOn_data() {
        QTest::addColumn<std::int32_t>("baud");
        QTest::addColumn<QString>("next");
        QTest::newRow("9600") << 9600 << "start 2 19200";
        QTest::newRow("115200, last speed") << 115200 << "start 3 300";
    }
    void continueGoesOn() {
        QFETCH(std::int32_t, baud);
        QFETCH(QString, next);
        Rig rig;
        rig.fake->openable = {2};
        rig.modulePort = 2;
        rig.moduleBaud = baud;
        rig.keepGoing = true;
        QVERIFY(rig.scan());
        const QStringList e = rig.entries();
        const int ok = int(e.indexOf(QString("end 2 %1 ok").arg(baud)));
        QVERIFY(ok > 0);
        QCOMPARE(e[ok + 1], next);
        QCOMPARE(rig.finds, 1);
        QCOMPARE(e.mid(e.size() - 3), (QStringList{"start 16 300", "end 16 300 timeout", "all"}));
    }

    // A reply that lands after its try has timed out waits on the line; the next try takes and
    // drops it before writing its probe, so it is credited to no other speed or port.
    void lateReplyIsNotCredited_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<std::int32_t>("baud");
        QTest::newRow("next speed") << 2 << 9600;
        QTest::newRow("next port") << 2 << 115200;
    }
    void lateReplyIsNotCredited() {
        QFETCH(int, port);
        QFETCH(std::int32_t, baud);
        Rig rig;
        rig.fake->openable = {2, 3};
        rig.modulePort = port;
        rig.moduleBaud = baud;
        // Lands 5 ms after the time-out, while the next try is due.
        rig.latencyMs = cAutoComm::TryTimeoutMs(8, baud, 100, cComm::kPollPeriodMs) + 5 -
                        int(ProbeReplyTiming::landsAfter(baud, 0));
        QVERIFY(rig.scan());
        QCOMPARE(rig.finds, 0);
        QVERIFY(rig.entries().contains(QString("end %1 %2 timeout").arg(port).arg(baud)));
        QCOMPARE(rig.entries().last(), QString("all"));
    }

    // The first part of a reply is read just before the time-out, the rest never comes. The next
    // try drops the part; the frame-complete event that follows finds nothing, and must not turn
    // the byte the port object hands out for an empty buffer into a find.
    void droppedPartIsNoReply() {
        Rig rig;
        rig.fake->openable = {2};
        const std::int32_t baud = 9600;
        QObject::connect(&rig.comm, &cComm::OnSend, [&] {
            if (rig.scanner->ComPort() == 2 && rig.scanner->Baudrate() == baud) {
                const int timeout = cAutoComm::TryTimeoutMs(8, baud, 100, cComm::kPollPeriodMs);
                rig.clock.at(rig.clock.now + std::uint32_t(timeout - 45),
                             [&] { rig.fake->incoming.push_back({0x00, 0x03, 0x0A, 0x00}); });
            }
        });
        QVERIFY(rig.scan());
        QCOMPARE(rig.finds, 0);
        const QStringList e = rig.entries();
        QVERIFY(e.contains("end 2 9600 timeout"));
        QVERIFY(e.contains("end 2 19200 timeout"));
        QCOMPARE(e.last(), QString("all"));
    }

    // The window may close while a try lets events run, releasing the scanner: the try stops
    // there, touching nothing, and the borrowed timer stays off.
    void releasedWhileEventsRun_data() {
        QTest::addColumn<int>("pumpCall");
        QTest::newRow("after closing") << 1;
        QTest::newRow("after writing the probe") << 2;
    }
    void releasedWhileEventsRun() {
        QFETCH(int, pumpCall);
        Rig rig;
        rig.fake->openable = {1};
        int calls = 0;
        rig.scanner->SetEventPump([&] {
            if (++calls == pumpCall) {
                delete rig.scanner;
                rig.scanner = nullptr;
            }
        });
        rig.scanner->StartAutoDetect();
        rig.clock.timer1Started();
        QVERIFY(rig.clock.run());
        QVERIFY(rig.scanner == nullptr);
        QCOMPARE(rig.entries(), QStringList{"start 1 300"});
        QVERIFY(!rig.timer1.isActive());
    }
};

QTEST_GUILESS_MAIN(TestCAutoComm)
#include "test_cautocomm.moc"
