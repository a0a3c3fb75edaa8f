// The scanner's state machine in virtual time, on a serial layer whose ports open or not as the
// test says: which tries run and when, what ends a port's run, which reply is credited to which
// try, and that a scanner released in the middle of a try is left alone. The module answers on the
// simulator's paced line (a byte a character time) unless a case says in one write.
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
    QList<int> ticksAt; // the borrowed timer's ticks so far, at each entry of the log
    int finds = 0;
    bool keepGoing = false;

    // The module: on this port and speed it answers each probe after latencyMs.
    int modulePort = 0;
    std::int32_t moduleBaud = 0;
    int latencyMs = 20;
    bool paced = true; // a byte a character time; false: the whole answer in one write, latencyMs after the probe
    bool echo = false;          // an adapter on the module's port hands each probe back as it goes out
    Bytes reply = probeReply(); // what comes back on the module's port and speed

    void note(const QString& entry) {
        log << QString("@%1 %2").arg(clock.now).arg(entry);
        ticksAt << clock.timer1Ticks;
    }
    void lands(std::uint32_t at, Bytes bytes) {
        clock.at(at, [this, bytes = std::move(bytes)] { fake->incoming.push_back(bytes); });
    }

    Rig() {
        timer1.setInterval(300);
        comm.InitObject(&poll);
        QObject::connect(&timer1, &QTimer::timeout, &timer1, [this] { timer1.stop(); }, Qt::DirectConnection);
        scanner->InitComm(&comm, &timer1, *BuildRequestFrame("00 03 00 00 00 05"));
        scanner->SetEventPump([] {});
        clock.attach(&timer1, &poll, &comm, [this] { return scanner ? scanner->DetectState() : -1; });
        QObject::connect(scanner, &cAutoComm::StartDetect,
                         [this](std::int32_t p, std::int32_t b) { note(QString("start %1 %2").arg(p).arg(b)); });
        QObject::connect(scanner, &cAutoComm::EndDetect, [this](std::int32_t p, std::int32_t b, bool ok) {
            note(QString("end %1 %2 %3").arg(p).arg(b).arg(ok ? "ok" : "timeout"));
        });
        QObject::connect(scanner, &cAutoComm::RecvData, [this](Bytes& data, bool& isContinue) {
            note("recv " + QString::fromStdString(GetHEXString(data)));
            ++finds;
            isContinue = keepGoing;
        });
        QObject::connect(scanner, &cAutoComm::AllOK, [this] { note("all"); });
        QObject::connect(&comm, &cComm::OnSend, [this](const Bytes& probe) {
            if (!scanner || scanner->ComPort() != modulePort) {
                return;
            }
            const std::int32_t baud = scanner->Baudrate();
            if (echo) {
                for (std::size_t i = 0; i < probe.size(); ++i) {
                    lands(clock.now + std::uint32_t(LineTime::Of(baud).Ms(i + 1)), {probe[i]});
                }
            }
            if (baud != moduleBaud) {
                return;
            }
            if (paced) {
                for (std::size_t i = 0; i < reply.size(); ++i) {
                    lands(clock.now + ProbeReplyTiming::byteLands(baud, latencyMs, i), {reply[i]});
                }
            } else {
                // As the simulator without --line-time: the pseudo-terminal hands it over at once.
                lands(clock.now + std::uint32_t(latencyMs), reply);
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
    int at(int i) const { return log[i].section(' ', 0, 0).mid(1).toInt(); }
    int indexOf(const QString& entry) const { return int(entries().indexOf(entry)); }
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
    }

    // A try's window: the probe's nine characters (the probe and the answer's first), the
    // 3.5-character silence and the latency allowance, where that ends before the waits table's.
    void tryWindows_data() {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("early");
        QTest::addColumn<int>("window");
        const int a = cAutoComm::kLatencyAllowanceMs;
        QTest::newRow("300") << 300 << 300 + 117 + a << 300 + 117 + a;
        QTest::newRow("600") << 600 << 150 + 59 + a << 150 + 59 + a;
        QTest::newRow("1200") << 1200 << 75 + 30 + a << 75 + 30 + a;
        QTest::newRow("2400") << 2400 << 38 + 15 + a << 150;
        QTest::newRow("4800") << 4800 << 19 + 8 + a << 100;
        QTest::newRow("9600") << 9600 << 10 + 4 + a << 100;
        QTest::newRow("115200") << 115200 << 1 + 2 + a << 100;
    }
    void tryWindows() {
        QFETCH(int, baud);
        QFETCH(int, early);
        QFETCH(int, window);
        QCOMPARE(cAutoComm::EarlyEndMs(8, baud), early);
        QCOMPARE(cAutoComm::TryWindowMs(8, baud), window);
        QVERIFY(window <= cAutoComm::BaseTimeoutMs(8, baud));
        // The simulator's default latency fits with room to spare at every speed.
        QVERIFY(ProbeReplyTiming::latestLatency(baud) >= 20 + 50);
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
        QCOMPARE(rig.at(refused + 1), rig.at(refused));
        QCOMPARE(rig.at(refused + 2), rig.at(refused) + 10);
        // Every try that opened and heard nothing ended at its window, stayed open for the quiet
        // wait (as long again, nothing coming), and the next began 10 ms later.
        for (int i = 2; i + 2 < refused; i += 2) {
            const std::int32_t b = rig.log[i].section(' ', 3).toInt();
            QCOMPARE(rig.at(i + 1) - rig.at(i), cAutoComm::TryWindowMs(8, b));
            QCOMPARE(rig.at(i + 2), rig.at(i + 1) + cAutoComm::TryWindowMs(8, b) + 10);
        }
    }

    // A try that has heard no first byte ends early: at 300 bit/s after 517 ms, not the table's
    // 1200, by the borrowed timer's ticks on the injected clock: one to start the try, one at its
    // window's end, one at the quiet wait's end, then the next try's.
    void earlyEndWhenNothingCame() {
        Rig rig;
        rig.fake->openable = {2};
        QVERIFY(rig.scan());
        const int start = rig.indexOf("start 2 300");
        QCOMPARE(rig.entries()[start + 1], QString("end 2 300 timeout"));
        QCOMPARE(rig.entries()[start + 2], QString("start 2 600"));
        QCOMPARE(rig.at(start), 310);
        QCOMPARE(rig.at(start + 1), 310 + 517);
        QVERIFY(rig.at(start + 1) - rig.at(start) < cAutoComm::BaseTimeoutMs(8, 300));
        QCOMPARE(rig.at(start + 2), 310 + 517 + 517 + 10);
        QCOMPARE(rig.ticksAt[start], 2);
        QCOMPARE(rig.ticksAt[start + 1], 3);
        QCOMPARE(rig.ticksAt[start + 2], 5);
        // The whole scan: COM1 one tick, COM2 three for each speed that opened and one for 56000,
        // COM3 to COM16 one each, and the tick that ends the search.
        QCOMPARE(rig.clock.timer1Ticks, 1 + (10 * 3 + 1) + 14 + 1);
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

    // A module at any speed of the list is found at that speed and no other: on the paced line
    // and in one write, with the simulator's latency and with the latest whose first byte still
    // comes inside the try's window (the answer then finishes in the exchange's grace).
    void foundAtItsSpeed_data() {
        QTest::addColumn<std::int32_t>("baud");
        QTest::addColumn<int>("latency");
        QTest::addColumn<bool>("paced");
        for (std::int32_t b : {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}) {
            const int latest = ProbeReplyTiming::latestLatency(b);
            QTest::addRow("%d, latency 20, paced", b) << b << 20 << true;
            QTest::addRow("%d, latency %d, paced", b, latest) << b << latest << true;
            QTest::addRow("%d, latency 20, one write", b) << b << 20 << false;
            QTest::addRow("%d, latency %d, one write", b, cAutoComm::TryWindowMs(8, b) - 1) << b
                << cAutoComm::TryWindowMs(8, b) - 1 << false;
        }
    }
    void foundAtItsSpeed() {
        QFETCH(std::int32_t, baud);
        QFETCH(int, latency);
        QFETCH(bool, paced);
        Rig rig;
        rig.fake->openable = {3, 5};
        rig.modulePort = 3;
        rig.moduleBaud = baud;
        rig.latencyMs = latency;
        rig.paced = paced;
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
        // Told as soon as its last byte is in.
        const int found = rig.indexOf(QString("start 3 %1").arg(baud));
        QCOMPARE(rig.at(found + 1) - rig.at(found), paced ? int(ProbeReplyTiming::byteLands(baud, latency, 14)) : latency);
        QCOMPARE(rig.scanner->ComPort(), 3);
        QCOMPARE(rig.scanner->Baudrate(), baud);
        QVERIFY(!rig.comm.PortOpen());
        QVERIFY(!rig.timer1.isActive());
        QVERIFY(!rig.fake->calls.contains("open 5"));
    }

    // An adapter that hands the probe back: its copy is stripped, never a find, and does not hold
    // a try open; the module behind it is found, its answer alone credited.
    void echoIsNeverAFind_data() {
        QTest::addColumn<std::int32_t>("moduleBaud");
        QTest::addColumn<bool>("paced");
        QTest::newRow("module at 9600, paced") << 9600 << true;
        QTest::newRow("module at 9600, one write") << 9600 << false;
        QTest::newRow("module at 300, paced") << 300 << true;
        QTest::newRow("no module") << 0 << true;
    }
    void echoIsNeverAFind() {
        QFETCH(std::int32_t, moduleBaud);
        QFETCH(bool, paced);
        Rig rig;
        rig.fake->openable = {2};
        rig.modulePort = 2;
        rig.moduleBaud = moduleBaud;
        rig.paced = paced;
        rig.echo = true;
        QVERIFY(rig.scan());
        const QStringList e = rig.entries();
        QCOMPARE(rig.finds, moduleBaud ? 1 : 0);
        if (moduleBaud) {
            QCOMPARE(e.filter("recv "), QStringList{"recv " + QString::fromStdString(GetHEXString(probeReply()))});
            QVERIFY(e.contains(QString("end 2 %1 ok").arg(moduleBaud)));
        }
        for (int i = 0; i + 1 < e.size(); ++i) {
            if (e[i].startsWith("start 2 ") && e[i + 1].endsWith("timeout") && !e[i].endsWith(" 56000")) {
                const std::int32_t b = e[i].section(' ', 2).toInt();
                QCOMPARE(rig.at(i + 1) - rig.at(i), cAutoComm::TryWindowMs(8, b));
            }
        }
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
        QTest::newRow("an exception") << AppendCRC({0x00, 0x83, 0x02}) << true;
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
            const Bytes frame = reply.size() == 5 ? reply : probeReply();
            QVERIFY(rig.entries().contains("recv " + QString::fromStdString(GetHEXString(frame))));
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

    // An answer whose first byte comes after its try's window falls in the quiet wait: heard and
    // dropped, the port held open until the line has been quiet for a window, so that it is
    // credited to no other speed or port, even at the wait's last moment.
    void lateReplyIsNotCredited_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<std::int32_t>("baud");
        QTest::addColumn<int>("lateMs"); // the first byte after the window's end
        QTest::addColumn<bool>("paced");
        QTest::newRow("next speed") << 2 << 9600 << 5 << true;
        QTest::newRow("next speed, at the quiet wait's end") << 2 << 9600 << 99 << true;
        QTest::newRow("next speed, one write") << 2 << 9600 << 99 << false;
        QTest::newRow("next speed, 300") << 2 << 300 << 200 << true;
        QTest::newRow("next port") << 2 << 115200 << 5 << true;
    }
    void lateReplyIsNotCredited() {
        QFETCH(int, port);
        QFETCH(std::int32_t, baud);
        QFETCH(int, lateMs);
        QFETCH(bool, paced);
        Rig rig;
        rig.fake->openable = {2, 3};
        rig.modulePort = port;
        rig.moduleBaud = baud;
        rig.paced = paced;
        const int window = cAutoComm::TryWindowMs(8, baud);
        const int firstByte = window + lateMs;
        rig.latencyMs = paced ? firstByte - int(ProbeReplyTiming::byteLands(baud, 0, 0)) : firstByte;
        QVERIFY(rig.scan());
        QCOMPARE(rig.finds, 0);
        const int end = rig.indexOf(QString("end %1 %2 timeout").arg(port).arg(baud));
        QVERIFY(end > 0);
        // The next try began a window after the late answer's last byte, plus the 10 ms between.
        const int lastByte =
            rig.at(end - 1) + (paced ? int(ProbeReplyTiming::byteLands(baud, rig.latencyMs, 14)) : rig.latencyMs);
        QCOMPARE(rig.at(end + 1), lastByte + window + 10);
        QCOMPARE(rig.entries().last(), QString("all"));
    }

    // The first part of an answer comes in time, the rest never: the try waits the exchange's
    // grace for it, then ends as not found, and the part is credited to nothing.
    void droppedPartIsNoReply() {
        Rig rig;
        rig.fake->openable = {2};
        const std::int32_t baud = 9600;
        QObject::connect(&rig.comm, &cComm::OnSend, [&] {
            if (rig.scanner->ComPort() == 2 && rig.scanner->Baudrate() == baud) {
                const int window = cAutoComm::TryWindowMs(8, baud);
                rig.lands(rig.clock.now + std::uint32_t(window - 5), {0x00, 0x03, 0x0A, 0x00});
            }
        });
        QVERIFY(rig.scan());
        QCOMPARE(rig.finds, 0);
        const QStringList e = rig.entries();
        const int start = rig.indexOf("start 2 9600");
        QCOMPARE(e[start + 1], QString("end 2 9600 timeout"));
        QCOMPARE(rig.at(start + 1) - rig.at(start), cAutoComm::TryWindowMs(8, baud) + LineTime::Of(baud).GraceMs());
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
