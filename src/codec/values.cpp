#include "values.h"

#include <array>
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

namespace {

// The English names of the entries the module gives in Chinese, in list order; scripts and
// profiles use them in either language.
constexpr std::array<std::string_view, 5> kDeLevelNames = {"RS485-DE-low", "RS485-DE-high", "PWM-0-20",
                                                            "PWM-4-20", "PWM-remote"};
static_assert(kDeLevelNames.size() == module::kDeLevelEntries.size());
constexpr std::array<std::string_view, 2> kProtocolNames = {"protocol-1", "protocol-2"};
static_assert(kProtocolNames.size() == module::kProtocolEntries.size());

Decoded number(Decoded value, std::int32_t steps, int decimals) {
    value.kind = Decoded::Kind::Number;
    value.steps = steps;
    value.decimals = decimals;
    return value;
}

// The entry a list rule names. A position the list does not have is no entry, and so is a
// sensor code the module does not define (position -1).
Decoded entry(Decoded value, Decode rule, std::uint8_t low) {
    std::int16_t position = low;
    if (rule == Decode::SensorType) {
        type_to_ListIndex(low, position);
    }
    value.position = position;
    value.kind = position >= 0 && std::size_t(position) < value.row->entries.size() ? Decoded::Kind::Entry
                                                                                     : Decoded::Kind::NoEntry;
    return value;
}

} // namespace

Decoded DecodeWord(const regs::RegisterRow& row, std::uint16_t word) {
    Decoded value;
    value.row = &row;
    value.raw = word;
    const auto high = std::uint8_t(word >> 8);
    const auto low = std::uint8_t(word & 0xFF);
    float signedWord = 0;
    byte_to_Integer(signedWord, high, low);
    switch (row.decode) {
    case Decode::SignedTenthsErrorMark:
        if (std::int32_t(signedWord) == module::kSensorErrorMark) {
            value.kind = Decoded::Kind::SensorFault;
            return value;
        }
        return number(value, std::int32_t(signedWord), 1);
    case Decode::SignedTenths:
        return number(value, std::int32_t(signedWord), 1);
    case Decode::UnsignedWord:
        return number(value, word, 0);
    case Decode::LowByte:
        return number(value, low, 0);
    case Decode::LowByteTenths:
        return number(value, low, 1);
    case Decode::ListPosition:
    case Decode::SensorType:
        return entry(value, row.decode, low);
    case Decode::LampColour:
        value.kind = Decoded::Kind::Switch;
        value.on = low != 0;
        return value;
    case Decode::ResetConfirmation:
        value.kind = word == module::kResetCode ? Decoded::Kind::Reset : Decoded::Kind::Nothing;
        return value;
    case Decode::None:
        break;
    }
    return value;
}

Decoded DecodeValue(const regs::RegisterRow& row, const Bytes& reply) {
    const bool echo = row.decode == Decode::ResetConfirmation;
    // An exception reply carries no register value, and a short reply would put its CRC where the
    // value belongs: neither has a value.
    if (row.decode == Decode::None || reply.size() < (echo ? kWriteEchoSize : kReadReplySize) ||
        ExceptionOf(reply)) {
        Decoded nothing;
        nothing.row = &row;
        if (reply.size() >= 5) {
            nothing.raw = std::uint16_t(reply[3] << 8 | reply[4]);
        }
        return nothing;
    }
    // A write echo holds the register in bytes 2 and 3, the value in bytes 4 and 5.
    Decoded value = DecodeWord(row, std::uint16_t(reply[echo ? 4 : 3] << 8 | reply[echo ? 5 : 4]));
    value.raw = std::uint16_t(reply[3] << 8 | reply[4]);
    return value;
}

std::optional<double> Decoded::Number() const {
    if (kind == Kind::Number) {
        return decimals == 1 ? steps / 10.0 : double(steps);
    }
    // The module's own list entries that are numbers: the speeds and the stop bits.
    if (kind == Kind::Entry) {
        return ReadNumber(row->entries[std::size_t(position)]);
    }
    return std::nullopt;
}

std::string_view Decoded::Unit() const { return row ? UnitOf(*row) : std::string_view(); }

std::optional<std::string> Decoded::Text() const {
    switch (kind) {
    case Kind::Number:
        return decimals == 1 ? DecimalText(steps) : WholeText(steps);
    case Kind::SensorFault:
        return std::string(kErrorMark);
    case Kind::Entry:
        return std::string(row->entries[std::size_t(position)]);
    case Kind::Switch:
        return std::string(on ? kOn : kOff);
    default:
        return std::nullopt;
    }
}

std::string_view Decoded::EnglishName() const {
    return kind == Kind::Entry ? EnglishEntry(*row, std::size_t(position)) : std::string_view();
}

std::optional<std::string> Decoded::EnglishText() const {
    if (kind == Kind::SensorFault) {
        return std::string("error");
    }
    if (const std::string_view english = EnglishName(); !english.empty()) {
        return std::string(english);
    }
    return Text();
}

Shown ShownOf(const Decoded& value) {
    Shown shown;
    switch (value.kind) {
    case Decoded::Kind::Number:
    case Decoded::Kind::SensorFault:
        shown.what = Shown::What::Text;
        shown.text = *value.Text();
        break;
    case Decoded::Kind::Entry:
        shown.what = Shown::What::Select;
        shown.position = value.position;
        break;
    case Decoded::Kind::NoEntry:
        // An undefined sensor code clears the list; a position past its end changes nothing.
        shown.what = value.position < 0 ? Shown::What::SelectNothing : Shown::What::Unchanged;
        break;
    case Decoded::Kind::Switch:
        shown.what = Shown::What::LampColour;
        shown.colour = value.Colour();
        break;
    case Decoded::Kind::Reset:
        shown.what = Shown::What::ResetConfirmed;
        break;
    case Decoded::Kind::Nothing:
        break;
    }
    return shown;
}

Shown DecodeReply(const regs::RegisterRow& row, const Bytes& reply) { return ShownOf(DecodeValue(row, reply)); }

std::string_view EnglishEntry(const regs::RegisterRow& row, std::size_t position) {
    if (row.reg == module::kRegDeLevel && position < kDeLevelNames.size()) {
        return kDeLevelNames[position];
    }
    if (row.reg == module::kRegAutoSendProtocol && position < kProtocolNames.size()) {
        return kProtocolNames[position];
    }
    return {};
}

std::string_view UnitOf(const regs::RegisterRow& row) {
    switch (row.reg) {
    case module::kRegTemperature:
    case module::kRegSensorCalibration:
    case module::kRegModuleTemperature:
    case module::kRegColdJunctionCalibration:
    case module::kRegPwmUpperTemperature:
    case module::kRegPwmLowerTemperature:
        return "°C";
    case module::kRegAutoSendInterval:
        return "s";
    case module::kRegBaud:
        return "bit/s";
    case module::kRegDeAdvance:
    case module::kRegDeDelay:
        return "µs";
    default:
        return {};
    }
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
