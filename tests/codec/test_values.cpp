// Between controls and registers: the typed value a reply decodes to and what it makes a control
// show, the value word a set button writes, what is refused before anything is sent, the station
// byte and the exception line.
#include "values.h"

#include <QTest>

using namespace tvk58;
using What = Shown::What;
using Kind = Decoded::Kind;

// These declarations have to stand at global scope, outside the unnamed namespace below, and spell
// the types in full. They let the enums serve as table columns, which Qt Test keeps in QVariant.
Q_DECLARE_METATYPE(tvk58::Shown::What)
Q_DECLARE_METATYPE(tvk58::Decoded::Kind)
Q_DECLARE_METATYPE(tvk58::ValueError)

namespace {

// Reads the bytes as UTF-8, so the Chinese texts compare as characters and a failure prints them
// legibly.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Ends the whole run on an unknown name, because a misspelt row in a table is an error in the test
// and not a result to report. Callers can therefore use the reference without a check.
const regs::RegisterRow& row(const char* name) {
    const regs::RegisterRow* r = regs::FindByName(name);
    if (!r) {
        qFatal("no register row %s", name);
    }
    return *r;
}

// A register's setting by its field name, "#1" after the name for its second one (the off of an
// on/off pair).
struct Setter {
    // The two pointers belong together: EncodeValue takes the setting for how to encode and the
    // row for what it applies to. Neither is owned here; the setting points into the row's own set
    // array.
    const regs::RegisterRow* row;
    const regs::Setting* setting;
};
// Turns a name from a table into a row and one of its settings. "auto-send#1" loses its last two
// characters, is looked up as "auto-send" and yields set[1]; plain "auto-send" yields set[0].
Setter setter(const QString& name) {
    const bool second = name.endsWith("#1");
    // Kept in a variable of its own so that the bytes behind constData() outlive the lookup.
    const QByteArray field = (second ? name.chopped(2) : name).toUtf8();
    const regs::RegisterRow* r = regs::FindByName(field.constData());
    // A setting slot that is not used holds Encode::None. Asking for the off half of a register
    // that has no pair stops the run here, so no test goes on with an empty setting.
    if (!r || r->set[second ? 1 : 0].encoding == regs::Encode::None) {
        qFatal("no setting %s", qPrintable(name));
    }
    return {r, &r->set[second ? 1 : 0]};
}

// Leaves the last argument of EncodeValue at its default, which rounds a value between two steps.
// The fractions test calls EncodeValue directly because it needs to choose.
Checked<std::uint16_t> encode(const QString& setting, const QString& text, int position) {
    const Setter s = setter(setting);
    return EncodeValue(*s.row, *s.setting, text.toStdString(), position);
}

// A frame as the module sends it: the given bytes and their CRC.
Bytes framed(const char* hex) { return AppendCRC(*GetByteArrForHexString(hex)); }

} // namespace

class TestValues : public QObject {
    Q_OBJECT
private slots:
    // Each row is one reply and what its control should show. Position and colour carry -1 and 0
    // where they play no part, so the what column is the one that says which of the others matter.
    void decoding_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("reply"); // without its CRC
        QTest::addColumn<What>("what");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<uint>("colour");
        // clang-format off
        QTest::newRow("F8 00 is the error mark") << "temperature" << "01 03 02 F8 00" << What::Text << "错误" << -1 << 0u;
        // The word is signed tenths: FF FB is -5, shown as -0.5. Working on the magnitude matters
        // here, since -5 / 10 in whole numbers is 0 and would lose the sign.
        QTest::newRow("FF FB") << "temperature" << "01 03 02 FF FB" << What::Text << "-0.5" << -1 << 0u;
        QTest::newRow("00 EB") << "temperature" << "01 03 02 00 EB" << What::Text << "23.5" << -1 << 0u;
        // 0x64 is 100 tenths. A fraction of zero is dropped together with its point, so the text
        // is "10" and not "10.0".
        QTest::newRow("00 64 shows no point") << "temperature" << "01 03 02 00 64" << What::Text << "10" << -1 << 0u;
        QTest::newRow("00 00") << "temperature" << "01 03 02 00 00" << What::Text << "0" << -1 << 0u;
        QTest::newRow("module temperature error mark") << "module-temperature" << "01 03 02 F8 00" << What::Text << "错误" << -1 << 0u;
        // The same word F8 00 that marks an error for the two temperatures is an ordinary value
        // here: -2048 tenths, or -204.8. The mark belongs to the register's row and not to the
        // word.
        QTest::newRow("calibration has no error mark") << "sensor-calibration" << "01 03 02 F8 00" << What::Text << "-204.8" << -1 << 0u;
        QTest::newRow("80 00") << "cold-junction-calibration" << "01 03 02 80 00" << What::Text << "-3276.8" << -1 << 0u;
        QTest::newRow("7F FF") << "pwm-upper-temperature" << "01 03 02 7F FF" << What::Text << "3276.7" << -1 << 0u;
        // The high byte is ignored: 0F is 15 tenths, 1.5. Taking the whole word 0x010F would show
        // 27.1.
        QTest::newRow("low byte in tenths") << "auto-send-interval" << "01 03 02 01 0F" << What::Text << "1.5" << -1 << 0u;
        // Again the low byte alone, this time in whole units: 0x2C is 44, while the full word
        // would be 300. The station row below has the same word and does show 300.
        QTest::newRow("low byte, DE advance") << "de-advance" << "01 03 02 01 2C" << What::Text << "44" << -1 << 0u;
        QTest::newRow("low byte, DE delay") << "de-delay" << "01 03 02 01 2C" << What::Text << "44" << -1 << 0u;
        QTest::newRow("low byte, prescaler") << "pwm-prescaler" << "01 03 02 01 2C" << What::Text << "44" << -1 << 0u;
        // Decoded as unsigned although the setting for the same register encodes a signed word.
        // Writing -1 therefore reads back as 65535.
        QTest::newRow("unsigned word") << "pwm-value" << "01 03 02 FF FF" << What::Text << "65535" << -1 << 0u;
        QTest::newRow("station word") << "station" << "01 03 02 01 2C" << What::Text << "300" << -1 << 0u;
        QTest::newRow("bt 00 08 selects 43000's position") << "baud" << "01 03 02 00 08" << What::Select << "" << 8 << 0u;
        QTest::newRow("bt 00 0B") << "baud" << "01 03 02 00 0B" << What::Select << "" << 11 << 0u;
        // The list ends at position 11, so 12 has nothing to select and the control keeps what it
        // showed.
        QTest::newRow("bt 00 0C has no entry") << "baud" << "01 03 02 00 0C" << What::Unchanged << "" << -1 << 0u;
        // The high byte 01 plays no part: byte 4 of the reply holds 02, and that is the position.
        QTest::newRow("list reads byte 4 only") << "parity" << "01 03 02 01 02" << What::Select << "" << 2 << 0u;
        QTest::newRow("protocol 00 05") << "auto-send-protocol" << "01 03 02 00 05" << What::Unchanged << "" << -1 << 0u;
        QTest::newRow("sensor 00 10 is K") << "sensor" << "01 03 02 00 10" << What::Select << "" << 2 << 0u;
        QTest::newRow("sensor 00 1E is RES") << "sensor" << "01 03 02 00 1E" << What::Select << "" << 10 << 0u;
        // Two different failures for the sensor. 05 is no code at all, so the selection is
        // cleared. 1F in the next row is a known code for position 11, but the list has no entry
        // there, so the control is left alone.
        QTest::newRow("sensor 00 05 is no code") << "sensor" << "01 03 02 00 05" << What::SelectNothing << "" << -1 << 0u;
        QTest::newRow("sensor 00 1F has no entry") << "sensor" << "01 03 02 00 1F" << What::Unchanged << "" << -1 << 0u;
        // Black is 0, the same colour that rows without a lamp carry, so a lamp turned black is
        // told from no change by what and not by the colour.
        QTest::newRow("lamp black") << "auto-send" << "01 03 02 00 00" << What::LampColour << "" << -1 << 0x000000u;
        QTest::newRow("lamp red") << "auto-send" << "01 03 02 00 01" << What::LampColour << "" << -1 << 0x0000FFu;
        // A write echo holds the register in bytes 2 and 3 and the value in bytes 4 and 5, unlike
        // a read answer. The reset counts as confirmed when the value is 5A A5; the next row
        // echoes 00 01 and confirms nothing.
        QTest::newRow("reset echo") << "reset" << "01 06 01 09 5A A5" << What::ResetConfirmed << "" << -1 << 0u;
        QTest::newRow("echo of another value") << "reset" << "01 06 01 09 00 01" << What::Unchanged << "" << -1 << 0u;
        // Station 7 and function 04 decode all the same. Whether a frame answers the request at
        // all is decided by MatchReply, so a caller has to settle that before it decodes.
        QTest::newRow("station and function not compared") << "temperature" << "07 04 02 00 EB" << What::Text << "23.5" << -1 << 0u;
        // The rule's data bytes must stand in front of the CRC: a reply too short for them changes nothing.
        QTest::newRow("6 bytes: CRC where the value was") << "temperature" << "01 03 02 00" << What::Unchanged << "" << -1 << 0u;
        QTest::newRow("6 bytes under a low-byte rule") << "de-advance" << "01 03 02 00" << What::Unchanged << "" << -1 << 0u;
        // With its CRC this frame has 7 bytes, and the second value byte would be the first CRC
        // byte. The reset needs both value bytes in front of the CRC.
        QTest::newRow("7-byte reset reply") << "reset" << "01 06 01 09 5A" << What::Unchanged << "" << -1 << 0u;
        QTest::newRow("3 bytes") << "auto-send" << "01" << What::Unchanged << "" << -1 << 0u;
        // An exception reply carries no value, whatever its length.
        QTest::newRow("exception under the lamp") << "auto-send" << "01 83 02" << What::Unchanged << "" << -1 << 0u;
        // An exception frame is 5 bytes long, so a rule that reads byte 4 would find a CRC byte
        // there and might select an arbitrary entry.
        QTest::newRow("exception under a list") << "de-level" << "01 83 02" << What::Unchanged << "" << -1 << 0u;
        QTest::newRow("exception under a text") << "pwm-value" << "01 83 02" << What::Unchanged << "" << -1 << 0u;
        QTest::newRow("exception to the reset") << "reset" << "01 86 04" << What::Unchanged << "" << -1 << 0u;
        // clang-format on
    }
    void decoding() {
        QFETCH(QString, field);
        QFETCH(QString, reply);
        QFETCH(What, what);
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(uint, colour);
        // The CRC is added here, so the reply column's byte counts are two short of the frame that
        // is decoded.
        const Shown shown = DecodeReply(row(qPrintable(field)), framed(qPrintable(reply)));
        QCOMPARE(shown.what, what);
        QCOMPARE(q(shown.text), text);
        // The position is compared for Select alone, while text and colour are compared in every
        // row: a rule that sets one of those by mistake fails even where what is right.
        if (what == What::Select) {
            QCOMPARE(shown.position, position);
        }
        QCOMPARE(shown.colour, colour);
    }

    // The typed value of every readable register for a few words, each row as the window and the
    // JSON document showed it: the kind, the number a script compares, the texts in the module's
    // words and in English (empty: no entry), and the unit.
    void decodedValues_data() {
        // Each row gives a full 16-bit word, even for registers that decode the low byte alone.
        // Words such as F800 and 012C return under many registers to show how differently the same
        // bits are read.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("word");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("position"); // for an entry, or a list value without one
        QTest::addColumn<QString>("number"); // empty: none
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("unit");
        // clang-format off
        QTest::newRow("temperature 00EB") << "temperature" << 0x00EB << Kind::Number << -1 << "23.5" << "23.5" << "23.5" << "°C";
        QTest::newRow("temperature 8000") << "temperature" << 0x8000 << Kind::Number << -1 << "-3276.8" << "-3276.8" << "-3276.8" << "°C";
        // A sensor fault has a text in both languages but no number, so a script cannot mistake it
        // for a temperature. The unit stays, as it belongs to the register.
        QTest::newRow("temperature F800") << "temperature" << 0xF800 << Kind::SensorFault << -1 << "" << "错误" << "error" << "°C";
        QTest::newRow("temperature FFFB") << "temperature" << 0xFFFB << Kind::Number << -1 << "-0.5" << "-0.5" << "-0.5" << "°C";
        QTest::newRow("station 0000") << "station" << 0x0000 << Kind::Number << -1 << "0" << "0" << "0" << "";
        QTest::newRow("station 012C") << "station" << 0x012C << Kind::Number << -1 << "300" << "300" << "300" << "";
        QTest::newRow("station FFFF") << "station" << 0xFFFF << Kind::Number << -1 << "65535" << "65535" << "65535" << "";
        // The number of a list entry is what the entry says, 600, and not its position 1. Entries
        // that are no numerals, such as the parity names, leave the number column empty.
        QTest::newRow("baud 0001") << "baud" << 0x0001 << Kind::Entry << 1 << "600" << "600" << "600" << "bit/s";
        QTest::newRow("baud 000B") << "baud" << 0x000B << Kind::Entry << 11 << "115200" << "115200" << "115200" << "bit/s";
        // Without an entry there are no number and no texts, but the position 12 is kept, so the
        // caller can still say what the module sent.
        QTest::newRow("baud 000C") << "baud" << 0x000C << Kind::NoEntry << 12 << "" << "" << "" << "bit/s";
        // The low byte of F800 is 0, which picks the first entry. The fault mark has no meaning
        // for a list.
        QTest::newRow("baud F800") << "baud" << 0xF800 << Kind::Entry << 0 << "300" << "300" << "300" << "bit/s";
        QTest::newRow("sensor-calibration 00EB") << "sensor-calibration" << 0x00EB << Kind::Number << -1 << "23.5" << "23.5" << "23.5" << "°C";
        QTest::newRow("sensor-calibration 8000") << "sensor-calibration" << 0x8000 << Kind::Number << -1 << "-3276.8" << "-3276.8" << "-3276.8" << "°C";
        QTest::newRow("sensor-calibration F800") << "sensor-calibration" << 0xF800 << Kind::Number << -1 << "-204.8" << "-204.8" << "-204.8" << "°C";
        QTest::newRow("sensor-calibration FFFB") << "sensor-calibration" << 0xFFFB << Kind::Number << -1 << "-0.5" << "-0.5" << "-0.5" << "°C";
        QTest::newRow("module-temperature 00EB") << "module-temperature" << 0x00EB << Kind::Number << -1 << "23.5" << "23.5" << "23.5" << "°C";
        QTest::newRow("module-temperature 8000") << "module-temperature" << 0x8000 << Kind::Number << -1 << "-3276.8" << "-3276.8" << "-3276.8" << "°C";
        QTest::newRow("module-temperature F800") << "module-temperature" << 0xF800 << Kind::SensorFault << -1 << "" << "错误" << "error" << "°C";
        QTest::newRow("module-temperature FFFB") << "module-temperature" << 0xFFFB << Kind::Number << -1 << "-0.5" << "-0.5" << "-0.5" << "°C";
        QTest::newRow("cold-junction-calibration 00EB") << "cold-junction-calibration" << 0x00EB << Kind::Number << -1 << "23.5" << "23.5" << "23.5" << "°C";
        QTest::newRow("cold-junction-calibration 8000") << "cold-junction-calibration" << 0x8000 << Kind::Number << -1 << "-3276.8" << "-3276.8" << "-3276.8" << "°C";
        QTest::newRow("cold-junction-calibration F800") << "cold-junction-calibration" << 0xF800 << Kind::Number << -1 << "-204.8" << "-204.8" << "-204.8" << "°C";
        QTest::newRow("cold-junction-calibration FFFB") << "cold-junction-calibration" << 0xFFFB << Kind::Number << -1 << "-0.5" << "-0.5" << "-0.5" << "°C";
        // 05 is no sensor code and gives position -1. 001F below is a code whose position 11 lies
        // behind the last entry. Both end as NoEntry, and the position tells them apart.
        QTest::newRow("sensor 0005") << "sensor" << 0x0005 << Kind::NoEntry << -1 << "" << "" << "" << "";
        QTest::newRow("sensor 0010") << "sensor" << 0x0010 << Kind::Entry << 2 << "" << "K" << "K" << "";
        QTest::newRow("sensor 001E") << "sensor" << 0x001E << Kind::Entry << 10 << "" << "RES" << "RES" << "";
        QTest::newRow("sensor 001F") << "sensor" << 0x001F << Kind::NoEntry << 11 << "" << "" << "" << "";
        QTest::newRow("stop 0001") << "stop" << 0x0001 << Kind::Entry << 1 << "1.5" << "1.5" << "1.5" << "";
        QTest::newRow("stop 000B") << "stop" << 0x000B << Kind::NoEntry << 11 << "" << "" << "" << "";
        QTest::newRow("stop 000C") << "stop" << 0x000C << Kind::NoEntry << 12 << "" << "" << "" << "";
        // The number compares by value and the text keeps the entry's spelling, hence 1 beside
        // "1.0".
        QTest::newRow("stop F800") << "stop" << 0xF800 << Kind::Entry << 0 << "1" << "1.0" << "1.0" << "";
        QTest::newRow("parity 0001") << "parity" << 0x0001 << Kind::Entry << 1 << "" << "ODD" << "ODD" << "";
        QTest::newRow("parity 000B") << "parity" << 0x000B << Kind::NoEntry << 11 << "" << "" << "" << "";
        QTest::newRow("parity 000C") << "parity" << 0x000C << Kind::NoEntry << 12 << "" << "" << "" << "";
        QTest::newRow("parity F800") << "parity" << 0xF800 << Kind::Entry << 0 << "" << "NONE" << "NONE" << "";
        QTest::newRow("auto-send 0000") << "auto-send" << 0x0000 << Kind::Switch << -1 << "" << "off" << "off" << "";
        QTest::newRow("auto-send 0001") << "auto-send" << 0x0001 << Kind::Switch << -1 << "" << "on" << "on" << "";
        // Any low byte other than 0 counts as on, so 0002 is on. 8000 in the next row has a low
        // byte of 0 and is off, although the word itself is not 0.
        QTest::newRow("auto-send 0002") << "auto-send" << 0x0002 << Kind::Switch << -1 << "" << "on" << "on" << "";
        QTest::newRow("auto-send 8000") << "auto-send" << 0x8000 << Kind::Switch << -1 << "" << "off" << "off" << "";
        QTest::newRow("auto-send-interval 0005") << "auto-send-interval" << 0x0005 << Kind::Number << -1 << "0.5" << "0.5" << "0.5" << "s";
        // 0x2C is 44 tenths, so 4.4 s. FFFF gives 25.5 s, the most that a low byte can express.
        QTest::newRow("auto-send-interval 012C") << "auto-send-interval" << 0x012C << Kind::Number << -1 << "4.4" << "4.4" << "4.4" << "s";
        QTest::newRow("auto-send-interval FFFF") << "auto-send-interval" << 0xFFFF << Kind::Number << -1 << "25.5" << "25.5" << "25.5" << "s";
        // One of the entries whose wording differs by language. The text column holds the module's
        // own words and the English column a name without blanks.
        QTest::newRow("auto-send-protocol 0001") << "auto-send-protocol" << 0x0001 << Kind::Entry << 1 << "" << "协议2" << "protocol-2" << "";
        QTest::newRow("auto-send-protocol 000B") << "auto-send-protocol" << 0x000B << Kind::NoEntry << 11 << "" << "" << "" << "";
        QTest::newRow("auto-send-protocol 000C") << "auto-send-protocol" << 0x000C << Kind::NoEntry << 12 << "" << "" << "" << "";
        QTest::newRow("auto-send-protocol F800") << "auto-send-protocol" << 0xF800 << Kind::Entry << 0 << "" << "协议1" << "protocol-1" << "";
        QTest::newRow("id 0000") << "id" << 0x0000 << Kind::Number << -1 << "0" << "0" << "0" << "";
        QTest::newRow("id 012C") << "id" << 0x012C << Kind::Number << -1 << "300" << "300" << "300" << "";
        QTest::newRow("id FFFF") << "id" << 0xFFFF << Kind::Number << -1 << "65535" << "65535" << "65535" << "";
        QTest::newRow("resistance 0000") << "resistance" << 0x0000 << Kind::Number << -1 << "0" << "0" << "0" << "";
        QTest::newRow("resistance 012C") << "resistance" << 0x012C << Kind::Number << -1 << "300" << "300" << "300" << "";
        QTest::newRow("resistance FFFF") << "resistance" << 0xFFFF << Kind::Number << -1 << "65535" << "65535" << "65535" << "";
        QTest::newRow("de-level 0001") << "de-level" << 0x0001 << Kind::Entry << 1 << "" << "RS485_DE高电平" << "RS485-DE-high" << "";
        QTest::newRow("de-level 000B") << "de-level" << 0x000B << Kind::NoEntry << 11 << "" << "" << "" << "";
        QTest::newRow("de-level 000C") << "de-level" << 0x000C << Kind::NoEntry << 12 << "" << "" << "" << "";
        QTest::newRow("de-level F800") << "de-level" << 0xF800 << Kind::Entry << 0 << "" << "RS485_DE低电平" << "RS485-DE-low" << "";
        QTest::newRow("de-advance 0005") << "de-advance" << 0x0005 << Kind::Number << -1 << "5" << "5" << "5" << "µs";
        QTest::newRow("de-advance 012C") << "de-advance" << 0x012C << Kind::Number << -1 << "44" << "44" << "44" << "µs";
        QTest::newRow("de-advance FFFF") << "de-advance" << 0xFFFF << Kind::Number << -1 << "255" << "255" << "255" << "µs";
        QTest::newRow("de-delay 0005") << "de-delay" << 0x0005 << Kind::Number << -1 << "5" << "5" << "5" << "µs";
        QTest::newRow("de-delay 012C") << "de-delay" << 0x012C << Kind::Number << -1 << "44" << "44" << "44" << "µs";
        QTest::newRow("de-delay FFFF") << "de-delay" << 0xFFFF << Kind::Number << -1 << "255" << "255" << "255" << "µs";
        QTest::newRow("pwm-prescaler 0005") << "pwm-prescaler" << 0x0005 << Kind::Number << -1 << "5" << "5" << "5" << "";
        QTest::newRow("pwm-prescaler 012C") << "pwm-prescaler" << 0x012C << Kind::Number << -1 << "44" << "44" << "44" << "";
        QTest::newRow("pwm-prescaler FFFF") << "pwm-prescaler" << 0xFFFF << Kind::Number << -1 << "255" << "255" << "255" << "";
        QTest::newRow("pwm-value 0000") << "pwm-value" << 0x0000 << Kind::Number << -1 << "0" << "0" << "0" << "";
        QTest::newRow("pwm-value 012C") << "pwm-value" << 0x012C << Kind::Number << -1 << "300" << "300" << "300" << "";
        QTest::newRow("pwm-value FFFF") << "pwm-value" << 0xFFFF << Kind::Number << -1 << "65535" << "65535" << "65535" << "";
        QTest::newRow("pwm-upper-temperature 00EB") << "pwm-upper-temperature" << 0x00EB << Kind::Number << -1 << "23.5" << "23.5" << "23.5" << "°C";
        QTest::newRow("pwm-upper-temperature 8000") << "pwm-upper-temperature" << 0x8000 << Kind::Number << -1 << "-3276.8" << "-3276.8" << "-3276.8" << "°C";
        // Neither of the PWM limits nor the calibrations treat F800 as a fault; they read it as
        // -204.8.
        QTest::newRow("pwm-upper-temperature F800") << "pwm-upper-temperature" << 0xF800 << Kind::Number << -1 << "-204.8" << "-204.8" << "-204.8" << "°C";
        QTest::newRow("pwm-upper-temperature FFFB") << "pwm-upper-temperature" << 0xFFFB << Kind::Number << -1 << "-0.5" << "-0.5" << "-0.5" << "°C";
        QTest::newRow("pwm-lower-temperature 00EB") << "pwm-lower-temperature" << 0x00EB << Kind::Number << -1 << "23.5" << "23.5" << "23.5" << "°C";
        QTest::newRow("pwm-lower-temperature 8000") << "pwm-lower-temperature" << 0x8000 << Kind::Number << -1 << "-3276.8" << "-3276.8" << "-3276.8" << "°C";
        QTest::newRow("pwm-lower-temperature F800") << "pwm-lower-temperature" << 0xF800 << Kind::Number << -1 << "-204.8" << "-204.8" << "-204.8" << "°C";
        QTest::newRow("pwm-lower-temperature FFFB") << "pwm-lower-temperature" << 0xFFFB << Kind::Number << -1 << "-0.5" << "-0.5" << "-0.5" << "°C";
        // clang-format on
    }
    void decodedValues() {
        QFETCH(QString, field);
        QFETCH(int, word);
        QFETCH(Kind, kind);
        QFETCH(int, position);
        QFETCH(QString, number);
        QFETCH(QString, text);
        QFETCH(QString, english);
        QFETCH(QString, unit);
        const regs::RegisterRow& r = row(qPrintable(field));
        // Builds the reply a module would send for one register: station 1, function 03, two data
        // bytes, high byte first, and the CRC. The casts keep 8 bits each, so 0x012C becomes 01
        // and 2C.
        const Decoded read = DecodeValue(r, AppendCRC(Bytes{1, 0x03, 2, std::uint8_t(word >> 8), std::uint8_t(word)}));
        // The same word without a frame around it. Both ways must give the same value, which is
        // why the loop below puts them through identical checks.
        const Decoded fromWord = DecodeWord(r, std::uint16_t(word));
        for (const Decoded& value : {read, fromWord}) {
            QCOMPARE(value.kind, kind);
            // The raw word stays complete even where the decoding uses half of it: for de-advance
            // 012C raw is 300 while the number is 44.
            QCOMPARE(int(value.raw), word);
            if (kind == Kind::Entry || kind == Kind::NoEntry) {
                // A position has a meaning for list values alone, so it is not compared for the
                // other kinds.
                QCOMPARE(value.position, position);
            }
            // Checked before the value, so that a missing number and a number of 0 cannot be
            // confused.
            QCOMPARE(value.Number().has_value(), !number.isEmpty());
            if (value.Number()) {
                // Compared with == on purpose, because QCOMPARE allows doubles a small difference.
                // The number has to be the very double that its decimal text parses to, and 17
                // digits are enough to show a deviation in the last bit.
                QVERIFY2(*value.Number() == number.toDouble(), qPrintable(QString::number(*value.Number(), 'g', 17)));
            }
            // An absent text and an empty one count as equal here, since an empty column stands
            // for no entry.
            QCOMPARE(q(value.Text().value_or("")), text);
            QCOMPARE(q(value.EnglishText().value_or("")), english);
            QCOMPARE(q(std::string(value.Unit())), unit);
        }
        // What the control shows is the same value.
        const Shown shown = ShownOf(read);
        // Ties the two stages together: ShownOf turns the decoded value into what the control
        // shows, and its text must be the value's own text. Lamp colours and unchanged controls
        // are left to the decoding test.
        if (shown.what == What::Text) {
            QCOMPARE(q(shown.text), text);
        } else if (shown.what == What::Select) {
            // For a list the control gets a position and not a text, so the entry behind it is
            // looked up in the row and compared with the decoded text.
            QCOMPARE(q(std::string(r.entries[std::size_t(shown.position)])), text);
        }
    }

    // Tests the bare conversion from number to word. No register is involved and so no range
    // either: some words below come from numbers that a real setting would refuse.
    void encodings_data() {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("word"); // -1: the encoding cannot carry it
        // The encoding travels through the table as an int, which spares another metatype
        // declaration; the test casts it back.
        const int tenths = int(regs::Encode::Tenths);
        const int whole = int(regs::Encode::WholeNumber);
        const int word = int(regs::Encode::SignedWord);
        // Halves go to the even neighbour: 0.25 is 2.5 tenths and becomes 2, while 0.75 in the
        // next row is 7.5 and becomes 8. Rounding halves away from zero would give 3 for the
        // first.
        QTest::newRow("tenths 0.25, half to even") << tenths << "0.25" << 0x0002;
        QTest::newRow("tenths 0.75, half to even") << tenths << "0.75" << 0x0008;
        QTest::newRow("tenths 0.05") << tenths << "0.05" << 0x0000;
        // -15 tenths in two's complement is FFF1.
        QTest::newRow("tenths -1.5") << tenths << "-1.5" << 0xFFF1;
        QTest::newRow("tenths 12.7") << tenths << "12.7" << 0x007F;
        QTest::newRow("tenths -12.8") << tenths << "-12.8" << 0xFF80;
        QTest::newRow("tenths 3276.7") << tenths << "3276.7" << 0x7FFF;
        QTest::newRow("tenths -3276.8") << tenths << "-3276.8" << 0x8000;
        // 32767.5 tenths round to 32768, one more than a signed word holds. The limit is therefore
        // checked after rounding.
        QTest::newRow("tenths 3276.75 rounds past") << tenths << "3276.75" << -1;
        QTest::newRow("tenths -3276.9") << tenths << "-3276.9" << -1;
        QTest::newRow("whole 300") << whole << "300" << 0x012C;
        QTest::newRow("whole 255") << whole << "255" << 0x00FF;
        // The two bytes are worked out separately with a division that truncates toward zero: -1 /
        // 256 is 0 for the high byte, and the remainder -1 is FF as a byte. The result 00FF
        // differs from the FFFF that SignedWord gives for the same -1.
        QTest::newRow("whole -1, high div 256 and low mod 256") << whole << "-1" << 0x00FF;
        // 65536 / 256 is 256, which is 00 in a byte, and the remainder is 0. The number vanishes
        // without an error at this stage, so it takes a range to refuse it.
        QTest::newRow("whole 65536, high div 256 and low mod 256") << whole << "65536" << 0x0000;
        // -256 / 256 is -1, hence FF in the high byte, and nothing remains for the low one.
        QTest::newRow("whole -256") << whole << "-256" << 0xFF00;
        QTest::newRow("whole 2.5") << whole << "2.5" << 0x0002;
        QTest::newRow("whole 3.5") << whole << "3.5" << 0x0004;
        // 2147483648 is 2 to the 31st, one past the largest signed 32-bit number, and from there
        // the encoding gives up instead of wrapping.
        QTest::newRow("whole beyond 32 bits") << whole << "2147483648" << -1;
        QTest::newRow("signed -1") << word << "-1" << 0xFFFF;
        QTest::newRow("signed 1000") << word << "1000" << 0x03E8;
        QTest::newRow("signed 2.5") << word << "2.5" << 0x0002;
        QTest::newRow("signed -32768") << word << "-32768" << 0x8000;
        QTest::newRow("signed 32768") << word << "32768" << -1;
    }
    void encodings() {
        QFETCH(int, encoding);
        QFETCH(QString, input);
        QFETCH(int, word);
        const auto x = ReadNumber(input.toStdString());
        QVERIFY(x);
        const auto got = EncodeNumber(regs::Encode(encoding), *x);
        // No 16-bit word is negative, so -1 can stand for an empty result without hiding a real
        // one.
        QCOMPARE(got ? int(*got) : -1, word);
    }

    // What each setting writes for what is typed or chosen, ranges included.
    void accepted_data() {
        // Text and position are alternatives: settings for typed numbers use the text, lists use
        // the position, and fixed settings use neither. The unused one is an empty text or -1.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("word");
        QTest::newRow("tadjust 12.7") << "sensor-calibration" << "12.7" << -1 << 0x007F;
        QTest::newRow("ntcjust -12.8") << "cold-junction-calibration" << "-12.8" << -1 << 0xFF80;
        // 12.74 is 127.4 tenths and rounds to 127, the upper limit. The range applies to the
        // rounded step, so 12.74 is taken while 12.75, which rounds to 128, appears among the
        // refusals.
        QTest::newRow("ntcjust 12.74 rounds into range") << "cold-junction-calibration" << "12.74" << -1 << 0x007F;
        QTest::newRow("blanks at the ends") << "sensor-calibration" << " -1.5 " << -1 << 0xFFF1;
        QTest::newRow("SNEDTIME 0.1") << "auto-send-interval" << "0.1" << -1 << 0x0001;
        QTest::newRow("SNEDTIME 25.5") << "auto-send-interval" << "25.5" << -1 << 0x00FF;
        QTest::newRow("station 0") << "station" << "0" << -1 << 0x0000;
        QTest::newRow("station 255") << "station" << "255" << -1 << 0x00FF;
        QTest::newRow("DEAT 1") << "de-advance" << "1" << -1 << 0x0001;
        QTest::newRow("DEDT 255") << "de-delay" << "255" << -1 << 0x00FF;
        // 254.5 lies between two whole numbers and goes to the even one, 254 or FE.
        QTest::newRow("PWM_PSC 254.5 to even") << "pwm-prescaler" << "254.5" << -1 << 0x00FE;
        QTest::newRow("DACOUT_H 3276.7") << "pwm-upper-temperature" << "3276.7" << -1 << 0x7FFF;
        QTest::newRow("DACOUT_L -3276.8") << "pwm-lower-temperature" << "-3276.8" << -1 << 0x8000;
        // The typed range of this register is signed, so -1 is the way to write FFFF; 65535 is
        // refused.
        QTest::newRow("PWM_DATA -1") << "pwm-value" << "-1" << -1 << 0xFFFF;
        QTest::newRow("PWM_DATA 32767") << "pwm-value" << "32767" << -1 << 0x7FFF;
        QTest::newRow("bt 115200") << "baud" << "" << 11 << 0x000B;
        QTest::newRow("usart_PS EVEN") << "parity" << "" << 2 << 0x0002;
        QTest::newRow("usart_stop 2.0") << "stop" << "" << 2 << 0x0002;
        QTest::newRow("DEP first") << "de-level" << "" << 0 << 0x0000;
        // What is written is the code of the chosen sensor and not its place in the list: position
        // 2 becomes 0x10. The other lists, as in the rows for baud and parity, write the position
        // itself.
        QTest::newRow("sensor K") << "sensor" << "" << 2 << 0x0010;
        QTest::newRow("sensor RES") << "sensor" << "" << 10 << 0x001E;
        QTest::newRow("protocol 2") << "auto-send-protocol" << "" << 1 << 0x0001;
        // On and off are two settings of one register with fixed words, 1 for the first and 0 for
        // the one marked "#1". They succeed with no text and no selection.
        QTest::newRow("auto-send on") << "auto-send" << "" << -1 << 0x0001;
        QTest::newRow("auto-send off") << "auto-send#1" << "" << -1 << 0x0000;
        QTest::newRow("enter setting") << "setting-mode" << "" << -1 << 0x0001;
        QTest::newRow("leave setting") << "setting-mode#1" << "" << -1 << 0x0000;
        // The expected words for restart and reset come from the module's constants, so this
        // checks that the table uses the same codes as the rest of the program.
        QTest::newRow("restart") << "restart" << "" << -1 << int(module::kRestartCode);
        QTest::newRow("reset") << "reset" << "" << -1 << int(module::kResetCode);
    }
    void accepted() {
        QFETCH(QString, setting);
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, word);
        const auto got = encode(setting, text, position);
        // Shows the refusal's own message if a value that should pass is turned down. It also has
        // to come before the next line, which dereferences the value.
        QVERIFY2(got, got.message.c_str());
        QCOMPARE(int(*got.value), word);
        QCOMPARE(got.error, ValueError::None);
    }

    // The counterpart of accepted: nothing may be encoded, and both the reason and the exact words
    // shown to the user are fixed.
    void refusals_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<ValueError>("error");
        QTest::addColumn<QString>("message");
        // Caption first, then the range. The same sentence serves for text that is no number and
        // for a number out of range, so the error code is what distinguishes the two.
        const QString tadjust = "传感器温度校准(-12.8-12.7): 请输入-12.8~12.7之间的数值";
        const QString ntcjust = "冷端温度校准(-12.8-12.7): 请输入-12.8~12.7之间的数值";
        const QString interval = "自动发送时间间隔（0.1S）: 请输入0.1~25.5之间的数值";
        const QString station = "站地址设置: 请输入0~255之间的整数";
        const QString deat = "DE驱动提前时间（us): 请输入1~255之间的整数";
        const QString dedt = "DE驱动滞后时间（us): 请输入1~255之间的整数";
        const QString psc = "PWM分频: 请输入1~255之间的整数";
        const QString high = "PWM输出上限温度: 请输入-3276.8~3276.7之间的数值";
        const QString low = "PWM输出下限温度: 请输入-3276.8~3276.7之间的数值";
        const QString pwm = "PWM值设置: 请输入-32768~32767之间的整数";
        // Shared by the lists. Unlike the range messages it names no caption, and it ends with a
        // line break that belongs to the text compared.
        const QString choose = "请先选择\r\n";
        const auto nan = ValueError::NotANumber;
        const auto out = ValueError::OutOfRange;
        const auto none = ValueError::NoSelection;
        // clang-format off
        QTest::newRow("empty") << "sensor-calibration" << "" << -1 << nan << tadjust;
        QTest::newRow("the blank a read leaves") << "station" << " " << -1 << nan << station;
        QTest::newRow("letters") << "cold-junction-calibration" << "abc" << -1 << nan << ntcjust;
        // Too large for a double, and reported as no number and not as out of range, because
        // reading fails before there is a value to compare.
        QTest::newRow("1e999") << "pwm-value" << "1e999" << -1 << nan << pwm;
        QTest::newRow("inf") << "pwm-upper-temperature" << "inf" << -1 << nan << high;
        QTest::newRow("nan") << "pwm-lower-temperature" << "nan" << -1 << nan << low;
        // Decimal notation is required. A parser that stopped at the x would read 0, and one that
        // knew the prefix would read 16 and accept it.
        QTest::newRow("hex") << "de-advance" << "0x10" << -1 << nan << deat;
        QTest::newRow("decimal comma") << "auto-send-interval" << "1,5" << -1 << nan << interval;
        // The whole text has to be a number; the leading 12 alone would be in range.
        QTest::newRow("number and text") << "pwm-prescaler" << "12abc" << -1 << nan << psc;
        QTest::newRow("tadjust 12.8") << "sensor-calibration" << "12.8" << -1 << out << tadjust;
        // 127.5 tenths go to the even 128, one step past the limit of 127.
        QTest::newRow("tadjust 12.75 rounds out") << "sensor-calibration" << "12.75" << -1 << out << tadjust;
        QTest::newRow("ntcjust -12.9") << "cold-junction-calibration" << "-12.9" << -1 << out << ntcjust;
        QTest::newRow("SNEDTIME 0") << "auto-send-interval" << "0" << -1 << out << interval;
        // 0.4 tenths round to 0, below the smallest step of 1. Checking the typed 0.04 is not what
        // decides here, as the rounded word would be 0.
        QTest::newRow("SNEDTIME 0.04 rounds to 0") << "auto-send-interval" << "0.04" << -1 << out << interval;
        QTest::newRow("SNEDTIME 25.6") << "auto-send-interval" << "25.6" << -1 << out << interval;
        QTest::newRow("station 256") << "station" << "256" << -1 << out << station;
        QTest::newRow("station -1") << "station" << "-1" << -1 << out << station;
        // WholeNumber would turn 65536 into 0000, which is the broadcast address. The range must
        // be applied to the number and not to the word that comes out of it.
        QTest::newRow("station 65536") << "station" << "65536" << -1 << out << station;
        QTest::newRow("DEAT 0") << "de-advance" << "0" << -1 << out << deat;
        QTest::newRow("DEAT 0.4 rounds to 0") << "de-advance" << "0.4" << -1 << out << deat;
        QTest::newRow("DEDT 256") << "de-delay" << "256" << -1 << out << dedt;
        QTest::newRow("PWM_PSC -1") << "pwm-prescaler" << "-1" << -1 << out << psc;
        QTest::newRow("DACOUT_H 3276.8") << "pwm-upper-temperature" << "3276.8" << -1 << out << high;
        QTest::newRow("DACOUT_L -3276.9") << "pwm-lower-temperature" << "-3276.9" << -1 << out << low;
        QTest::newRow("PWM_DATA 32768") << "pwm-value" << "32768" << -1 << out << pwm;
        // 65535 is how a read shows the word FFFF, yet it cannot be typed back in, since the range
        // ends at 32767.
        QTest::newRow("PWM_DATA 65535") << "pwm-value" << "65535" << -1 << out << pwm;
        QTest::newRow("PWM_DATA -32769") << "pwm-value" << "-32769" << -1 << out << pwm;
        // Position -1 means that nothing is selected. It must be caught before it is used as an
        // index or written as a word.
        QTest::newRow("bt nothing selected") << "baud" << "" << -1 << none << choose;
        QTest::newRow("usart_stop nothing selected") << "stop" << "" << -1 << none << choose;
        QTest::newRow("usart_PS nothing selected") << "parity" << "" << -1 << none << choose;
        QTest::newRow("DEP nothing selected") << "de-level" << "" << -1 << none << choose;
        QTest::newRow("sensor nothing selected") << "sensor" << "" << -1 << none << choose;
        QTest::newRow("protocol nothing selected") << "auto-send-protocol" << "" << -1 << none << choose;
        // clang-format on
    }
    void refusals() {
        QFETCH(QString, setting);
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(ValueError, error);
        QFETCH(QString, message);
        const auto got = encode(setting, text, position);
        // Comes first because the error and message of an accepted value would say nothing about a
        // refusal.
        QVERIFY(!got);
        QCOMPARE(got.error, error);
        QCOMPARE(q(got.message), message);
    }

    // The number format accepted wherever the tests type a value: optional sign, digits with an
    // optional point, optional exponent, blanks or tabs at the ends. The value column is 0 for
    // refused text and is not compared there.
    void readNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12" << true << 12.0;
        QTest::newRow("sign and blanks") << " +3.5\t" << true << 3.5;
        // One side of the point may be empty but not both: ".5" and "-5." are numbers, "." alone
        // is not.
        QTest::newRow("no whole part") << ".5" << true << 0.5;
        QTest::newRow("no fraction") << "-5." << true << -5.0;
        QTest::newRow("exponent") << "1.5e2" << true << 150.0;
        // Too small and too large are treated differently: underflow gives 0 and is accepted,
        // while 1e999 is refused, since no finite value could stand in for it.
        QTest::newRow("underflow is zero") << "1e-999" << true << 0.0;
        QTest::newRow("leading zeros") << "0001e-2" << true << 0.01;
        QTest::newRow("overflow") << "1e999" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank") << " " << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("point only") << "." << false << 0.0;
        QTest::newRow("bare exponent") << "1e" << false << 0.0;
        QTest::newRow("two signs") << "--1" << false << 0.0;
        QTest::newRow("inner blank") << "1 2" << false << 0.0;
        QTest::newRow("infinity") << "-infinity" << false << 0.0;
        // A digit to Unicode but three bytes in UTF-8, none of them an ASCII digit, so it is
        // refused.
        QTest::newRow("full-width digit") << "１" << false << 0.0;
    }
    void readNumber() {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        const auto got = ReadNumber(text.toStdString());
        QCOMPARE(got.has_value(), number);
        if (number) {
            QCOMPARE(*got, value);
        }
    }

    // The station that requests are sent to, read from a text field. A wrong byte would reach
    // another module, so nothing is rounded or wrapped here.
    void stationByte_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("station"); // -1: refused
        QTest::addColumn<QString>("message");
        const QString range = "站地址应为0~255的整数";
        // The text with the step is used for fractions, the plain one for the rest. 255.5 is both
        // a fraction and too large, and it gets the text with the step.
        const QString step = range + "，步长 1";
        // clang-format off
        QTest::newRow("broadcast") << "0" << 0x00 << "";
        QTest::newRow("1") << "1" << 0x01 << "";
        QTest::newRow("255") << "255" << 0xFF << "";
        QTest::newRow("blanks") << " 7 " << 0x07 << "";
        // What counts is the value and not the spelling: 5.0 and 0.5e1 have no decimal places left
        // once they are reduced, so both are station 5.
        QTest::newRow("a whole number with a point") << "5.0" << 0x05 << "";
        QTest::newRow("a whole number with an exponent") << "0.5e1" << 0x05 << "";
        // Rounded, a fraction would address another module, or all of them.
        QTest::newRow("0.5 is not the broadcast") << "0.5" << -1 << step;
        QTest::newRow("2.5 is not 2") << "2.5" << -1 << step;
        QTest::newRow("254.6 is not 255") << "254.6" << -1 << step;
        QTest::newRow("255.5") << "255.5" << -1 << step;
        QTest::newRow("a tenth by exponent") << "1e-1" << -1 << step;
        // Cut to a byte, 300 would become 44 and -1 would become 255, both addresses of other
        // modules.
        QTest::newRow("300 is not wrapped") << "300" << -1 << range;
        QTest::newRow("-1 is not wrapped") << "-1" << -1 << range;
        QTest::newRow("empty") << "" << -1 << range;
        QTest::newRow("letters") << "abc" << -1 << range;
        QTest::newRow("1e999") << "1e999" << -1 << range;
        // clang-format on
    }
    void stationByte() {
        QFETCH(QString, text);
        QFETCH(int, station);
        QFETCH(QString, message);
        const auto got = StationByte(text.toStdString());
        // A station is 0 to 255, so -1 is free to mean refused.
        QCOMPARE(got ? int(*got.value) : -1, station);
        QCOMPARE(q(got.message), message);
    }

    // A value between a box's steps: the window rounds it as it always has, except for the station,
    // which names a module; a script's value is refused, with the range and the step.
    void fractions_data() {
        // The same texts go through both modes, false for the window and true for the command
        // line, so that neighbouring rows show where the two part: -12.85 is rounded in one and
        // refused in the other.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused"); // Fractions::Refused, as the command line encodes
        QTest::addColumn<int>("word");     // -1: refused
        QTest::addColumn<ValueError>("error");
        QTest::addColumn<QString>("message");
        const auto none = ValueError::None;
        const auto between = ValueError::BetweenSteps;
        const QString station = "站地址设置: 请输入0~255之间的整数，步长 1";
        const QString deat = "DE驱动提前时间（us): 请输入1~255之间的整数，步长 1";
        const QString pwm = "PWM值设置: 请输入-32768~32767之间的整数，步长 1";
        const QString tadjust = "传感器温度校准(-12.8-12.7): 请输入-12.8~12.7之间的数值，步长 0.1";
        // clang-format off
        QTest::newRow("window: station 0.5") << "station" << "0.5" << false << -1 << between << station;
        // The station is refused even in rounding mode. 254.6 would otherwise go to 255 and name a
        // different module.
        QTest::newRow("window: station 254.6") << "station" << "254.6" << false << -1 << between << station;
        QTest::newRow("window: station 5.0") << "station" << "5.0" << false << 0x0005 << none << "";
        // 1.5 goes to the even 2 in the window. With the same text a script gets BetweenSteps
        // further down.
        QTest::newRow("window: DEAT 1.5 to even") << "de-advance" << "1.5" << false << 0x0002 << none << "";
        QTest::newRow("window: PWM_DATA 1.5 to even") << "pwm-value" << "1.5" << false << 0x0002 << none << "";
        // -128.5 tenths go to the even -128, FF80, which is the lower limit and still in range.
        // Rounding away from zero would give -129 and a refusal.
        QTest::newRow("window: tadjust -12.85 to even") << "sensor-calibration" << "-12.85" << false << 0xFF80 << none << "";
        QTest::newRow("script: station 0.5") << "station" << "0.5" << true << -1 << between << station;
        // The exponent adds no fraction: 1e2 is 100, or 0x64.
        QTest::newRow("script: station 1e2") << "station" << "1e2" << true << 0x0064 << none << "";
        QTest::newRow("script: DEAT 1.5") << "de-advance" << "1.5" << true << -1 << between << deat;
        QTest::newRow("script: DEAT 254.6") << "de-advance" << "254.6" << true << -1 << between << deat;
        QTest::newRow("script: PWM_DATA 1.5") << "pwm-value" << "1.5" << true << -1 << between << pwm;
        QTest::newRow("script: PWM_DATA -1.0") << "pwm-value" << "-1.0" << true << 0xFFFF << none << "";
        QTest::newRow("script: tadjust -12.85") << "sensor-calibration" << "-12.85" << true << -1 << between << tadjust;
        // The step of this setting is 0.1, so one decimal place is allowed. 1.5e-1 shows a single
        // digit behind its point, but its value 0.15 has two.
        QTest::newRow("script: tadjust 0.15 by exponent") << "sensor-calibration" << "1.5e-1" << true << -1 << between << tadjust;
        QTest::newRow("script: tadjust -12.80") << "sensor-calibration" << "-12.80" << true << 0xFF80 << none << "";
        // The trailing zero does not count as a place: 2.50 is 25 tenths, 0x19.
        QTest::newRow("script: SNEDTIME 2.50") << "auto-send-interval" << "2.50" << true << 0x0019 << none << "";
        // A script is told the step whatever the reason for the refusal, whereas the messages in
        // refusals, made in rounding mode, leave it out for the same input.
        QTest::newRow("script: out of range names the step") << "sensor-calibration" << "12.8" << true << -1 << ValueError::OutOfRange << tadjust;
        QTest::newRow("script: no number names the step") << "de-advance" << "abc" << true << -1 << ValueError::NotANumber << deat;
        // clang-format on
    }
    void fractions() {
        QFETCH(QString, setting);
        QFETCH(QString, text);
        QFETCH(bool, refused);
        QFETCH(int, word);
        QFETCH(ValueError, error);
        QFETCH(QString, message);
        const Setter s = setter(setting);
        // The position is fixed at -1 because the rows here use typed numbers alone.
        const auto got = EncodeValue(*s.row, *s.setting, text.toStdString(), -1,
                                     refused ? Fractions::Refused : Fractions::Rounded);
        QCOMPARE(got ? int(*got.value) : -1, word);
        QCOMPARE(got.error, error);
        QCOMPARE(q(got.message), message);
    }

    // Counts the decimal places that a number really needs, whatever its spelling. Zeros at the
    // end of the fraction do not count, and the exponent moves the point.
    void decimalPlaces_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("places"); // -1: no number
        QTest::newRow("whole") << "12" << 0;
        QTest::newRow("trailing zeros of the fraction") << "12.70" << 1;
        QTest::newRow("trailing zeros of the whole part") << "100" << 0;
        QTest::newRow("hundredths") << "0.05" << 2;
        QTest::newRow("exponent takes places") << "1.5e1" << 0;
        // 250e-2 is 2.50, and without its last zero 2.5, so one place. The two places of the
        // exponent alone would be one too many.
        QTest::newRow("exponent gives places") << "250e-2" << 1;
        QTest::newRow("zeros and exponent") << "100e-3" << 1;
        QTest::newRow("point at the end") << "-5." << 0;
        QTest::newRow("minus zero") << "-0.00" << 0;
        QTest::newRow("blanks") << " 2.50 " << 1;
        // Reading this text as a double gives exactly 0, a whole number. Counting on the text is
        // what still finds a fraction, so the places cannot be derived from the parsed value.
        QTest::newRow("too small to tell from zero is still a fraction") << "1e-999" << 999;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("decimal comma") << "1,5" << -1;
    }
    void decimalPlaces() {
        QFETCH(QString, text);
        QFETCH(int, places);
        const auto got = DecimalPlaces(text.toStdString());
        // 0 is a valid count, so a text that is no number is shown as -1.
        QCOMPARE(got ? int(*got) : -1, places);
    }

    // Request texts as the codec frames them.
    void requestFrames() {
        // Parses the command text, adds the CRC and prints the frame as hex. The optional is
        // dereferenced unchecked, as ReadText and WriteText are expected to produce well-formed
        // text.
        const auto frame = [](const std::string& text) { return q(GetHEXString(*BuildRequestFrame(text))); };
        // Station 0, function 03, register 0000 and a count of one register, then the CRC with its
        // low byte first.
        QCOMPARE(frame(ReadText(0, row("temperature"))), QString("00 03 00 00 00 01 85 DB"));
        QCOMPARE(frame(ReadText(1, row("pwm-prescaler"))), QString("01 03 01 0E 00 01 E4 35"));
        // The word is given ready encoded: FFF1 is -15 tenths, or -1.5. A write has function 06,
        // then the register and the value, both high byte first.
        QCOMPARE(frame(WriteText(1, row("sensor-calibration"), 0xFFF1)), QString("01 06 00 04 FF F1 48 7F"));
        QCOMPARE(frame(WriteText(1, row("reset"), module::kResetCode)), QString("01 06 01 09 5A A5 A2 EF"));
    }

    // An exception reply is station, function with its top bit set, code and CRC. The line repeats
    // the function as received, 83 and not 03, and prints both numbers as two hex digits.
    void exceptionLine_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("line"); // empty: not an exception
        QTest::addColumn<QString>("english"); // the meaning for the command line's --lang en
        QTest::newRow("illegal address") << "01 83 02" << "异常响应: 功能码 83, 异常码 02 (非法数据地址)" << "illegal data address";
        QTest::newRow("illegal function") << "01 83 01" << "异常响应: 功能码 83, 异常码 01 (非法功能)" << "illegal function";
        QTest::newRow("illegal value") << "01 86 03" << "异常响应: 功能码 86, 异常码 03 (非法数据值)" << "illegal data value";
        // The station byte is 0 here and does not appear in the line, so it has no influence on
        // the result.
        QTest::newRow("device failure") << "00 83 04" << "异常响应: 功能码 83, 异常码 04 (从站设备故障)" << "slave device failure";
        QTest::newRow("device busy") << "01 86 06" << "异常响应: 功能码 86, 异常码 06 (从站设备忙)" << "slave device busy";
        // A code without a meaning of its own still gives a line, with a general wording beside
        // the number.
        QTest::newRow("other code") << "01 83 0B" << "异常响应: 功能码 83, 异常码 0B (未定义的异常码)" << "undefined";
        // Five bytes with a good CRC but function 03: the top bit is what makes a reply an
        // exception.
        QTest::newRow("top bit clear") << "01 03 02" << "" << "";
        // The function is 83, but with two bytes more than an exception has. The length must be
        // exactly 5.
        QTest::newRow("longer frame") << "01 83 02 00 EB" << "" << "";
    }
    void exceptionLine() {
        QFETCH(QString, reply);
        QFETCH(QString, line);
        QFETCH(QString, english);
        const auto exception = ExceptionOf(framed(qPrintable(reply)));
        // A null QString equals an empty one, so a frame that is no exception matches the empty
        // column.
        QCOMPARE(exception ? q(ExceptionLine(*exception)) : QString(), line);
        QCOMPARE(exception ? q(std::string(MeaningOfException(exception->code).en)) : QString(), english);
    }

    void exceptionNeedsItsCrc() {
        QVERIFY(ExceptionOf(framed("01 83 02")));
        // Length and function byte are those of an exception, so the CRC is the one thing left to
        // refuse it by.
        QVERIFY(!ExceptionOf(Bytes{0x01, 0x83, 0x02, 0xC0, 0xF2}));
    }

    void decimalText() {
        // The number passed in counts tenths. The cases cover a negative value between -1 and 0,
        // where the whole part alone has no sign, a whole value without a point, and the lowest
        // signed word.
        const std::pair<long long, const char*> cases[] = {{235, "23.5"}, {-5, "-0.5"}, {100, "10"}, {0, "0"},
                                                           {7, "0.7"},    {-2048, "-204.8"}, {-32768, "-3276.8"}};
        for (const auto& [tenths, text] : cases) {
            QCOMPARE(q(DecimalText(tenths)), QString(text));
        }
    }

    void sensorTypeTable() {
        // Starts at a value that no lookup returns, so a function that left the output untouched
        // would be noticed.
        std::int16_t position = 99;
        type_to_ListIndex(0x1F, position);
        QCOMPARE(position, std::int16_t(11));
        type_to_ListIndex(0x05, position);
        // An unknown code does write the output, with -1. The other direction behaves differently
        // and leaves its output alone, which the lines below show with 0x77.
        QCOMPARE(position, std::int16_t(-1));
        std::uint8_t code = 0x77;
        ListIndex_to_type(12, code);
        QCOMPARE(code, std::uint8_t(0x77)); // outside 0 to 11: left as it was
        // Runs through the 12 positions and back. Since code is overwritten in each round, the
        // 0x77 from above cannot slip through.
        for (std::uint8_t p = 0; p < 12; ++p) {
            ListIndex_to_type(p, code);
            type_to_ListIndex(code, position);
            QCOMPARE(position, std::int16_t(p));
        }
    }

    // The words a register takes as they travel, which the simulated module checks writes by.
    void wordsInRange_data() {
        QTest::addColumn<int>("reg");
        QTest::addColumn<int>("word");
        QTest::addColumn<bool>("takes");
        QTest::newRow("tenths -12.8") << int(module::kRegSensorCalibration) << 0xFF80 << true;
        // 0x0080 is 128 tenths, one step above 12.7. FF80 in the row before is read as signed,
        // -128, and is the lowest step allowed.
        QTest::newRow("tenths 12.8") << int(module::kRegSensorCalibration) << 0x0080 << false;
        QTest::newRow("station 255") << int(module::kRegStation) << 0x00FF << true;
        QTest::newRow("station 256") << int(module::kRegStation) << 0x0100 << false;
        // Fits a byte but lies below the minimum of 1, the same limit that typed values meet.
        QTest::newRow("DE advance 0") << int(module::kRegDeAdvance) << 0x0000 << false;
        // Read as signed this is -1, inside -32768 to 32767. An unsigned reading would put it at
        // 65535 and out of range.
        QTest::newRow("PWM value -1") << int(module::kRegPwmValue) << 0xFFFF << true;
        // True here means that there is no range to break, not that entry 256 exists. Whoever
        // needs a valid list position has to check it separately.
        QTest::newRow("list: no numeric range") << int(module::kRegBaud) << 0x0100 << true;
    }
    void wordsInRange() {
        QFETCH(int, reg);
        QFETCH(int, word);
        QFETCH(bool, takes);
        // The lookup is dereferenced unchecked, so a register added to the table above must have a
        // row in the register table.
        QCOMPARE(WordInRange(*regs::FindRegister(std::uint16_t(reg)), std::uint16_t(word)), takes);
    }
};

QTEST_GUILESS_MAIN(TestValues)
#include "test_values.moc"
