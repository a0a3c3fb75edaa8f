#include "values.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace tvk58 {

namespace {

using regs::Decode;
using regs::Encode;

constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr char kLowerDigits[] = "0123456789abcdef";

void appendHex(std::string& text, std::uint8_t byte, const char* digits) {
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 0x0F]);
}

// A request text: the station byte in capitals, the function and register bytes in lower case
// ("01 03 01 0e 00 01"). The codec reads either case, so the bytes on the line do not depend on it.
std::string requestHead(std::uint8_t station, std::uint8_t function, std::uint16_t reg) {
    std::string text;
    appendHex(text, station, kUpperDigits);
    for (std::uint8_t byte : {function, std::uint8_t(reg >> 8), std::uint8_t(reg & 0xFF)}) {
        text.push_back(' ');
        appendHex(text, byte, kLowerDigits);
    }
    return text;
}

// How many tenths a text encoding counts per unit of the control.
int scaleOf(Encode encoding) { return encoding == Encode::Tenths ? 10 : 1; }

// What an encoding carries at all, in the encoded whole number n.
struct Carried {
    double min;
    double max;
};
Carried carriedBy(Encode encoding) {
    switch (encoding) {
    case Encode::Tenths:
    case Encode::SignedWord:
        return {-32768, 32767};
    default:
        return {double(std::numeric_limits<std::int32_t>::min()), double(std::numeric_limits<std::int32_t>::max())};
    }
}

// The encoded whole numbers a register takes: its range in the table (scaled to tenths for a
// tenths encoding) when it has one, else all that the encoding carries.
Carried acceptedBy(const regs::RegisterRow& row, Encode encoding) {
    if (!row.range.checked) {
        return carriedBy(encoding);
    }
    const int scale = scaleOf(encoding);
    return {RoundHalfEven(row.range.min * scale), RoundHalfEven(row.range.max * scale)};
}

// high = n div 256 and low = n mod 256 with truncation and the sign of n, each byte the low 8 bits
// of its two's complement: 0 to 65535 become their plain 16-bit form, -1 becomes 00 FF.
std::uint16_t wholeWord(std::int32_t n) {
    const auto high = std::uint8_t(std::uint32_t(n / 256) & 0xFFu);
    const auto low = std::uint8_t(std::uint32_t(n % 256) & 0xFFu);
    return std::uint16_t(high << 8 | low);
}

UserText rangeMessage(const regs::RegisterRow& row, Encode encoding, bool withStep) {
    const RangeTexts range = AcceptedRange(row, regs::Setting{encoding});
    const std::string_view kind =
        encoding == Encode::Tenths
            ? TVK58_TRANSLATE_NOOP("tvk58::Codec", ": 请输入%1~%2之间的数值")
            : TVK58_TRANSLATE_NOOP("tvk58::Codec", ": 请输入%1~%2之间的整数");
    UserText text{{row.caption}, {kind, {range.min, range.max}}};
    if (withStep) {
        text.push_back({StepText(encoding)});
    }
    return text;
}

template <typename T = std::uint16_t> Checked<T> refused(ValueError error, UserText text) {
    std::string message = Compose(text);
    return Checked<T>{std::nullopt, error, std::move(message), std::move(text)};
}

Checked<std::uint16_t> accepted(std::uint16_t word) { return Checked<std::uint16_t>{word, ValueError::None, {}}; }

struct NamedException {
    std::uint8_t code;
    ExceptionMeaning meaning;
};
constexpr NamedException kExceptionMeanings[] = {
    {0x01, {TVK58_TRANSLATE_NOOP("tvk58::Codec", "非法功能"), "illegal function"}},
    {0x02, {TVK58_TRANSLATE_NOOP("tvk58::Codec", "非法数据地址"), "illegal data address"}},
    {0x03, {TVK58_TRANSLATE_NOOP("tvk58::Codec", "非法数据值"), "illegal data value"}},
    {0x04, {TVK58_TRANSLATE_NOOP("tvk58::Codec", "从站设备故障"), "slave device failure"}},
    {0x06, {TVK58_TRANSLATE_NOOP("tvk58::Codec", "从站设备忙"), "slave device busy"}},
};
constexpr ExceptionMeaning kUndefinedException{
    TVK58_TRANSLATE_NOOP("tvk58::Codec", "未定义的异常码"), "undefined"};

// A read reply to one register holds station, function, count, two data bytes and the CRC; a
// write echo holds station, function, register, value and the CRC.
constexpr std::size_t kReadReplySize = 7;
constexpr std::size_t kWriteEchoSize = 8;

} // namespace

void byte_to_Integer(float& Nums, std::uint8_t a, std::uint8_t B) {
    std::int32_t n = std::int32_t(a) * 256 + std::int32_t(B);
    if (n > 32767) {
        n -= 65536;
    }
    Nums = float(n);
}

void type_to_ListIndex(std::uint8_t intype, std::int16_t& outData) { outData = module::SensorPositionOfCode(intype); }

void ListIndex_to_type(std::uint8_t intype, std::uint8_t& outData) {
    if (const auto code = module::SensorCodeOfPosition(intype)) {
        outData = *code;
    }
}

Checked<std::uint8_t> StationByte(std::string_view slaveaddrText) {
    const auto x = ReadNumber(slaveaddrText);
    if (!x) {
        return refused<std::uint8_t>(ValueError::NotANumber, {{kStationMessage}});
    }
    if (!OnSteps(Encode::WholeNumber, slaveaddrText)) {
        return refused<std::uint8_t>(ValueError::BetweenSteps,
                                     {{kStationMessage}, {kWholeStepText}});
    }
    if (*x < 0 || *x > 255) {
        return refused<std::uint8_t>(ValueError::OutOfRange, {{kStationMessage}});
    }
    return {std::uint8_t(*x), ValueError::None, {}};
}

bool OnSteps(Encode encoding, std::string_view text) {
    const auto places = DecimalPlaces(text);
    return places && *places <= (encoding == Encode::Tenths ? 1 : 0);
}

std::string_view StepText(Encode encoding) {
    return encoding == Encode::Tenths ? kTenthsStepText : kWholeStepText;
}

std::string ReadText(std::uint8_t station, const regs::RegisterRow& row) {
    return requestHead(station, module::kFnReadHolding, row.reg) + " 00 01";
}

std::string WriteText(std::uint8_t station, const regs::RegisterRow& row, std::uint16_t word) {
    std::string text = requestHead(station, module::kFnWriteSingle, row.reg);
    for (std::uint8_t byte : {std::uint8_t(word >> 8), std::uint8_t(word & 0xFF)}) {
        text.push_back(' ');
        appendHex(text, byte, kUpperDigits);
    }
    return text;
}

std::optional<std::uint16_t> EncodeNumber(regs::Encode encoding, double x) {
    if (!std::isfinite(x)) {
        return std::nullopt;
    }
    const double n = RoundHalfEven(x * scaleOf(encoding));
    const Carried carried = carriedBy(encoding);
    if (n < carried.min || n > carried.max) {
        return std::nullopt;
    }
    switch (encoding) {
    case Encode::Tenths:
    case Encode::SignedWord:
        return std::uint16_t(std::int32_t(n) & 0xFFFF);
    case Encode::WholeNumber:
    case Encode::ProtocolPosition:
        return wholeWord(std::int32_t(n));
    default:
        return std::nullopt;
    }
}

Checked<std::uint16_t> EncodeValue(const regs::RegisterRow& row, const regs::Setting& button,
                                   std::string_view text, int position, Fractions fractions) {
    switch (button.encoding) {
    case Encode::None:
        return refused(ValueError::NotWritable, {});
    case Encode::Fixed:
        return accepted(button.fixedValue);
    case Encode::ListPosition:
    case Encode::SensorTypeCode:
    case Encode::ProtocolPosition: {
        if (position < 0) {
            return refused(ValueError::NoSelection, {{kNoSelectionMessage}});
        }
        // A list offers only its own entries; anything past them is no position the module takes.
        if (position >= int(row.entries.size())) {
            return refused(ValueError::OutOfRange, {{kNoSelectionMessage}});
        }
        if (button.encoding == Encode::SensorTypeCode) {
            std::uint8_t code = 0;
            ListIndex_to_type(std::uint8_t(position), code);
            return accepted(code);
        }
        if (button.encoding == Encode::ProtocolPosition) {
            return accepted(wholeWord(position));
        }
        return accepted(std::uint16_t(position));
    }
    case Encode::Tenths:
    case Encode::WholeNumber:
    case Encode::SignedWord: {
        const bool strict = fractions == Fractions::Refused || row.reg == module::kRegStation;
        const bool stepNamed = fractions == Fractions::Refused;
        const auto x = ReadNumber(text);
        if (!x) {
            return refused(ValueError::NotANumber, rangeMessage(row, button.encoding, stepNamed));
        }
        if (strict && !OnSteps(button.encoding, text)) {
            return refused(ValueError::BetweenSteps, rangeMessage(row, button.encoding, true));
        }
        const double n = RoundHalfEven(*x * scaleOf(button.encoding));
        const Carried takes = acceptedBy(row, button.encoding);
        const auto word = EncodeNumber(button.encoding, *x);
        if (n < takes.min || n > takes.max || !word) {
            return refused(ValueError::OutOfRange, rangeMessage(row, button.encoding, stepNamed));
        }
        return accepted(*word);
    }
    }
    return refused(ValueError::NotWritable, {});
}

RangeTexts AcceptedRange(const regs::RegisterRow& row, const regs::Setting& button) {
    const Carried range = acceptedBy(row, button.encoding);
    if (button.encoding == Encode::Tenths) {
        return {DecimalText((long long)range.min), DecimalText((long long)range.max)};
    }
    return {WholeText((long long)range.min), WholeText((long long)range.max)};
}

bool WordInRange(const regs::RegisterRow& row, std::uint16_t word) {
    const Encode encoding = row.set[0].encoding;
    double n = 0;
    switch (encoding) {
    case Encode::Tenths:
    case Encode::SignedWord:
        n = std::int16_t(word);
        break;
    case Encode::WholeNumber:
        n = word;
        break;
    default:
        return true;
    }
    const Carried takes = acceptedBy(row, encoding);
    return n >= takes.min && n <= takes.max;
}

Shown DecodeReply(const regs::RegisterRow& row, const Bytes& reply) {
    return DecodeReply(row.decode, row.entries.size(), reply);
}

namespace {

// The text a number rule shows for the value bytes, or nullopt for a rule that shows no text.
std::optional<std::string> textOf(Decode rule, std::uint8_t high, std::uint8_t low) {
    float decoded = 0;
    byte_to_Integer(decoded, high, low);
    const auto value = std::int32_t(decoded);
    switch (rule) {
    case Decode::SignedTenthsErrorMark:
        return value == module::kSensorErrorMark ? std::string(kErrorMark) : DecimalText(value);
    case Decode::SignedTenths:
        return DecimalText(value);
    case Decode::UnsignedWord:
        return WholeText(high * 256 + low);
    case Decode::LowByte:
        return WholeText(low);
    case Decode::LowByteTenths:
        return DecimalText(low);
    default:
        return std::nullopt;
    }
}

// The entry a list rule selects; a position the list does not have changes nothing, a sensor
// code the module does not define leaves the list without a selection.
Shown selectionOf(Decode rule, std::size_t listEntries, std::uint8_t low) {
    Shown shown;
    std::int16_t position = low;
    if (rule == Decode::SensorType) {
        type_to_ListIndex(low, position);
        if (position < 0) {
            shown.what = Shown::What::SelectNothing;
            return shown;
        }
    }
    if (std::size_t(position) < listEntries) {
        shown.what = Shown::What::Select;
        shown.position = position;
    }
    return shown;
}

} // namespace

Shown DecodeReply(regs::Decode rule, std::size_t listEntries, const Bytes& reply) {
    Shown shown;
    const std::size_t needed = rule == Decode::ResetConfirmation ? kWriteEchoSize : kReadReplySize;
    // An exception reply carries no register value, and a short reply would put its CRC where the
    // value belongs: neither changes what the control shows.
    if (rule == Decode::None || reply.size() < needed || ExceptionOf(reply)) {
        return shown;
    }
    const std::uint8_t high = reply[3];
    const std::uint8_t low = reply[4];
    if (auto text = textOf(rule, high, low)) {
        shown.what = Shown::What::Text;
        shown.text = std::move(*text);
    } else if (rule == Decode::ListPosition || rule == Decode::SensorType) {
        shown = selectionOf(rule, listEntries, low);
    } else if (rule == Decode::LampColour) {
        shown.what = Shown::What::LampColour;
        shown.colour = std::uint32_t(low) * 255u;
    } else if (rule == Decode::ResetConfirmation && std::uint16_t(reply[4] << 8 | reply[5]) == module::kResetCode) {
        shown.what = Shown::What::ResetConfirmed;
    }
    return shown;
}

std::optional<ModbusException> ExceptionOf(const Bytes& reply) {
    if (reply.size() != 5 || (reply[1] & 0x80) == 0 || !CheckCRC(reply)) {
        return std::nullopt;
    }
    return ModbusException{reply[1], reply[2]};
}

ExceptionMeaning MeaningOfException(std::uint8_t code) {
    for (const NamedException& e : kExceptionMeanings) {
        if (e.code == code) {
            return e.meaning;
        }
    }
    return kUndefinedException;
}

UserText ExceptionText(const ModbusException& exception) {
    std::string function;
    appendHex(function, exception.function, kUpperDigits);
    std::string code;
    appendHex(code, exception.code, kUpperDigits);
    return {
        {TVK58_TRANSLATE_NOOP("tvk58::Codec", "异常响应: 功能码 %1, 异常码 %2"), {function, code}},
        {" (", {}, false},
        {MeaningOfException(exception.code).zh},
        {")", {}, false}};
}

std::string ExceptionLine(const ModbusException& exception) {
    return Compose(ExceptionText(exception));
}

} // namespace tvk58
