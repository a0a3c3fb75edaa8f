// What travels between the window's value controls and the module's registers: the station byte
// and request texts, the value word a set button writes, the typed value a reply decodes to and
// what it makes a control show. Every decision keys off the register table, so one row holds all
// a register needs.
#pragma once

#include "codec.h"
#include "number_text.h"
#include "register_table.h"
#include "text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvk58 {

// The 16-bit two's-complement value of high byte a and low byte B: F8 00 gives -2048.
void byte_to_Integer(float& Nums, std::uint8_t a, std::uint8_t B);

// Position in sensor_type of a module type code, or -1 for a code the module does not define.
// Position 11 (code 31) is a real code the list has no entry for.
void type_to_ListIndex(std::uint8_t intype, std::int16_t& outData);

// Type code of a sensor_type position; a position outside 0 to 11 leaves outData as it was.
void ListIndex_to_type(std::uint8_t intype, std::uint8_t& outData);

enum class ValueError : std::uint8_t {
    None,
    NotANumber,  // the text does not read as a number
    OutOfRange,  // a number the register (or the station byte) cannot take
    BetweenSteps, // a fraction where whole numbers are taken, or hundredths where tenths are
    NoSelection, // a list with nothing selected
    NotWritable, // the set button has no encoding (a programmer error)
};

// The outcome of turning user input into something to send: either a value, or why not and the
// text of the message box the window shows instead of sending.
template <typename T>
struct Checked {
    std::optional<T> value;
    ValueError error = ValueError::None;
    std::string message; // UTF-8, in Chinese; empty when accepted
    UserText text = {};  // the same piece by piece, for the window to show in its language

    explicit operator bool() const { return value.has_value(); }
};

inline constexpr std::string_view kStationMessage =
    TVK58_TRANSLATE_NOOP("tvk58::Codec", "站地址应为0~255的整数");
inline constexpr std::string_view kNoSelectionMessage =
    TVK58_TRANSLATE_NOOP("tvk58::Codec", "请先选择\r\n");
// Appended to a refusal for a value between the steps a box takes, so that 2.5 is not refused in
// the same words as 300.
inline constexpr std::string_view kWholeStepText = TVK58_TRANSLATE_NOOP("tvk58::Codec", "，步长 1");
inline constexpr std::string_view kTenthsStepText =
    TVK58_TRANSLATE_NOOP("tvk58::Codec", "，步长 0.1");

// The station byte from the text of Slaveaddr. A number outside 0 to 255 is refused rather than
// wrapped: 300 would otherwise address station 2C, another module on a shared bus. A fraction is
// refused too: rounded, 0.5 would become the broadcast address and 2.5 another module.
Checked<std::uint8_t> StationByte(std::string_view slaveaddrText);

// "SS 03 RH RL 00 01": a read of the row's one register.
std::string ReadText(std::uint8_t station, const regs::RegisterRow& row);
// "SS 06 RH RL VH VL": a write of the value word to the row's register.
std::string WriteText(std::uint8_t station, const regs::RegisterRow& row, std::uint16_t word);

// What a text encoding does with a value between its steps (2.5 for a whole number, 0.25 for
// tenths). The window rounds it, half to the even neighbour, as its boxes always have; a script
// gets a refusal instead, since nobody reads what the module was given. The station register
// refuses it either way: a rounded station is another module's, or the broadcast address.
enum class Fractions : std::uint8_t { Rounded, Refused };

// The value word a set button of the row writes. A text encoding looks only at text, a list
// encoding only at position (-1: nothing selected), a fixed value at neither. A refusal carries
// the message box text: "请先选择\r\n" for a missing selection, otherwise the frame's caption and
// the range the register takes, followed by the step (kWholeStepText, kTenthsStepText) when the
// value was between steps or fractions are refused.
Checked<std::uint16_t> EncodeValue(const regs::RegisterRow& row, const regs::Setting& button,
                                   std::string_view text, int position = -1,
                                   Fractions fractions = Fractions::Rounded);

// Whether a number's text is on the steps of a text encoding: whole for whole numbers and signed
// words, at most one decimal for tenths.
bool OnSteps(regs::Encode encoding, std::string_view text);
// The step a text encoding takes, as a refusal names it: kTenthsStepText or kWholeStepText.
std::string_view StepText(regs::Encode encoding);

// The value word of a number under a text encoding (or a protocol position), before any register's
// range: nullopt when the encoding cannot carry it (tenths outside -3276.8 to 3276.7, a signed word
// outside -32768 to 32767, a whole number outside the 32-bit range).
std::optional<std::uint16_t> EncodeNumber(regs::Encode encoding, double x);

// The value accepted for a text encoding, in the control's unit ("-12.8", "255"), for messages.
struct RangeTexts {
    std::string min;
    std::string max;
};
RangeTexts AcceptedRange(const regs::RegisterRow& row, const regs::Setting& button);

// Whether a value word as it travels is one the register takes, for the number encodings of its
// set button (tenths and signed words read as two's complement); other encodings have no numeric
// range and are true here.
bool WordInRange(const regs::RegisterRow& row, std::uint16_t word);

// What a reply makes the row's control show.
struct Shown {
    enum class What : std::uint8_t {
        Unchanged,     // the control keeps what it shows
        Text,          // text
        Select,        // select the entry at position
        SelectNothing, // the list loses its selection
        LampColour,    // fill the lamp with colour
        ResetConfirmed // show the box "复位成功"
    };
    What what = What::Unchanged;
    std::string text;
    int position = -1;
    std::uint32_t colour = 0; // 0x00BBGGRR: red in the low byte
};

inline constexpr std::string_view kErrorMark = TVK58_TRANSLATE_NOOP("tvk58::Codec", "错误");

// The auto-send lamp as a word, for scripts and files in either language: lit or dark.
inline constexpr std::string_view kOn = "on";
inline constexpr std::string_view kOff = "off";

// A register's value as a reply gives it, decoded once under the row's rule: what kind of value
// it is, the word it came in, and its texts. The window's controls, the command line's text, JSON
// document and CSV, and the profiles all take what they show from it.
struct Decoded {
    enum class Kind : std::uint8_t {
        Nothing,     // no value: no rule, an exception reply, one too short for the rule's bytes,
                     // or a reset echo without the reset code
        Number,      // steps in tenths (decimals 1) or whole (decimals 0), in the row's unit
        SensorFault, // the sensor's error mark where the temperature would be
        Entry,       // the list entry at position
        NoEntry,     // a list value without an entry: position past the list's end, or -1 for a
                     // sensor code the module does not define
        Switch,      // the lamp, lit when on
        Reset,       // the module echoed the reset code
    };
    const regs::RegisterRow* row = nullptr;
    Kind kind = Kind::Nothing;
    std::uint16_t raw = 0;  // bytes 3 and 4 of the reply, as they came
    std::int32_t steps = 0; // Number: 235 for 23.5
    int decimals = 0;       // Number: 1 for tenths
    int position = -1;      // Entry and NoEntry
    bool on = false;        // Switch

    // The number a script compares: a measurement or setting, or an entry that is a number (a
    // speed, the stop bits); nothing for any other value.
    std::optional<double> Number() const;
    // The unit of the row's number ("°C", "s", "bit/s", "µs"), or empty.
    std::string_view Unit() const;
    // The value in the module's words, as the window shows it: "23.5", "错误", "协议1", "on";
    // nothing when there is no value or the list has no entry.
    std::optional<std::string> Text() const;
    // The English name of an entry the module gives in Chinese ("protocol-1"), or empty.
    std::string_view EnglishName() const;
    // The value as the command line says it in English: an entry by its English name, the error
    // mark as "error", anything else as Text() has it.
    std::optional<std::string> EnglishText() const;
    // The lamp's colour, 0x00BBGGRR: the low byte times 255.
    std::uint32_t Colour() const { return std::uint32_t(raw & 0xFF) * 255u; }
};

// Decodes an accepted reply (its CRC already checked) under the row's rule. A Modbus exception
// reply, or one too short to hold the rule's data bytes in front of its CRC, has no value.
Decoded DecodeValue(const regs::RegisterRow& row, const Bytes& reply);
// The value of a register word as a read of the row would decode it (for the reset, the echoed
// value).
Decoded DecodeWord(const regs::RegisterRow& row, std::uint16_t word);
// What the value makes the row's control show.
Shown ShownOf(const Decoded& value);
// ShownOf(DecodeValue(row, reply)).
Shown DecodeReply(const regs::RegisterRow& row, const Bytes& reply);

// The English name of the row's entry at position, for the lists the module gives in Chinese (the
// DE levels, the protocols), or empty. Scripts and profiles name the entry by it in either
// language, and a write takes it like the entry itself.
std::string_view EnglishEntry(const regs::RegisterRow& row, std::size_t position);
// The unit a row's number is in, or empty.
std::string_view UnitOf(const regs::RegisterRow& row);

// A Modbus exception reply: station, function code with its top bit set, exception code, CRC.
struct ModbusException {
    std::uint8_t function = 0;
    std::uint8_t code = 0;
};
std::optional<ModbusException> ExceptionOf(const Bytes& reply);

// What an exception code means: in Chinese for the window's monitor line, in English for the
// command line's --lang en. A code Modbus does not define has a meaning saying so.
struct ExceptionMeaning {
    std::string_view zh;
    std::string_view en;
};
ExceptionMeaning MeaningOfException(std::uint8_t code);

// The monitor line that explains it: "异常响应: 功能码 83, 异常码 02 (非法数据地址)".
std::string ExceptionLine(const ModbusException& exception);
UserText ExceptionText(const ModbusException& exception);

} // namespace tvk58
