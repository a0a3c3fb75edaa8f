// One row per register of the module: its name for scripts and for people, how a reply's value is
// decoded, how each of its settings encodes a value, and which values the module takes. The
// refusals, the command-line field names, the simulated module's register bank and the window's
// register frames all come from this table.
#pragma once

#include "module.h"
#include "text.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tvk58::regs {

// How the value in a reply becomes what is shown.
enum class Decode : std::uint8_t {
    None,
    SignedTenthsErrorMark, // bytes 3,4: two's complement / 10, F8 00 shows "错误"
    SignedTenths,          // bytes 3,4: two's complement / 10
    UnsignedWord,          // bytes 3,4: 0..65535
    LowByte,               // byte 4: 0..255
    LowByteTenths,         // byte 4 / 10
    ListPosition,          // byte 4 selects that entry of the list
    SensorType,            // byte 4 through the sensor-type codes
    LampColour,            // byte 4 x 255 as a colour with red in the low byte
    ResetConfirmation,     // bytes 4,5 of a write echo equal to the reset code
};

// How a setting turns a typed text or a chosen entry into the value word.
enum class Encode : std::uint8_t {
    None,
    Tenths,           // decimal x, n = x*10 rounded half to even, two's complement
    WholeNumber,      // whole n, high = n div 256, low = n mod 256 (truncating, sign kept)
    SignedWord,       // whole n, 16-bit two's complement
    ListPosition,     // 00, position; a selection is required
    SensorTypeCode,   // 00, code of the position; a selection is required
    ProtocolPosition, // position as for WholeNumber
    Fixed,            // the setting's own value
};

// One way of writing the register: a value that is typed or chosen, or a fixed word with its name.
struct Setting {
    Encode encoding = Encode::None; // None: no such setting
    std::uint16_t fixedValue = 0;
    std::string_view caption = TVK58_TRANSLATE_NOOP("tvk58::Codec", "设置");
};

// The accepted range of a typed value, in the value's own unit.
struct Range {
    double min = 0;
    double max = 0;
    bool checked = false;
};

struct RegisterRow {
    std::uint16_t reg;
    std::string_view name;    // field name for scripts
    std::string_view caption; // what people call it; empty for a command register
    Decode decode;
    std::array<Setting, 2> set;
    Range range;
    std::span<const std::string_view> entries; // list entries; empty for a number
};

inline constexpr Range kNoRange{};
constexpr Range range(double min, double max) { return Range{min, max, true}; }
constexpr std::array<Setting, 2> set1(Encode e) { return {Setting{e}, Setting{}}; }
inline constexpr std::array<Setting, 2> kNoSet{};

using enum Decode;

// clang-format off
inline constexpr std::array<RegisterRow, 24> kRegisters = {{
    {module::kRegTemperature, "temperature", TVK58_TRANSLATE_NOOP("tvk58::Codec", "实时温度"), SignedTenthsErrorMark,
     kNoSet, kNoRange, {}},
    {module::kRegStation, "station", TVK58_TRANSLATE_NOOP("tvk58::Codec", "站地址设置"), UnsignedWord,
     set1(Encode::WholeNumber), range(0, 255), {}},
    {module::kRegBaud, "baud", TVK58_TRANSLATE_NOOP("tvk58::Codec", "波特率"), ListPosition,
     set1(Encode::ListPosition), kNoRange, module::kBaudEntries},
    {module::kRegSensorCalibration, "sensor-calibration", TVK58_TRANSLATE_NOOP("tvk58::Codec", "传感器温度校准(-12.8-12.7)"), SignedTenths,
     set1(Encode::Tenths), range(-12.8, 12.7), {}},
    {module::kRegModuleTemperature, "module-temperature", TVK58_TRANSLATE_NOOP("tvk58::Codec", "模块温度"), SignedTenthsErrorMark,
     kNoSet, kNoRange, {}},
    {module::kRegColdJunctionCalibration, "cold-junction-calibration", TVK58_TRANSLATE_NOOP("tvk58::Codec", "冷端温度校准(-12.8-12.7)"), SignedTenths,
     set1(Encode::Tenths), range(-12.8, 12.7), {}},
    {module::kRegSensorType, "sensor", TVK58_TRANSLATE_NOOP("tvk58::Codec", "传感器类型设置"), SensorType,
     set1(Encode::SensorTypeCode), kNoRange, module::kSensorEntries},
    {module::kRegStopBits, "stop", TVK58_TRANSLATE_NOOP("tvk58::Codec", "停止位"), ListPosition,
     set1(Encode::ListPosition), kNoRange, module::kStopEntries},
    {module::kRegParity, "parity", TVK58_TRANSLATE_NOOP("tvk58::Codec", "校验"), ListPosition,
     set1(Encode::ListPosition), kNoRange, module::kParityEntries},
    {module::kRegAutoSend, "auto-send", TVK58_TRANSLATE_NOOP("tvk58::Codec", "自动发送功能"), LampColour,
     {Setting{Encode::Fixed, 0x0001, TVK58_TRANSLATE_NOOP("tvk58::Codec", "打开")}, Setting{Encode::Fixed, 0x0000, TVK58_TRANSLATE_NOOP("tvk58::Codec", "关闭")}}, kNoRange, {}},
    {module::kRegAutoSendInterval, "auto-send-interval", TVK58_TRANSLATE_NOOP("tvk58::Codec", "自动发送时间间隔（0.1S）"), LowByteTenths,
     set1(Encode::Tenths), range(0.1, 25.5), {}},
    {module::kRegAutoSendProtocol, "auto-send-protocol", TVK58_TRANSLATE_NOOP("tvk58::Codec", "自动发送协议"), ListPosition,
     set1(Encode::ProtocolPosition), kNoRange, module::kProtocolEntries},
    {module::kRegId, "id", "ID", UnsignedWord,
     kNoSet, kNoRange, {}},
    {module::kRegRestart, "restart", "", Decode::None,
     {Setting{Encode::Fixed, module::kRestartCode, TVK58_TRANSLATE_NOOP("tvk58::Codec", "重启模块")}, Setting{}}, kNoRange, {}},
    {module::kRegResistance, "resistance", TVK58_TRANSLATE_NOOP("tvk58::Codec", "电阻值"), UnsignedWord,
     kNoSet, kNoRange, {}},
    {module::kRegReset, "reset", "", ResetConfirmation,
     {Setting{Encode::Fixed, module::kResetCode, TVK58_TRANSLATE_NOOP("tvk58::Codec", "复位通信参数")}, Setting{}}, kNoRange, {}},
    {module::kRegSettingMode, "setting-mode", "", Decode::None,
     {Setting{Encode::Fixed, 0x0001, TVK58_TRANSLATE_NOOP("tvk58::Codec", "进入设置")}, Setting{Encode::Fixed, 0x0000, TVK58_TRANSLATE_NOOP("tvk58::Codec", "退出设置")}}, kNoRange, {}},
    {module::kRegDeLevel, "de-level", TVK58_TRANSLATE_NOOP("tvk58::Codec", "DE驱动电平"), ListPosition,
     set1(Encode::ListPosition), kNoRange, module::kDeLevelEntries},
    {module::kRegDeAdvance, "de-advance", TVK58_TRANSLATE_NOOP("tvk58::Codec", "DE驱动提前时间（us)"), LowByte,
     set1(Encode::WholeNumber), range(1, 255), {}},
    {module::kRegDeDelay, "de-delay", TVK58_TRANSLATE_NOOP("tvk58::Codec", "DE驱动滞后时间（us)"), LowByte,
     set1(Encode::WholeNumber), range(1, 255), {}},
    {module::kRegPwmPrescaler, "pwm-prescaler", TVK58_TRANSLATE_NOOP("tvk58::Codec", "PWM分频"), LowByte,
     set1(Encode::WholeNumber), range(1, 255), {}},
    {module::kRegPwmValue, "pwm-value", TVK58_TRANSLATE_NOOP("tvk58::Codec", "PWM值设置"), UnsignedWord,
     set1(Encode::SignedWord), range(-32768, 32767), {}},
    {module::kRegPwmUpperTemperature, "pwm-upper-temperature", TVK58_TRANSLATE_NOOP("tvk58::Codec", "PWM输出上限温度"), SignedTenths,
     set1(Encode::Tenths), range(-3276.8, 3276.7), {}},
    {module::kRegPwmLowerTemperature, "pwm-lower-temperature", TVK58_TRANSLATE_NOOP("tvk58::Codec", "PWM输出下限温度"), SignedTenths,
     set1(Encode::Tenths), range(-3276.8, 3276.7), {}},
}};
// clang-format on

constexpr bool sortedAndUnique() {
    for (std::size_t i = 1; i < kRegisters.size(); ++i) {
        if (kRegisters[i - 1].reg >= kRegisters[i].reg) {
            return false;
        }
    }
    return true;
}
static_assert(sortedAndUnique(), "register rows must be sorted by register and unique");

// A register whose value can be read: a command register holds none, and the reset register's
// only reply is the echo of its code.
constexpr bool Readable(const RegisterRow& row) {
    return row.decode != Decode::None && row.decode != Decode::ResetConfirmation;
}

// The row of a register, or nullptr for one the module does not have.
constexpr const RegisterRow* FindRegister(std::uint16_t reg) {
    for (const auto& row : kRegisters) {
        if (row.reg == reg) {
            return &row;
        }
    }
    return nullptr;
}

constexpr const RegisterRow* FindByName(std::string_view name) {
    for (const auto& row : kRegisters) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace tvk58::regs
