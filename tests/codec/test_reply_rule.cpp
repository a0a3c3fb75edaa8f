// Which frame answers which request: a table of frames against the rule, the frame lengths a
// stream is split by, an answer found behind noise or an echo, and the automatic-sending layouts.
#include "reply_rule.h"

#include <QTest>

using namespace tvk58;

namespace {
Bytes framed(const char* text) { return AppendCRC(*GetByteArrForHexString(text)); }
} // namespace

// Lets the enum travel through QVariant, which is how a table column is stored and fetched.
Q_DECLARE_METATYPE(tvk58::ReplyVerdict)

class TestReplyRule : public QObject {
    Q_OBJECT
private slots:
    void matching_data() {
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<Bytes>("frame");
        QTest::addColumn<ReplyVerdict>("verdict");
        // A read answer has 5 + 2 * count bytes: station, function, byte count, the data and two
        // for the CRC. So read1 expects 7 bytes and read2 expects 9.
        const Bytes read1 = framed("05 03 00 21 00 01");
        const Bytes read2 = framed("05 03 00 00 00 02");
        const Bytes broadcast = framed("00 03 00 00 00 02");
        const Bytes write = framed("05 06 00 04 FF F1");
        Bytes spoilt = framed("05 03 02 3A 7C");
        // Flipping a data bit after framing leaves length, station and function right, so BadCrc
        // can come from the CRC alone.
        spoilt[3] ^= 1;
        using enum ReplyVerdict;
        // clang-format off
        QTest::newRow("one register") << read1 << framed("05 03 02 3A 7C") << Answer;
        QTest::newRow("two registers") << read2 << framed("05 03 04 00 EB 00 05") << Answer;
        // A request to station 0 accepts whichever station replies. A request to station 5 does
        // not, as the row for station 6 shows.
        QTest::newRow("broadcast, any station") << broadcast << framed("01 03 04 00 EB 00 01") << Answer;
        QTest::newRow("broadcast, station 0") << broadcast << framed("00 03 04 00 EB 00 01") << Answer;
        QTest::newRow("exception") << read1 << framed("05 83 02") << Exception;
        // A write is answered by the same 8 bytes, so an adapter's echo of it looks just like the
        // module's answer.
        QTest::newRow("write echo") << write << write << Answer;
        QTest::newRow("write echo, other value") << write << framed("05 06 00 04 00 01") << WrongValue;
        QTest::newRow("write echo, other register") << write << framed("05 06 00 05 FF F1") << WrongLength;
        QTest::newRow("bad CRC") << read1 << spoilt << BadCrc;
        QTest::newRow("too short") << read1 << Bytes{0x05, 0x03, 0x02} << TooShort;
        QTest::newRow("other station") << read1 << framed("06 03 02 3A 7C") << WrongStation;
        // An echoed read is 8 bytes where 7 are due. Station, function and CRC all fit, so the
        // length is what keeps it from being taken for a value.
        QTest::newRow("a read's own echo") << read1 << read1 << WrongLength;
        QTest::newRow("automatic frame for two registers") << read2 << framed("05 03 02 00 EB") << WrongLength;
        QTest::newRow("three registers for two") << read2 << framed("05 03 06 00 EB 00 FA 04 44") << WrongLength;
        // The total is the expected 7 bytes, but the count byte claims 4 data bytes where 2
        // follow, so checking the size alone would not be enough.
        QTest::newRow("byte count lies") << read1 << framed("05 03 04 3A 7C") << WrongLength;
        // The function is judged before the length: this 8-byte frame would also be too long for
        // the 7-byte answer.
        QTest::newRow("write answer for a read") << read1 << write << WrongFunction;
        QTest::newRow("read answer for a write") << write << framed("05 03 02 3A 7C") << WrongFunction;
        QTest::newRow("exception of another function") << read1 << framed("05 86 02") << WrongFunction;
        QTest::newRow("not a request") << framed("05 10 00 00") << write << NotARequest;
        // 0x7E is 126, one more than the 125 registers Modbus allows in a read. The frame column
        // does not matter once the request itself is refused.
        QTest::newRow("read of 126 registers") << framed("05 03 00 00 00 7E") << write << NotARequest;
        // clang-format on
    }
    void matching() {
        QFETCH(Bytes, request);
        QFETCH(Bytes, frame);
        QFETCH(ReplyVerdict, verdict);
        QCOMPARE(MatchReply(request, frame), verdict);
    }

    // A length of 0 means that the start does not settle one, either because the byte count is
    // still to come or because the function belongs to no answer. A read needs three bytes to
    // tell, a write or an exception two.
    void claimedLengths_data() {
        QTest::addColumn<Bytes>("start");
        QTest::addColumn<int>("length");
        QTest::newRow("one byte") << Bytes{0x01} << 0;
        QTest::newRow("read, count not yet in") << Bytes{0x01, 0x03} << 0;
        QTest::newRow("read of one register") << Bytes{0x01, 0x03, 0x02} << 7;
        QTest::newRow("read of 125 registers") << Bytes{0x01, 0x03, 0xFA} << 255;
        QTest::newRow("write") << Bytes{0x01, 0x06} << 8;
        QTest::newRow("exception") << Bytes{0x01, 0x83} << 5;
        QTest::newRow("no answer's function") << Bytes{0x01, 0x55, 0x00} << 0;
        QTest::newRow("0x80 alone") << Bytes{0x01, 0x80} << 0;
    }
    void claimedLengths() {
        QFETCH(Bytes, start);
        QFETCH(int, length);
        QCOMPARE(int(ClaimedFrameLength(start.data(), start.size())), length);
    }

    void answerFoundBehindNoiseOrEcho() {
        const Bytes request = framed("01 03 00 00 00 02");
        const Bytes answer = framed("01 03 04 00 EB 00 01");
        Bytes received = request; // the adapter's echo
        received.insert(received.end(), {0xFF, 0x13});
        received.insert(received.end(), answer.begin(), answer.end());
        // The answer starts behind 8 echoed bytes and 2 of noise, at offset 10. Without its last
        // CRC byte, or with the echo alone, there is no answer to find.
        QCOMPARE(FindAnswer(request, received), std::optional<std::size_t>(request.size() + 2));
        Bytes cut(received.begin(), received.end() - 1);
        QCOMPARE(FindAnswer(request, cut), std::nullopt);
        QCOMPARE(FindAnswer(request, request), std::nullopt);
    }

    void automaticLayouts() {
        QCOMPARE(AutoSendLayout(framed("01 03 02 00 EB")), AutoLayout::OneRegister);
        QCOMPARE(AutoSendLayout(framed("01 03 06 00 EB 00 FA 04 44")), AutoLayout::ThreeRegisters);
        QCOMPARE(AutoSendLayout(framed("01 03 04 00 EB 00 01")), AutoLayout::None);
        Bytes spoilt = framed("01 03 02 00 EB");
        spoilt.back() ^= 1;
        QCOMPARE(AutoSendLayout(spoilt), AutoLayout::None);
        // Each register of an answer as a one-register answer of its own.
        const Bytes three = framed("01 03 06 00 EB 00 FA 04 44");
        // Registers count from 0: 2 picks the third word, 04 44, and puts it into a frame with a
        // CRC of its own. Index 3 is past the end and yields an empty frame.
        QCOMPARE(RegisterOfAnswer(three, 2), framed("01 03 02 04 44"));
        QCOMPARE(RegisterOfAnswer(three, 3), Bytes{});
    }
};

QTEST_GUILESS_MAIN(TestReplyRule)
#include "test_reply_rule.moc"
