// The exchange rule tick by tick: what each piece of a lying line is taken for (the adapter's
// echo, the answer, late answers in the quiet wait, noise, frames outside a request, frames that
// follow each other without a pause), and what a reply window that ends says it brought.
#include "line_exchange.h"

#include <QTest>

using namespace tvk58;
using Kind = LineEvent::Kind;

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

    // Before anything told, a write's single copy is held to the end of the reply window; a
    // second copy shows the first was the adapter's.
    void aWriteBeforeAnyReadWaitsForASecondCopy() {
        LineExchange x;
        x.Begin(kWrite, 0, kWindow);
        QCOMPARE(kinds(x.Feed(kWrite, 10)), QList<Kind>{});
        QCOMPARE(kinds(x.Tick(999)), QList<Kind>{});
        QCOMPARE(kinds(x.Tick(1000)), QList<Kind>{Kind::Answer});
        QCOMPARE(x.Echoes(), std::nullopt);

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
        QCOMPARE(kinds(x.Feed(kAnswer, 1200)), QList<Kind>{Kind::Late});
        QVERIFY(!x.MaySend(2100));
        QVERIFY(x.MaySend(2200));

        x.Begin(kRead, 3000, kWindow);
        x.Tick(4000);
        for (std::uint32_t t = 4000; t < 7000; t += 100) {
            QCOMPARE(kinds(x.Feed(framed("01 03 02 00 EB"), t)), QList<Kind>{Kind::Late});
            QVERIFY(!x.MaySend(t));
        }
        QVERIFY(x.MaySend(7000));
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
};

QTEST_GUILESS_MAIN(TestLineExchange)
#include "test_line_exchange.moc"
