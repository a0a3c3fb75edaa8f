// The diagnostics model fed as the window feeds it: a request, the line's bytes through the
// exchange rule at the ticks they came, the reply window's end; what it counts, how long the
// answers took, what kind of event each piece is, and the time of day its clock tells.
#include "diagnostics.h"

#include <QTest>

using namespace tvk58;

namespace {

Bytes framed(const char* text) { return AppendCRC(*GetByteArrForHexString(text)); }

const Bytes kRead = framed("01 03 00 00 00 01");
const Bytes kAnswer = framed("01 03 02 00 EB");
constexpr int kWindow = 1000;

// Bytes arriving at a tick.
struct Arrival {
    std::uint32_t at;
    Bytes bytes;
};

// One exchange: the request sent at tick 0, the arrivals fed at their ticks, the clock then moved
// 10 ms at a time to 4000 so that every window and quiet wait ends.
void exchange(Diagnostics& d, LineExchange& x, const Bytes& request, const std::vector<Arrival>& arrivals,
              std::uint32_t start = 0) {
    x.Begin(request, start, kWindow);
    d.Sent(request, start);
    auto feed = [&d](const std::vector<LineEvent>& events, std::uint32_t at) {
        for (const auto& e : events) {
            d.Saw(e, at);
        }
    };
    std::size_t next = 0;
    for (std::uint32_t t = start; t <= start + 4000; t += 10) {
        while (next < arrivals.size() && start + arrivals[next].at <= t) {
            feed(x.Feed(arrivals[next].bytes, start + arrivals[next].at), start + arrivals[next].at);
            ++next;
        }
        feed(x.Feed({}, t, true), t);
        feed(x.Tick(t), t);
    }
}

QString counters(const Diagnostics& d) {
    const auto& c = d.Totals();
    QString text = QString("req %1 ans %2 to %3 crc %4/%5 exc %6 echo %7 late %8 out %9 tx %10 rx %11")
                       .arg(c.requests)
                       .arg(c.answers)
                       .arg(c.timeOuts)
                       .arg(c.crcFailures)
                       .arg(c.crcFailedBytes)
                       .arg(c.Exceptions())
                       .arg(c.echoes)
                       .arg(c.lateDropped)
                       .arg(c.outside)
                       .arg(c.bytesSent)
                       .arg(c.bytesReceived);
    for (const auto& [code, count] : c.exceptions) {
        text += QString(" [%1]=%2").arg(code).arg(count);
    }
    return text;
}

// Each event as "direction|verdict", with the response time of an answer.
QStringList verdicts(const Diagnostics& d) {
    static const char* const kDirections[] = {"sent", "received", ""};
    static const char* const kVerdicts[] = {"request", "answer", "exception", "echo",
                                            "late",    "junk",   "outside",   "timed out"};
    QStringList out;
    for (const auto& e : d.Events()) {
        QString text = QString(kDirections[int(e.direction)]) + "|" + kVerdicts[int(e.verdict)];
        if (e.responseMs) {
            text += QString(" %1 ms").arg(*e.responseMs);
        }
        out << text;
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Arrival>)

class TestDiagnostics : public QObject {
    Q_OBJECT
private slots:
    void exchanges_data() {
        QTest::addColumn<int>("echo");
        QTest::addColumn<std::vector<Arrival>>("arrivals");
        QTest::addColumn<QStringList>("verdicts");
        QTest::addColumn<QString>("counters");
        QTest::addColumn<int>("responses"); // answers timed
        QTest::addColumn<int>("lastMs");

        const Bytes spoiled = [] {
            Bytes b = kAnswer;
            b.back() ^= 0xFF;
            return b;
        }();
        const Bytes automatic = framed("01 03 06 00 EB 01 2C 00 64");
        QTest::newRow("answer") << int(EchoMode::Auto) << std::vector<Arrival>{{35, kAnswer}}
                                << QStringList{"sent|request", "received|answer 35 ms"}
                                << "req 1 ans 1 to 0 crc 0/0 exc 0 echo 0 late 0 out 0 tx 8 rx 7" << 1 << 35;
        QTest::newRow("time-out") << int(EchoMode::Auto) << std::vector<Arrival>{}
                                  << QStringList{"sent|request", "|timed out"}
                                  << "req 1 ans 0 to 1 crc 0/0 exc 0 echo 0 late 0 out 0 tx 8 rx 0" << 0 << 0;
        QTest::newRow("CRC failure") << int(EchoMode::Auto) << std::vector<Arrival>{{40, spoiled}}
                                     << QStringList{"sent|request", "received|junk", "|timed out"}
                                     << "req 1 ans 0 to 1 crc 1/7 exc 0 echo 0 late 0 out 0 tx 8 rx 7" << 0 << 0;
        QTest::newRow("echo") << int(EchoMode::On) << std::vector<Arrival>{{2, kRead}, {60, kAnswer}}
                              << QStringList{"sent|request", "received|echo",
                                             "received|answer 60 ms"}
                              << "req 1 ans 1 to 0 crc 0/0 exc 0 echo 1 late 0 out 0 tx 8 rx 15" << 1 << 60;
        QTest::newRow("late") << int(EchoMode::Auto) << std::vector<Arrival>{{1300, kAnswer}}
                              << QStringList{"sent|request", "|timed out", "received|late"}
                              << "req 1 ans 0 to 1 crc 0/0 exc 0 echo 0 late 1 out 0 tx 8 rx 7" << 0 << 0;
        QTest::newRow("exception") << int(EchoMode::Auto) << std::vector<Arrival>{{25, framed("01 83 02")}}
                                   << QStringList{"sent|request", "received|exception 25 ms"}
                                   << "req 1 ans 0 to 0 crc 0/0 exc 1 echo 0 late 0 out 0 tx 8 rx 5 [2]=1" << 1 << 25;
        QTest::newRow("frame outside a request")
            << int(EchoMode::Auto) << std::vector<Arrival>{{30, kAnswer}, {2500, automatic}}
            << QStringList{"sent|request", "received|answer 30 ms", "received|outside"}
            << "req 1 ans 1 to 0 crc 0/0 exc 0 echo 0 late 0 out 1 tx 8 rx 18" << 1 << 30;
    }
    void exchanges() {
        QFETCH(int, echo);
        QFETCH(std::vector<Arrival>, arrivals);
        QFETCH(QStringList, verdicts);
        QFETCH(QString, counters);
        QFETCH(int, responses);
        QFETCH(int, lastMs);
        Diagnostics d;
        LineExchange x{EchoMode(echo)};
        exchange(d, x, kRead, arrivals);
        QCOMPARE(::verdicts(d), verdicts);
        QCOMPARE(::counters(d), counters);
        QCOMPARE(d.Times().count, std::uint64_t(responses));
        QCOMPARE(d.Times().last, std::uint32_t(lastMs));
    }

    // Last, min, mean and max over answers that took 20, 80 and 50 ms; a time-out between them
    // times nothing; 清零 starts again and keeps counting the events' numbers.
    void responseTimesAndClear() {
        Diagnostics d;
        LineExchange x;
        exchange(d, x, kRead, {{20, kAnswer}}, 0);
        exchange(d, x, kRead, {{80, kAnswer}}, 10000);
        exchange(d, x, kRead, {}, 20000);
        exchange(d, x, kRead, {{50, kAnswer}}, 30000);
        QCOMPARE(d.Times().count, std::uint64_t(3));
        QCOMPARE(d.Times().last, std::uint32_t(50));
        QCOMPARE(d.Times().min, std::uint32_t(20));
        QCOMPARE(d.Times().max, std::uint32_t(80));
        QCOMPARE(d.Times().Mean(), 50.0);
        QCOMPARE(d.Events().size(), std::size_t(8));

        d.Clear();
        QCOMPARE(counters(d), QString("req 0 ans 0 to 0 crc 0/0 exc 0 echo 0 late 0 out 0 tx 0 rx 0"));
        QCOMPARE(d.Times().count, std::uint64_t(0));
        QVERIFY(d.Events().empty());
        QCOMPARE(d.FirstEventNumber(), std::uint64_t(8));
    }

    // The table keeps the newest events only; the counters count them all.
    void keepsTheNewestEvents() {
        Diagnostics d;
        constexpr std::uint32_t kRequests = 6000;
        for (std::uint32_t i = 0; i < kRequests; ++i) {
            d.Sent(kRead, i * 100);
            d.Saw({LineEvent::Kind::Answer, kAnswer, {}}, i * 100 + 1 + i % 7);
        }
        QCOMPARE(d.Events().size(), Diagnostics::kEventsKept);
        QCOMPARE(d.FirstEventNumber(), std::uint64_t(2 * kRequests - Diagnostics::kEventsKept));
        QCOMPARE(d.Events().back().at, (kRequests - 1) * 100 + 1 + (kRequests - 1) % 7);
        QCOMPARE(d.Totals().requests, std::uint64_t(kRequests));
        QCOMPARE(d.Times().max, std::uint32_t(7));
    }

    // Three time-outs in a row at one station call for the hint once; another station starts
    // its own run, and an answer ends it.
    void timeOutRuns() {
        Diagnostics d;
        const Bytes other = framed("02 03 00 00 00 01");
        const LineEvent timedOut1{LineEvent::Kind::TimedOut, kRead, {}};
        const LineEvent timedOut2{LineEvent::Kind::TimedOut, other, {}};
        QList<int> runs;
        const struct {
            const Bytes& request;
            const LineEvent* event;
        } steps[] = {{kRead, &timedOut1}, {kRead, &timedOut1}, {other, &timedOut2}, {kRead, &timedOut1},
                     {kRead, &timedOut1}, {kRead, &timedOut1}, {kRead, &timedOut1}, {kRead, nullptr},
                     {kRead, &timedOut1}};
        for (const auto& s : steps) {
            d.Sent(s.request, 0);
            d.Saw(s.event ? *s.event : LineEvent{LineEvent::Kind::Answer, kAnswer, {}}, 10);
            runs << d.TimeOutsInARow();
        }
        QCOMPARE(runs, (QList<int>{1, 2, 1, 1, 2, 3, 4, 0, 1}));
    }

    // The day clock counts on across the tick counter's wrap and midnight; 清零 keeps it.
    void dayClock() {
        Diagnostics d;
        d.SetDayClock({4294967000u, 86399990u});
        d.Sent(kRead, 4294967000u);
        d.Saw({LineEvent::Kind::Answer, kAnswer, {}}, 4294967000u + 345);
        QCOMPARE(d.Clock().Text(d.Events().front().at), QString("23:59:59.990"));
        QCOMPARE(d.Clock().Text(d.Events().back().at), QString("00:00:00.335"));
        d.Clear();
        QCOMPARE(d.Clock().Text(4294967000u + 10), QString("00:00:00.000"));
    }
};

QTEST_GUILESS_MAIN(TestDiagnostics)
#include "test_diagnostics.moc"
