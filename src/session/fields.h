// The module's registers as named fields for scripts: which can be read, which are settings, what a
// reply means as text, and which value word a FIELD=VALUE writes. Decoding, encodings and refusals
// are the window's own (values.h); this only names them and reads list entries by their text.
#pragma once

#include "register_table.h"
#include "values.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvk58::cli {

// What a read of a field gave.
struct FieldValue {
    const regs::RegisterRow* row = nullptr;
    std::uint16_t raw = 0;           // bytes 3 and 4 of the reply
    std::optional<std::string> text; // as the window shows it; nullopt: the list has no entry
    bool errorMark = false;          // the sensor error mark ("错误")
    bool numeric = false;            // text is a number
};

// Rows with a read: the measurements and the settings, in register order.
std::vector<const regs::RegisterRow*> ReadableFields();
// Readable rows that can also be written with a value: what a profile holds.
std::vector<const regs::RegisterRow*> SettingFields();
const regs::RegisterRow* ReadableField(std::string_view name);
const regs::RegisterRow* SettingField(std::string_view name);

// The auto-send lamp as a word: lit or dark.
inline constexpr std::string_view kOn = "on";
inline constexpr std::string_view kOff = "off";

// The English name of a list entry the module gives in Chinese (the DE levels, the protocols), or
// empty. It is also the entry's value in JSON in either language, and write takes it like the
// entry itself.
std::string_view EnglishEntry(const regs::RegisterRow& row, std::size_t position);
// The position of the entry text names (the module's entry or its English name), or -1.
int EntryPosition(const regs::RegisterRow& row, std::string_view text);
// The English name of the entry text names, or empty.
std::string_view EnglishOf(const regs::RegisterRow& row, std::string_view text);
// The unit a field's number is in ("°C", "s", "bit/s", "µs"), or empty.
std::string_view FieldUnit(const regs::RegisterRow& row);

// The value of a reply to a read of row, decoded as the window does.
FieldValue DecodeField(const regs::RegisterRow& row, const Bytes& reply);

// The value word a FIELD=VALUE writes. Lists take an entry's text (case ignored), a number equal
// to a numeric entry ("2" for "2.0") or, for the protocol, its number; auto-send takes on/off, 1/0
// or the buttons' captions. A number between the field's steps (station=0.5, pwm-value=1.5,
// sensor-calibration=-12.85) is refused, not rounded as the window's boxes round it: a script's
// value is either written as it stands or not at all. A refusal carries the window's message with
// the step.
Checked<std::uint16_t> EncodeField(const regs::RegisterRow& row, std::string_view value);

// Whether two texts name the same value of a field ("2" and "2.0", "odd" and "ODD").
bool SameValue(const regs::RegisterRow& row, std::string_view a, std::string_view b);

} // namespace tvk58::cli
