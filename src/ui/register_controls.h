// The window's side of each register: the frame that shows it, its value control and read button,
// what a read empties the control to, its set buttons and the reply kind each click stores in
// ReplyKind. The module's facts about the register stay in the codec's table; this one is keyed by
// the same registers, in the same order.
#pragma once

#include "register_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tvk58::ui {

// What a read button empties its control to before the request goes out.
enum class Empty : std::uint8_t { Keep, EmptyText, Blank, NoSelection };

enum class ControlKind : std::uint8_t { NoControl, Text, List, EditableList, Lamp };

struct SetControl {
    std::string_view button; // object name; empty: no button
    int replyKind = 0;       // what the click stores in ReplyKind
};

struct ControlRow {
    std::uint16_t reg;
    std::string_view frame;
    std::string_view control;
    ControlKind kind;
    std::string_view readButton; // empty: not readable
    int readKind;                // reply kind the read stores
    Empty empty;
    std::array<SetControl, 2> set; // beside the codec's settings of the register, one for one
    bool hidden;                   // the frame is created hidden
};

constexpr std::array<SetControl, 2> sets1(std::string_view button) { return {SetControl{button}, SetControl{}}; }
inline constexpr std::array<SetControl, 2> kNoSets{};

using enum Empty;
using enum ControlKind;

// clang-format off
inline constexpr std::array<ControlRow, regs::kRegisters.size()> kControls = {{
    {module::kRegTemperature, "Frame3", "TC", Text, "Command8", 2, EmptyText, kNoSets, false},
    {module::kRegStation, "Frame5", "fhGPRSaddr", Text, "Command20", 9, Blank, sets1("Command21"), false},
    {module::kRegBaud, "Frame7", "bt", List, "Command7", 10, NoSelection, sets1("Command6"), false},
    {module::kRegSensorCalibration, "Frame6", "tadjust", Text, "Command10", 31, EmptyText, sets1("Command9"), false},
    {module::kRegModuleTemperature, "Frame8", "Module_T", Text, "Command11", 3, EmptyText, kNoSets, false},
    {module::kRegColdJunctionCalibration, "Frame21", "ntcjust", Text, "Command42", 18, Keep, sets1("Command43"), false},
    {module::kRegSensorType, "Frame4", "sensor_type", List, "Command35", 36, NoSelection, sets1("Command34"), false},
    {module::kRegStopBits, "Frame24", "usart_stop", List, "Command65", 50, NoSelection, sets1("Command64"), false},
    {module::kRegParity, "Frame23", "usart_PS", List, "Command55", 51, NoSelection, sets1("Command60"), false},
    {module::kRegAutoSend, "Frame2", "autosenden", Lamp, "Command2", 5, Keep, {SetControl{"Command19"}, SetControl{"Command22"}}, false},
    {module::kRegAutoSendInterval, "Frame13", "SNEDTIME", Text, "Command26", 7, EmptyText, sets1("Command27"), false},
    {module::kRegAutoSendProtocol, "Frame12", "protocol", EditableList, "Command24", 6, Keep, sets1("Command3"), false},
    {module::kRegId, "Frame11", "random_ID", Text, "Command36", 8, Blank, kNoSets, false},
    {module::kRegRestart, "", "", NoControl, "", 0, Keep, {SetControl{"Command38"}, SetControl{}}, false},
    {module::kRegResistance, "Frame20", "RESDATA", Text, "Command41", 19, EmptyText, kNoSets, false},
    {module::kRegReset, "", "", NoControl, "", 0, Keep, {SetControl{"Command25", 4}, SetControl{}}, false},
    {module::kRegSettingMode, "", "", NoControl, "", 0, Keep, {SetControl{"Command13"}, SetControl{"Command12"}}, false},
    {module::kRegDeLevel, "Frame10", "DEP", List, "Command16", 11, NoSelection, sets1("Command17"), true},
    {module::kRegDeAdvance, "Frame9", "DEAT", Text, "Command15", 12, Blank, sets1("Command14"), true},
    {module::kRegDeDelay, "Frame14", "DEDT", Text, "Command18", 13, Blank, sets1("Command28"), true},
    {module::kRegPwmPrescaler, "Frame18", "PWM_PSC", Text, "Command37", 16, EmptyText, sets1("Command33"), true},
    {module::kRegPwmValue, "Frame19", "PWM_DATA", Text, "Command40", 17, EmptyText, sets1("Command39"), true},
    {module::kRegPwmUpperTemperature, "Frame16", "DACOUT_Conversion_H", Text, "Command29", 14, EmptyText, sets1("Command30"), true},
    {module::kRegPwmLowerTemperature, "Frame17", "DACOUT_Conversion_L", Text, "Command31", 15, EmptyText, sets1("Command32"), true},
}};
// clang-format on

// Every register of the module is shown, by the row at its own place: a read button exactly where
// the register can be read, a set button exactly where the codec has a setting.
constexpr bool oneRowPerRegister() {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const ControlRow& c = kControls[i];
        const regs::RegisterRow& r = regs::kRegisters[i];
        if (c.reg != r.reg || c.readButton.empty() == regs::Readable(r)) {
            return false;
        }
        for (std::size_t s = 0; s < c.set.size(); ++s) {
            if (c.set[s].button.empty() != (r.set[s].encoding == regs::Encode::None)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(oneRowPerRegister(), "one control row per register of the codec's table, in its order");

// Each reply kind selects exactly one decoding, so no two reads or set buttons may share one.
constexpr bool replyKindsUnique() {
    std::array<int, kControls.size() * 3> kinds{};
    std::size_t n = 0;
    for (const ControlRow& c : kControls) {
        for (int kind : {c.readButton.empty() ? 0 : c.readKind, c.set[0].replyKind, c.set[1].replyKind}) {
            if (kind == 0) {
                continue;
            }
            for (std::size_t i = 0; i < n; ++i) {
                if (kinds[i] == kind) {
                    return false;
                }
            }
            kinds[n++] = kind;
        }
    }
    return true;
}
static_assert(replyKindsUnique(), "reply kinds must be unique");

constexpr const ControlRow& ControlsOf(const regs::RegisterRow& row) {
    return kControls[std::size_t(&row - regs::kRegisters.data())];
}

// The register whose read stores this reply kind, or whose set button does (the reset
// confirmation); nullptr for none.
constexpr const regs::RegisterRow* FindByReplyKind(int kind) {
    if (kind <= 0) {
        return nullptr;
    }
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const ControlRow& c = kControls[i];
        if ((!c.readButton.empty() && c.readKind == kind) || c.set[0].replyKind == kind ||
            c.set[1].replyKind == kind) {
            return &regs::kRegisters[i];
        }
    }
    return nullptr;
}

} // namespace tvk58::ui
