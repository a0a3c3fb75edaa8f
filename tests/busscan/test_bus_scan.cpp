// The bus scan's judgement: which ranges it takes, what it asks (never a shape of the automatic
// frames), and what a station's answers make: a module with its ID and speed, silence, an
// exception, or a collision that is never taken for one answer. A module with a strict map is
// asked its automatic sending, and its refused registers alone only once that reads off.
#include "bus_scan.h"
#include "module.h"

#include <QTest>

using namespace tvk58;
using namespace tvk58::scan;

Q_DECLARE_METATYPE(std::string)

namespace {
// The answer a module at station with ID id, speed position speed and automatic sending autoSend
// gives to a read.
Bytes answerOf(std::uint8_t station, const ReadBlock& block, std::uint16_t id, std::uint16_t speed,
               std::uint16_t autoSend = 0) {
    Bytes frame{station, module::kFnReadHolding, std::uint8_t(2 * block.count)};
    for (std::uint16_t r = block.first; r < block.first + block.count; ++r) {
        const std::uint16_t word = r == module::kRegId          ? id
                                   : r == module::kRegBaud      ? speed
                                   : r == module::kRegAutoSend ? autoSend
                                                                : 0;
        frame.push_back(std::uint8_t(word >> 8));
        frame.push_back(std::uint8_t(word));
    }
    return AppendCRC(frame);
}
} // namespace

class TestBusScan : public QObject {
    Q_OBJECT
private slots:
    void rangeIsParsed_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("first"); // -1: refused
        QTest::addColumn<int>("last");
        QTest::newRow("whole") << "1-247" << 1 << 247;
        QTest::newRow("one") << "7" << 7 << 7;
        QTest::newRow("spaces") << " 3 - 9 " << 3 << 9;
        QTest::newRow("zero") << "0-5" << -1 << 0;
        QTest::newRow("over") << "1-248" << -1 << 0;
        QTest::newRow("reversed") << "9-3" << -1 << 0;
        QTest::newRow("empty") << "" << -1 << 0;
        QTest::newRow("text") << "a-b" << -1 << 0;
        QTest::newRow("open") << "5-" << -1 << 0;
        QTest::newRow("two dashes") << "1-2-3" << -1 << 0;
        QTest::newRow("huge") << "99999999999999999999" << -1 << 0;
    }
    void rangeIsParsed() {
        QFETCH(QString, text);
        QFETCH(int, first);
        QFETCH(int, last);
        const auto range = ParseRange(text.toStdString());
        QCOMPARE(range.has_value(), first >= 0);
        if (range) {
            QCOMPARE(int(range->first), first);
            QCOMPARE(int(range->last), last);
        }
    }

    // Every read covers the ID or the speed register, and none has a count of 1 or 3.
    void readsHaveNoAutomaticShape() {
        const auto reads = ScanReads();
        QVERIFY(!reads.empty());
        bool id = false;
        bool speed = false;
        for (const auto& block : reads) {
            QVERIFY(block.count != 1 && block.count != 3);
            id = id || (block.first <= module::kRegId && module::kRegId < block.first + block.count);
            speed = speed || (block.first <= module::kRegBaud && module::kRegBaud < block.first + block.count);
        }
        QVERIFY(id && speed);
        QCOMPARE(ScanRequest(7, reads[0]).size(), std::size_t(8));
    }

    // Each row a station, asked every read of the plan as it grows; extra: the reads asked after
    // ScanReads(), "first*count".
    void verdicts_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("extra");
        QTest::newRow("answers") << "answers" << int(Verdict::Module) << "";
        QTest::newRow("silent") << "silent" << int(Verdict::Silent) << "";
        QTest::newRow("exception") << "exception" << int(Verdict::Exception) << "";
        QTest::newRow("two answers") << "twice" << int(Verdict::Collision) << "";
        QTest::newRow("garbled") << "garbled" << int(Verdict::Collision) << "";
        QTest::newRow("some only") << "some" << int(Verdict::Collision) << "";
        QTest::newRow("other station") << "other" << int(Verdict::Collision) << "";
        // A module that refuses the reads that cross the gaps of its map.
        QTest::newRow("strict, auto-send off") << "strict" << int(Verdict::Module) << "000e*2 0021*1";
        QTest::newRow("strict, auto-send on") << "strict on" << int(Verdict::Exception) << "000e*2";
        QTest::newRow("strict, auto-send unknown") << "strict unknown" << int(Verdict::Exception) << "000e*2";
        QTest::newRow("strict, lone read refused") << "strict lone" << int(Verdict::Exception) << "000e*2 0021*1";
        QTest::newRow("strict, other refusal") << "strict 01" << int(Verdict::Exception) << "";
        QTest::newRow("strict, garbled") << "strict garbled" << int(Verdict::Collision) << "";
    }
    void verdicts() {
        QFETCH(QString, what);
        QFETCH(int, verdict);
        QFETCH(QString, extra);
        QVERIFY(ScanReads().size() > 1);
        const bool strict = what.startsWith("strict");
        StationScan station(7);
        QStringList asked;
        for (std::size_t i = 0; i < station.Reads().size(); ++i) {
            QVERIFY(!station.Done());
            const ReadBlock block = station.Reads()[i];
            if (i >= ScanReads().size()) {
                asked << QStringLiteral("%1*%2").arg(block.first, 4, 16, QChar('0')).arg(block.count);
            }
            if (what == "silent" || (what == "some" && i > 0) ||
                (what == "strict unknown" && block.first == module::kRegAutoSend)) {
                station.TimedOut(i);
            } else if (what == "exception" || (strict && rtu::SpansGaps(block)) ||
                       (what == "strict lone" && block.count == 1)) {
                station.Exception(i, what == "exception" || what == "strict 01" ? 0x01 : 0x02);
            } else {
                station.Answer(i, answerOf(what == "other" ? 8 : 7, block, 0x1234, 3, what == "strict on"));
                if (what == "twice") {
                    station.Answer(i, answerOf(7, block, 0x4321, 3));
                }
                if (what == "garbled" || what == "strict garbled") {
                    station.Garbled();
                }
            }
        }
        QVERIFY(station.Done());
        QCOMPARE(asked.join(' '), extra);
        const StationResult result = station.Result();
        QCOMPARE(int(result.verdict), verdict);
        QCOMPARE(result.id.has_value(), verdict == int(Verdict::Module));
        if (verdict == int(Verdict::Module)) {
            QCOMPARE(*result.id, std::uint16_t(0x1234));
            QCOMPARE(*result.speed, std::uint16_t(3));
            QCOMPARE(result.bitsPerSecond, std::uint32_t(module::BaudOfPosition(3)));
        }
    }
};

QTEST_APPLESS_MAIN(TestBusScan)
#include "test_bus_scan.moc"
