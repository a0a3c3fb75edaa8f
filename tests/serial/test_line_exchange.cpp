// The exchange rule tick by tick: what each piece of a lying line is taken for (the adapter's
// echo, the answer, late answers in the quiet wait, noise, frames outside a request, frames that
// follow each other without a pause), and what a reply window that ends says it brought.
#include "line_exchange.h"

#include <QTest>

using namespace tvk58;
using Kind = LineEvent::Kind;
Q_DECLARE_METATYPE(tvk58::EchoMode)

namespace {

Bytes framed(const char* text) { return AppendCRC(*GetByteArrForHexString(text)); }
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}
QList<Kind> kinds(const std::vector<LineEvent>& events) {
    QList<Kind> out;
    for (const auto& e : events) {
        out << e.kind;
    }
    return out;
}

const Bytes kRead = framed("01 03 00 00 00 02");
const Bytes kAnswer = framed("01 03 04 00 EB 00 01");
const Bytes kWrite = framed("01 06 00 04 FF F1");
constexpr int kWindow = 1000;

} // namespace

class TestLineExchange : public QObject {
    Q_OBJECT
private slots:
    // An echoing adapter: the read's copy is stripped and taught; the write after it has its copy
    // stripped too, and the module's echo is the answer.
    void echoIsStrippedAndLearned() {
        LineExchange x;
        x.Begin(kRead, 0, kWindow);
        QCOMPARE(kinds(x.Feed(Bytes(kRead.begin(), kRead.begin() + 5), 1)), QList<Kind>{});
        QCOMPARE(kinds(x.Feed(join({Bytes(kRead.begin() + 5, kRead.end()), kAnswer}), 20)),
                 (QList<Kind>{Kind::Echo, Kind::Answer}));
        QCOMPARE(x.Echoes(), std::optional<bool>(true));
        x.Begin(kWrite, 30, kWindow);
        QCOMPARE(kinds(x.Feed(kWrite, 31)), QList<Kind>{Kind::Echo});
        const auto answer = x.Feed(kWrite, 50);
        QCOMPARE(kinds(answer), QList<Kind>{Kind::Answer});
        QCOMPARE(answer[0].bytes, kWrite);
    }

    // No echo: the read answered without one teaches that, and a write's copy is its answer.
    void noEchoIsLearned() {
        LineExchange x;
        x.Begin(kRead, 0, kWindow);
        QCOMPARE(kinds(x.Feed(kAnswer, 20)), QList<Kind>{Kind::Answer});
        QCOMPARE(x.Echoes(), std::optional<bool>(false));
        x.Begin(kWrite, 30, kWindow);
        QCOMPARE(kinds(x.Feed(kWrite, 50)), QList<Kind>{Kind::Answer});
    }

    // Before anything told, a write's single copy is held to the end of the reply window and is
    // then never taken as done: it may be an echoing adapter's copy of a write the module never
    // answered. A second copy shows the first was the adapter's.
    void aWriteBeforeAnyReadWaitsForASecondCopy() {
        LineExchange x;
        x.Begin(kWrite, 0, kWindow);
        QCOMPARE(kinds(x.Feed(kWrite, 10)), QList<Kind>{});
        QCOMPARE(kinds(x.Tick(999)), QList<Kind>{});
        const auto ended = x.Tick(1000);
        QCOMPARE(kinds(ended), (QList<Kind>{Kind::Echo, Kind::TimedOut}));
        QCOMPARE(ended.back().brought.what, Brought::What::OnlyEcho);
        QCOMPARE(x.Echoes(), std::nullopt);
        QVERIFY(x.MaySend(1000 + 3 * kWindow));

        x.Begin(kWrite, 2000, kWindow);
        QCOMPARE(kinds(x.Feed(join({kWrite, kWrite}), 2010)), (QList<Kind>{Kind::Echo, Kind::Answer}));
        QCOMPARE(x.Echoes(), std::optional<bool>(true));
    }

    // Told there is no echo, a copy is the answer; told there is one, a lone copy is only that.
    void toldModes() {
        LineExchange off(EchoMode::Off);
        off.Begin(kWrite, 0, kWindow);
        QCOMPARE(kinds(off.Feed(kWrite, 1)), QList<Kind>{Kind::Answer});
        LineExchange on(EchoMode::On);
        on.Begin(kWrite, 0, kWindow);
        QCOMPARE(kinds(on.Feed(kWrite, 1)), QList<Kind>{Kind::Echo});
        const auto ended = on.Tick(kWindow);
        QCOMPARE(kinds(ended), QList<Kind>{Kind::TimedOut});
        QCOMPARE(int(ended[0].brought.what), int(Brought::What::OnlyEcho));
    }

    // After a time-out nothing may go out until the line has been quiet for a whole window; what
    // comes meanwhile is a late answer and dropped. A line that never falls quiet ends the wait
    // after three windows.
    void lateAnswersAreDroppedInTheQuietWait() {
        LineExchange x;
        x.Begin(kRead, 0, kWindow);
        QCOMPARE(kinds(x.Tick(kWindow)), QList<Kind>{Kind::TimedOut});
        QVERIFY(!x.MaySend(kWindow + 100));
        // A late answer arriving in pieces is told once, whole, when the line falls silent.
        QCOMPARE(kinds(x.Feed(Bytes(kAnswer.begin(), kAnswer.begin() + 3), 1200)), QList<Kind>{});
        const auto late = x.Feed(Bytes(kAnswer.begin() + 3, kAnswer.end()), 1203, true);
        QCOMPARE(kinds(late), QList<Kind>{Kind::Late});
        QCOMPARE(late[0].bytes, kAnswer);
        QVERIFY(!x.MaySend(2100));
        QVERIFY(x.MaySend(2210));

        x.Begin(kRead, 3000, kWindow);
        x.Tick(4000);
        for (std::uint32_t t = 4000; t < 7000; t += 100) {
            QCOMPARE(kinds(x.Feed(framed("01 03 02 00 EB"), t, true)), QList<Kind>{Kind::Late});
            QVERIFY(!x.MaySend(t));
        }
        // Bytes that never fall silent are told when the wait is over.
        QCOMPARE(kinds(x.Feed(framed("01 03 02 00 EB"), 6990)), QList<Kind>{});
        QCOMPARE(kinds(x.Tick(7000)), QList<Kind>{Kind::Late});
        QVERIFY(x.MaySend(7010));
    }

    // What a window that ended brought, the most telling thing first.
    void silenceSaysWhatCame_data() {
        QTest::addColumn<Bytes>("received");
        QTest::addColumn<int>("what");
        QTest::addColumn<int>("badBytes");
        QTest::addColumn<int>("station");
        using W = Brought::What;
        Bytes spoilt = kAnswer;
        spoilt[4] ^= 1;
        QTest::newRow("nothing") << Bytes{} << int(W::Nothing) << 0 << 0;
        QTest::newRow("only the echo") << kRead << int(W::OnlyEcho) << 0 << 0;
        QTest::newRow("bad CRC") << spoilt << int(W::BadCrc) << int(spoilt.size()) << 0;
        QTest::newRow("another station") << framed("07 03 04 00 EB 00 01") << int(W::OtherStation) << 0 << 7;
        QTest::newRow("an automatic frame") << join({kRead, framed("01 03 02 00 EB")}) << int(W::WrongLength) << 0 << 0;
    }
    void silenceSaysWhatCame() {
        QFETCH(Bytes, received);
        QFETCH(int, what);
        QFETCH(int, badBytes);
        QFETCH(int, station);
        LineExchange x;
        x.Begin(kRead, 0, kWindow);
        x.Feed(received, 10);
        x.Feed({}, 200, true);
        const auto ended = x.Tick(kWindow);
        QCOMPARE(kinds(ended), QList<Kind>{Kind::TimedOut});
        QCOMPARE(int(ended[0].brought.what), what);
        QCOMPARE(int(ended[0].brought.badBytes), badBytes);
        QCOMPARE(int(ended[0].brought.station), station);
    }

    // Automatic frames every 0.1 s never leave a silence: they are split by their own length,
    // however the reads cut them, and not one is lost; noise before an answer is told apart.
    void framesWithoutPausesAreSplit() {
        LineExchange x;
        Bytes stream;
        for (int i = 0; i < 50; ++i) {
            stream = join({stream, framed(i % 2 ? "01 03 02 00 EB" : "01 03 06 00 EB 00 FA 04 44")});
        }
        int outside = 0;
        for (std::size_t at = 0; at < stream.size(); at += 5) {
            const Bytes piece(stream.begin() + std::ptrdiff_t(at), stream.begin() + std::ptrdiff_t(std::min(at + 5, stream.size())));
            for (const auto& e : x.Feed(piece, std::uint32_t(at))) {
                QCOMPARE(e.kind, Kind::Outside);
                ++outside;
            }
        }
        QCOMPARE(outside, 50);

        x.Begin(kRead, 1000, kWindow);
        QCOMPARE(kinds(x.Feed(join({Bytes{0x5A, 0x01, 0x03, 0x77}, kAnswer}), 1010)), (QList<Kind>{Kind::Junk, Kind::Answer}));
    }

    // An answer that began in the window gets its grace to finish.
    void anAnswerThatBeganInTimeFinishes() {
        LineExchange x;
        x.Begin(kRead, 0, kWindow, 300);
        x.Feed(Bytes(kAnswer.begin(), kAnswer.begin() + 3), 990);
        QCOMPARE(kinds(x.Tick(1100)), QList<Kind>{});
        QCOMPARE(kinds(x.Feed(Bytes(kAnswer.begin() + 3, kAnswer.end()), 1150)), QList<Kind>{Kind::Answer});
        x.Begin(kRead, 2000, kWindow, 300);
        x.Feed(Bytes(kAnswer.begin(), kAnswer.begin() + 3), 2990);
        QCOMPARE(kinds(x.Tick(3300)), (QList<Kind>{Kind::Junk, Kind::TimedOut}));
    }

    // An answer that arrives a byte at a time, as a paced line delivers it, is taken whole, also
    // when its bytes hide a frame with a correct CRC (FF FF 00 00 00: CRC 0x0000) and when noise
    // or the adapter's echo comes first; split at every point, the verdict is the same.
    void pacedAnswersAreTakenByTheirHead_data() {
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<Bytes>("before");
        QTest::addColumn<Bytes>("answer");
        QTest::addColumn<EchoMode>("mode");
        const Bytes read = framed("00 03 01 A4 00 79");
        Bytes big(3 + 2 * 0x79, 0); // the answer holding FFFF, then zeros
        big[1] = 0x03;
        big[2] = 0xF2;
        big[3] = 0xFF;
        big[4] = 0xFF;
        big = AppendCRC(big);
        const Bytes one = framed("01 03 02 FF FF");
        const Bytes readOne = framed("01 03 01 A4 00 01");
        // clang-format off
        QTest::newRow("121 registers") << read << Bytes{} << big << EchoMode::Off;
        QTest::newRow("after noise") << read << Bytes{0x55, 0x00} << big << EchoMode::Off;
        QTest::newRow("after the echo") << read << read << big << EchoMode::Auto;
        QTest::newRow("one register FFFF") << readOne << Bytes{} << one << EchoMode::Auto;
        QTest::newRow("exception") << readOne << Bytes{0xFF} << framed("01 83 02") << EchoMode::Off;
        // clang-format on
    }
    void pacedAnswersAreTakenByTheirHead() {
        QFETCH(Bytes, request);
        QFETCH(Bytes, before);
        QFETCH(Bytes, answer);
        QFETCH(EchoMode, mode);
        const Bytes line = join({before, answer});
        for (std::size_t step : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7)}) {
            LineExchange x(mode);
            x.Begin(request, 0, kWindow);
            std::vector<LineEvent> events;
            std::uint32_t now = 1;
            for (std::size_t at = 0; at < line.size(); at += step) {
                const Bytes piece(line.begin() + std::ptrdiff_t(at),
                                  line.begin() + std::ptrdiff_t(std::min(line.size(), at + step)));
                auto more = x.Feed(piece, now++);
                events.insert(events.end(), more.begin(), more.end());
            }
            auto ended = x.Tick(now + kWindow + 1);
            events.insert(events.end(), ended.begin(), ended.end());
            QVERIFY2(!events.empty(), qPrintable(QString("step %1").arg(step)));
            const auto& last = events.back();
            QVERIFY2(last.kind == Kind::Answer || last.kind == Kind::Exception,
                     qPrintable(QString("step %1: verdict %2").arg(step).arg(int(last.kind))));
            QCOMPARE(last.bytes, answer);
        }
    }

    // A broadcast read's answer may begin at any station byte; an automatic frame that arrives
    // byte by byte before it is still a frame of its own, shown for what it is (outside), not
    // dropped as noise because a byte inside it could begin the answer. Split at every point.
    void anAutomaticFrameArrivingBeforeABroadcastAnswerIsAFrame() {
        const Bytes read = framed("00 03 00 00 00 02");
        const Bytes automatic = framed("01 03 02 00 EF");
        const Bytes answer = framed("00 03 04 00 EF 00 01");
        const Bytes line = join({automatic, answer});
        for (std::size_t step : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(5)}) {
            LineExchange x(EchoMode::Off);
            x.Begin(read, 0, kWindow);
            std::vector<LineEvent> events;
            std::uint32_t now = 1;
            for (std::size_t at = 0; at < line.size(); at += step) {
                auto more = x.Feed(Bytes(line.begin() + std::ptrdiff_t(at),
                                         line.begin() + std::ptrdiff_t(std::min(line.size(), at + step))),
                                   now++);
                events.insert(events.end(), more.begin(), more.end());
            }
            QCOMPARE(kinds(events), (QList<Kind>{Kind::Outside, Kind::Answer}));
            QCOMPARE(events[0].bytes, automatic);
            QCOMPARE(events[1].bytes, answer);
        }
    }

    // A write answered with its register and another value: the module did not take the value
    // asked for, and the exchange says so instead of taking it as written.
    void aWriteEchoingAnotherValueIsNotWritten() {
        LineExchange x(EchoMode::Off);
        x.Begin(kWrite, 0, kWindow);
        const Bytes other = framed("01 06 00 04 00 01");
        const auto events = x.Feed(other, 10);
        QCOMPARE(kinds(events), QList<Kind>{Kind::WrongValue});
        QCOMPARE(events[0].bytes, other);
        QVERIFY(!x.MaySend(11)); // the silence after its last byte first
        QVERIFY(x.MaySend(10 + std::uint32_t(x.Time().SilenceMs())));
    }
};

QTEST_GUILESS_MAIN(TestLineExchange)
#include "test_line_exchange.moc"
