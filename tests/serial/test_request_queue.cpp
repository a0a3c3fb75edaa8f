// The request queue in front of the exchange, on an injected clock: requests go out in the order
// they came, never two on the line, each after the previous one's answer or after its time-out
// and the quiet wait; a source's waiting requests are seen and dropped by source.
#include "request_queue.h"

#include <QTest>

using namespace tvk58;

namespace {

constexpr int kWindow = 1000;

// A read of register n at station 1, and its answer.
Bytes readOf(std::uint8_t n) { return AppendCRC({1, 3, 0, n, 0, 1}); }
Bytes answerTo(const Bytes& read) { return AppendCRC({1, 3, 2, 0, read[3]}); }

const std::map<QChar, RequestSource> kSources = {
    {'b', RequestSource::Button}, {'a', RequestSource::ReadAll}, {'p', RequestSource::Poller}};

QChar letterOf(RequestSource source) {
    for (const auto& [letter, s] : kSources) {
        if (s == source) {
            return letter;
        }
    }
    return '?';
}

} // namespace

class TestRequestQueue : public QObject {
    Q_OBJECT
private slots:
    // Steps, one after another; after each the window's loop offers the queue the line:
    //   b1, a1, p1   a read of register 1 from a button, 读取全部, the poller
    //   +N           the clock moves N ms (a reply window may end)
    //   answer       the answer to the request on the line arrives
    //   late         bytes arrive (in the quiet wait after a time-out: a late answer)
    //   fail         the next frame does not go out
    //   drop:p       the poller's waiting requests are dropped
    //   ?p, ?p3      whether the poller has a request (its read of register 3) waiting or on the line
    // The log: each frame written (source, register, ms since the start; "!" not written), each
    // time-out, and each answer to ?.
    void oneAtATimeInOrder_data() {
        QTest::addColumn<std::uint32_t>("start");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("log");
        // clang-format off
        QTest::newRow("in the order they came, each after the answer before")
            << 0u << "b1 a2 p3 +20 answer +20 answer +20 answer" << "b1@0 a2@40 p3@60";
        // A request goes only once the line has been silent for 3.5 characters (4 ms at 9600).
        QTest::newRow("the silence after the answer first")
            << 0u << "b1 b2 +20 answer +3 +1" << "b1@0 b2@24";
        QTest::newRow("clicked while an answer is awaited: waits for it")
            << 0u << "b1 +10 b2 +10 b3 +10 answer +4" << "b1@0 b2@34";
        QTest::newRow("after a time-out, a quiet window first")
            << 0u << "b1 b2 +999 +1 +999 +1" << "b1@0 timeout@1000 b2@2000";
        QTest::newRow("a late answer puts the next one off")
            << 0u << "b1 b2 +1000 +500 late +999 +1" << "b1@0 timeout@1000 b2@2500";
        QTest::newRow("a frame that does not go out: the next goes at once")
            << 0u << "b0 fail b1 b2 +20 answer +4" << "b0@0 b1!@24 b2@24";
        QTest::newRow("the poller's dropped, the others keep their order")
            << 0u << "p1 p2 b3 p4 a5 drop:p ?p +20 answer ?p +20 answer +20 answer"
            << "p1@0 ?p=1 ?p=0 b3@40 a5@60";
        QTest::newRow("a poller's read of one register, waiting and on the line")
            << 0u << "p1 p2 ?p1 ?p2 ?p3 ?b1 +20 answer ?p1 ?p2" << "p1@0 ?p1=1 ?p2=1 ?p3=0 ?b1=0 ?p1=0 ?p2=1";
        QTest::newRow("a request that timed out no longer waits")
            << 0u << "p1 ?p +1000 ?p" << "p1@0 ?p=1 timeout@1000 ?p=0";
        QTest::newRow("across the wrap of the tick counter")
            << 0xFFFFFE0Cu << "b1 b2 +1000 +1000" << "b1@0 timeout@1000 b2@2000";
        // clang-format on
    }
    void oneAtATimeInOrder() {
        QFETCH(std::uint32_t, start);
        QFETCH(QString, steps);
        QFETCH(QString, log);
        std::uint32_t now = start;
        LineExchange exchange(EchoMode::Off);
        RequestQueue queue(exchange, [&now] { return now; });
        QStringList got;
        bool fail = false;
        bool busyAtWrite = false;
        Bytes onLine; // the frame of the last write that went out, which the module answers
        const auto write = [&](const Request& r) {
            busyAtWrite = busyAtWrite || exchange.Waiting() || exchange.InQuietWait();
            const QString entry = letterOf(r.source) + QString::number(r.frame[3]);
            got << entry + (fail ? "!@" : "@") + QString::number(now - start);
            const bool sent = !std::exchange(fail, false);
            if (sent) {
                onLine = r.frame;
            }
            return sent;
        };
        const auto note = [&](const std::vector<LineEvent>& events) {
            for (const auto& e : events) {
                if (e.kind == LineEvent::Kind::TimedOut) {
                    got << "timeout@" + QString::number(now - start);
                }
            }
        };
        for (const QString& step : steps.split(' ')) {
            if (step.startsWith('+')) {
                now += step.mid(1).toUInt();
                note(exchange.Tick(now));
            } else if (step == "answer") {
                QVERIFY(!onLine.empty());
                note(exchange.Feed(answerTo(onLine), now, true));
            } else if (step == "late") {
                note(exchange.Feed(answerTo(readOf(9)), now, true));
            } else if (step == "fail") {
                fail = true;
            } else if (step.startsWith("drop:")) {
                queue.Drop(kSources.at(step[5]));
            } else if (step.startsWith('?')) {
                const Bytes frame = step.size() > 2 ? readOf(std::uint8_t(step.mid(2).toUInt())) : Bytes{};
                got << step + (queue.Waiting(kSources.at(step[1]), frame) ? "=1" : "=0");
            } else {
                queue.Push({readOf(std::uint8_t(step.mid(1).toUInt())), 0, kSources.at(step[0])});
            }
            // The window's loop: once one has gone out, nothing more may until its answer.
            for (;;) {
                const auto sent = queue.SendNext(write, kWindow, 0);
                if (sent == RequestQueue::Sent::Sent) {
                    QCOMPARE(queue.SendNext(write, kWindow, 0), RequestQueue::Sent::NotNow);
                }
                if (sent != RequestQueue::Sent::NotWritten) {
                    break;
                }
            }
        }
        QCOMPARE(got.join(' '), log);
        QVERIFY(!busyAtWrite);
    }
};

QTEST_GUILESS_MAIN(TestRequestQueue)
#include "test_request_queue.moc"
