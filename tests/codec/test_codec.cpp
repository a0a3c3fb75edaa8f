// CRC-16/MODBUS, hex text in and out, and the frames built from command texts.
#include "codec.h"

#include <QTest>

using tvk58::Bytes;

namespace {
// Dereferences the parser's optional unchecked, so text passed here must be well-formed hex.
// Malformed text belongs in malformedTextRefused, which tests the optional itself.
Bytes hex(const char* text) { return *tvk58::GetByteArrForHexString(text); }
QByteArray show(const Bytes& b) { return QByteArray::fromStdString(tvk58::GetHEXString(b)); }
} // namespace

// Qt Test runs the private slots by name: a slot ending in _data fills a table, and the slot
// without the suffix then runs once per row, with QFETCH picking the columns by the names given to
// addColumn.
class TestCodec : public QObject {
    Q_OBJECT
private slots:
    void crcVectors_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("nums");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("read one register") << QByteArray("01 03 00 00 00 01") << 6 << 0x84 << 0x0A;
        QTest::newRow("scanner probe") << QByteArray("00 03 00 00 00 05") << 6 << 0x84 << 0x18;
        // With no bytes covered the CRC keeps its starting value 0xFFFF, whatever the data holds.
        QTest::newRow("nothing covered") << QByteArray("01 03") << 0 << 0xFF << 0xFF;
        QTest::newRow("bytes behind Nums ignored") << QByteArray("01 03 00 00 00 01 84 0A") << 6 << 0x84 << 0x0A;
        // The ASCII digits 1 to 9 are the usual check input for a CRC. The expected 0x4B37 splits
        // into low byte 37 and high byte 4B, and the low byte goes first on the line.
        QTest::newRow("check string 123456789")
            << QByteArray("31 32 33 34 35 36 37 38 39") << 9 << 0x37 << 0x4B;
    }
    void crcVectors() {
        QFETCH(QByteArray, data);
        QFETCH(int, nums);
        QFETCH(int, low);
        QFETCH(int, high);
        std::uint8_t l = 0, h = 0;
        tvk58::GetCRC(hex(data.constData()), static_cast<std::int16_t>(nums), l, h);
        QCOMPARE(int(l), low);
        QCOMPARE(int(h), high);
    }

    void crcCanLandInTheFrame() {
        Bytes frame = hex("01 03 00 00 00 01 00 00");
        // The outputs are references into the very vector being summed. That works because bytes 6
        // and 7 lie behind the 6 covered ones, so storing the result cannot alter the input.
        tvk58::GetCRC(frame, 6, frame[6], frame[7]);
        QCOMPARE(show(frame), QByteArray("01 03 00 00 00 01 84 0A"));
    }

    void checkShortFrames() {
        // Below 3 bytes the answer is false whatever the bytes hold.
        QVERIFY(!tvk58::CheckCRC(Bytes{}, 0));
        QVERIFY(!tvk58::CheckCRC(Bytes{0xFF}, 1));
        // FF FF is the CRC of an empty payload, so without the three-byte minimum this frame would
        // pass as correct.
        QVERIFY(!tvk58::CheckCRC(Bytes{0xFF, 0xFF}, 2));
        // Three bytes: one payload byte and its CRC.
        Bytes one = tvk58::AppendCRC(Bytes{0x42});
        QVERIFY(tvk58::CheckCRC(one, 3));
        QVERIFY(tvk58::CheckCRC(one));
        // The same through the whole-frame form the exchange and the replies' rule use.
        QVERIFY(!tvk58::CheckCRC(Bytes{}));
        QVERIFY(!tvk58::CheckCRC(Bytes{0x01}));
        QVERIFY(!tvk58::CheckCRC(Bytes{0xFF, 0xFF}));
    }

    // Takes a frame with a good CRC, spoils it in one place and expects a refusal: first the two
    // CRC bytes exchanged, then each of the 7 * 8 = 56 single-bit flips, in payload and CRC alike.
    void everyCorruptionFails() {
        const Bytes good = hex("01 03 02 00 EB F8 0B");
        QVERIFY(tvk58::CheckCRC(good));
        Bytes swapped = good;
        // F8 0B becomes 0B F8, which catches a checker that takes the high byte first.
        std::swap(swapped[5], swapped[6]);
        QVERIFY(!tvk58::CheckCRC(swapped));
        for (std::size_t i = 0; i < good.size(); ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                Bytes flipped = good;
                flipped[i] ^= std::uint8_t(1u << bit);
                QVERIFY2(!tvk58::CheckCRC(flipped), qPrintable(show(flipped)));
            }
        }
        // Nums larger than the data is never a read past the end.
        QVERIFY(!tvk58::CheckCRC(good, 100));
    }

    void hexText() {
        QCOMPARE(show(Bytes{0x0A}), QByteArray("0A"));
        QCOMPARE(show(Bytes{}), QByteArray(""));
        const Bytes frame = hex("01 03 00 00 00 01 84 0a");
        QCOMPARE(show(frame), QByteArray("01 03 00 00 00 01 84 0A"));
        // Eight bytes give 16 digits and 7 separators, 23 characters, so no blank trails.
        QCOMPARE(show(frame).size(), 23);
        QCOMPARE(show(hex("  01 03 01 0e 00 01 ")), QByteArray("01 03 01 0E 00 01"));
        QCOMPARE(show(hex("ab CD eF")), QByteArray("AB CD EF"));
        QCOMPARE(show(*tvk58::GetByteArrForHexString("01,fe", ",")), QByteArray("01 FE"));
    }

    void malformedTextRefused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("only blanks") << QByteArray("   ");
        QTest::newRow("two blanks in a row") << QByteArray("01  03");
        QTest::newRow("not hex") << QByteArray("01 0G");
        QTest::newRow("sign") << QByteArray("01 -1");
        QTest::newRow("three digits") << QByteArray("01 100");
        QTest::newRow("above FF") << QByteArray("1FF");
        QTest::newRow("one digit") << QByteArray("1 03");
        QTest::newRow("tab") << QByteArray("01\t03");
        QTest::newRow("non-ascii") << QByteArray("01 \xE4\xB8\x80");
        // The blank is the delimiter here, so the comma becomes a token of its own and is no hex
        // byte.
        QTest::newRow("trailing delimiter inside") << QByteArray("01 03 ,");
    }
    void malformedTextRefused() {
        QFETCH(QByteArray, text);
        QVERIFY(!tvk58::GetByteArrForHexString(text.toStdString()));
        QVERIFY(!tvk58::BuildRequestFrame(text.toStdString()));
    }

    void requestFrames() {
        QCOMPARE(show(*tvk58::BuildRequestFrame("01 03 00 00 00 01")),
                 QByteArray("01 03 00 00 00 01 84 0A"));
        QCOMPARE(show(*tvk58::BuildRequestFrame("00 03 00 00 00 05")),
                 QByteArray("00 03 00 00 00 05 84 18"));
        QVERIFY(tvk58::CheckCRC(*tvk58::BuildRequestFrame("01 06 00 04 ff f1")));
        QVERIFY(!tvk58::GetByteArrForHexString("01 03", ""));
    }

    void frameSilence_data() {
        QTest::addColumn<int>("baud");
        QTest::addColumn<bool>("parity");
        QTest::addColumn<bool>("twoStop");
        QTest::addColumn<uint>("us");
        // The silence is 3.5 characters, rounded to whole microseconds. 8N1 has 10 bits per
        // character, so 35 / 9600 s is 3645.8, hence 3646. 8O2 has 12 bits with start, parity and
        // two stops, and 42 / 9600 s is exactly 4375.
        QTest::newRow("9600 8N1") << 9600 << false << false << 3646u;
        QTest::newRow("9600 8O2") << 9600 << true << true << 4375u;
        QTest::newRow("300 8N1") << 300 << false << false << 116667u;
        QTest::newRow("19200 8N1") << 19200 << false << false << 1823u;
        QTest::newRow("above 19200: fixed") << 38400 << false << false << 1750u;
        // A speed of 0 has to take the fixed value too, as the formula would divide by it.
        QTest::newRow("no speed: fixed") << 0 << false << false << 1750u;
    }
    void frameSilence() {
        QFETCH(int, baud);
        QFETCH(bool, parity);
        QFETCH(bool, twoStop);
        QFETCH(uint, us);
        QCOMPARE(uint(tvk58::RtuFrameSilenceUs(baud, tvk58::RtuBitsPerCharacter(parity, twoStop))), us);
    }
};

QTEST_GUILESS_MAIN(TestCodec)
#include "test_codec.moc"
