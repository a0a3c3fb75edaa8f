// One row per register of the module: where the window shows it, which button reads it and how the
// reply is decoded, which buttons write it, how a value is encoded and which values the module
// takes. The window's read and set buttons, the reply handlers, the refusals, the command-line
// field names and the simulated module's register bank all come from this table.
#pragma once

#include "module.h"
#include "text.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tvk58::regs {

// What a read button empties its control to before the request goes out.
enum class Empty : std::uint8_t { Keep, EmptyText, Blank, NoSelection };

// How the value in a reply becomes what the control shows.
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

// How a set button turns its control into the value word.
enum class Encode : std::uint8_t {
    None,
    Tenths,           // decimal x, n = x*10 rounded half to even, two's complement
    WholeNumber,      // whole n, high = n div 256, low = n mod 256 (truncating, sign kept)
    SignedWord,       // whole n, 16-bit two's complement
    ListPosition,     // 00, position; a selection is required
    SensorTypeCode,   // 00, code of the position; a selection is required
    ProtocolPosition, // position as for WholeNumber
    Fixed,            // the button's own value
};

enum class ControlKind : std::uint8_t { NoControl, Text, List, EditableList, Lamp };

struct SetButton {
    std::string_view button; // object name; empty: no button
    Encode encoding = Encode::None;
    std::uint16_t fixedValue = 0;
    int replyKind = 0; // what the click stores in ReplyKind
    std::string_view caption = TVK58_TRANSLATE_NOOP("tvk58::Codec", "设置");
};

// The accepted range of a value typed into a text control, in the control's own unit.
struct Range {
    double min = 0;
    double max = 0;
    bool checked = false;
};

struct RegisterRow {
    std::uint16_t reg;
    std::string_view name; // field name for scripts
    std::string_view frame;
    std::string_view frameCaption;
    std::string_view control;
    ControlKind kind;
    std::string_view readButton; // empty: not readable
    int readKind;                // reply kind the read stores
    Empty empty;
    Decode decode;
    std::array<SetButton, 2> set;
    Range range;
    std::span<const std::string_view> entries; // list entries; empty for text controls
    bool hidden;                               // the frame is created hidden
};

inline constexpr Range kNoRange{};
constexpr Range range(double min, double max) { return Range{min, max, true}; }
constexpr std::array<SetButton, 2> set1(std::string_view button, Encode e,
                                        std::uint16_t fixed = 0, int kind = 0) {
    return {SetButton{button, e, fixed, kind, TVK58_TRANSLATE_NOOP("tvk58::Codec", "设置")}, SetButton{}};
}
inline constexpr std::array<SetButton, 2> kNoSet{};

using enum Empty;
using enum Decode;
using enum ControlKind;

// clang-format off
inline constexpr std::array<RegisterRow, 24> kRegisters = {{
    {module::kRegTemperature, "temperature", "Frame3", TVK58_TRANSLATE_NOOP("tvk58::Codec", "实时温度"), "TC", Text,
     "Command8", 2, EmptyText, SignedTenthsErrorMark, kNoSet, kNoRange, {}, false},
    {module::kRegStation, "station", "Frame5", TVK58_TRANSLATE_NOOP("tvk58::Codec", "站地址设置"), "fhGPRSaddr", Text,
     "Command20", 9, Blank, UnsignedWord, set1("Command21", Encode::WholeNumber), range(0, 255), {}, false},
    {module::kRegBaud, "baud", "Frame7", TVK58_TRANSLATE_NOOP("tvk58::Codec", "波特率"), "bt", List,
     "Command7", 10, NoSelection, ListPosition, set1("Command6", Encode::ListPosition), kNoRange,
     module::kBaudEntries, false},
    {module::kRegSensorCalibration, "sensor-calibration", "Frame6", TVK58_TRANSLATE_NOOP("tvk58::Codec", "传感器温度校准(-12.8-12.7)"), "tadjust", Text,
     "Command10", 31, EmptyText, SignedTenths, set1("Command9", Encode::Tenths), range(-12.8, 12.7), {}, false},
    {module::kRegModuleTemperature, "module-temperature", "Frame8", TVK58_TRANSLATE_NOOP("tvk58::Codec", "模块温度"), "Module_T", Text,
     "Command11", 3, EmptyText, SignedTenthsErrorMark, kNoSet, kNoRange, {}, false},
    {module::kRegColdJunctionCalibration, "cold-junction-calibration", "Frame21", TVK58_TRANSLATE_NOOP("tvk58::Codec", "冷端温度校准(-12.8-12.7)"), "ntcjust", Text,
     "Command42", 18, Keep, SignedTenths, set1("Command43", Encode::Tenths), range(-12.8, 12.7), {}, false},
    {module::kRegSensorType, "sensor", "Frame4", TVK58_TRANSLATE_NOOP("tvk58::Codec", "传感器类型设置"), "sensor_type", List,
     "Command35", 36, NoSelection, SensorType, set1("Command34", Encode::SensorTypeCode), kNoRange,
     module::kSensorEntries, false},
    {module::kRegStopBits, "stop", "Frame24", TVK58_TRANSLATE_NOOP("tvk58::Codec", "停止位"), "usart_stop", List,
     "Command65", 50, NoSelection, ListPosition, set1("Command64", Encode::ListPosition), kNoRange,
     module::kStopEntries, false},
    {module::kRegParity, "parity", "Frame23", TVK58_TRANSLATE_NOOP("tvk58::Codec", "校验"), "usart_PS", List,
     "Command55", 51, NoSelection, ListPosition, set1("Command60", Encode::ListPosition), kNoRange,
     module::kParityEntries, false},
    {module::kRegAutoSend, "auto-send", "Frame2", TVK58_TRANSLATE_NOOP("tvk58::Codec", "自动发送功能"), "autosenden", Lamp,
     "Command2", 5, Keep, LampColour,
     {SetButton{"Command19", Encode::Fixed, 0x0001, 0, TVK58_TRANSLATE_NOOP("tvk58::Codec", "打开")}, SetButton{"Command22", Encode::Fixed, 0x0000, 0, TVK58_TRANSLATE_NOOP("tvk58::Codec", "关闭")}},
     kNoRange, {}, false},
    {module::kRegAutoSendInterval, "auto-send-interval", "Frame13", TVK58_TRANSLATE_NOOP("tvk58::Codec", "自动发送时间间隔（0.1S）"), "SNEDTIME", Text,
     "Command26", 7, EmptyText, LowByteTenths, set1("Command27", Encode::Tenths), range(0.1, 25.5), {}, false},
    {module::kRegAutoSendProtocol, "auto-send-protocol", "Frame12", TVK58_TRANSLATE_NOOP("tvk58::Codec", "自动发送协议"), "protocol", EditableList,
     "Command24", 6, Keep, ListPosition, set1("Command3", Encode::ProtocolPosition), kNoRange,
     module::kProtocolEntries, false},
    {module::kRegId, "id", "Frame11", "ID", "random_ID", Text,
     "Command36", 8, Blank, UnsignedWord, kNoSet, kNoRange, {}, false},
    {module::kRegRestart, "restart", "", "", "", NoControl,
     "", 0, Keep, Decode::None,
     {SetButton{"Command38", Encode::Fixed, module::kRestartCode, 0, TVK58_TRANSLATE_NOOP("tvk58::Codec", "重启模块")}, SetButton{}}, kNoRange, {}, false},
    {module::kRegResistance, "resistance", "Frame20", TVK58_TRANSLATE_NOOP("tvk58::Codec", "电阻值"), "RESDATA", Text,
     "Command41", 19, EmptyText, UnsignedWord, kNoSet, kNoRange, {}, false},
    {module::kRegReset, "reset", "", "", "", NoControl,
     "", 4, Keep, ResetConfirmation,
     {SetButton{"Command25", Encode::Fixed, module::kResetCode, 4, TVK58_TRANSLATE_NOOP("tvk58::Codec", "复位通信参数")}, SetButton{}}, kNoRange, {}, false},
    {module::kRegSettingMode, "setting-mode", "", "", "", NoControl,
     "", 0, Keep, Decode::None,
     {SetButton{"Command13", Encode::Fixed, 0x0001, 0, TVK58_TRANSLATE_NOOP("tvk58::Codec", "进入设置")}, SetButton{"Command12", Encode::Fixed, 0x0000, 0, TVK58_TRANSLATE_NOOP("tvk58::Codec", "退出设置")}},
     kNoRange, {}, false},
    {module::kRegDeLevel, "de-level", "Frame10", TVK58_TRANSLATE_NOOP("tvk58::Codec", "DE驱动电平"), "DEP", List,
     "Command16", 11, NoSelection, ListPosition, set1("Command17", Encode::ListPosition), kNoRange,
     module::kDeLevelEntries, true},
    {module::kRegDeAdvance, "de-advance", "Frame9", TVK58_TRANSLATE_NOOP("tvk58::Codec", "DE驱动提前时间（us)"), "DEAT", Text,
     "Command15", 12, Blank, LowByte, set1("Command14", Encode::WholeNumber), range(1, 255), {}, true},
    {module::kRegDeDelay, "de-delay", "Frame14", TVK58_TRANSLATE_NOOP("tvk58::Codec", "DE驱动滞后时间（us)"), "DEDT", Text,
     "Command18", 13, Blank, LowByte, set1("Command28", Encode::WholeNumber), range(1, 255), {}, true},
    {module::kRegPwmPrescaler, "pwm-prescaler", "Frame18", TVK58_TRANSLATE_NOOP("tvk58::Codec", "PWM分频"), "PWM_PSC", Text,
     "Command37", 16, EmptyText, LowByte, set1("Command33", Encode::WholeNumber), range(1, 255), {}, true},
    {module::kRegPwmValue, "pwm-value", "Frame19", TVK58_TRANSLATE_NOOP("tvk58::Codec", "PWM值设置"), "PWM_DATA", Text,
     "Command40", 17, EmptyText, UnsignedWord, set1("Command39", Encode::SignedWord), range(-32768, 32767), {}, true},
    {module::kRegPwmUpperTemperature, "pwm-upper-temperature", "Frame16", TVK58_TRANSLATE_NOOP("tvk58::Codec", "PWM输出上限温度"), "DACOUT_Conversion_H", Text,
     "Command29", 14, EmptyText, SignedTenths, set1("Command30", Encode::Tenths), range(-3276.8, 3276.7), {}, true},
    {module::kRegPwmLowerTemperature, "pwm-lower-temperature", "Frame17", TVK58_TRANSLATE_NOOP("tvk58::Codec", "PWM输出下限温度"), "DACOUT_Conversion_L", Text,
     "Command31", 15, EmptyText, SignedTenths, set1("Command32", Encode::Tenths), range(-3276.8, 3276.7), {}, true},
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

// Each reply kind selects exactly one decoding, so no two rows may share one.
constexpr bool replyKindsUnique() {
    for (std::size_t i = 0; i < kRegisters.size(); ++i) {
        for (std::size_t j = i + 1; j < kRegisters.size(); ++j) {
            if (kRegisters[i].decode != Decode::None && kRegisters[i].readKind == kRegisters[j].readKind) {
                return false;
            }
        }
    }
    return true;
}
static_assert(replyKindsUnique(), "reply kinds must be unique");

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

// The row whose read stores this reply kind, or whose set button does (the reset confirmation).
constexpr const RegisterRow* FindByReplyKind(int kind) {
    if (kind <= 0) {
        return nullptr;
    }
    for (const auto& row : kRegisters) {
        if (row.decode != Decode::None && row.readKind == kind) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace tvk58::regs
