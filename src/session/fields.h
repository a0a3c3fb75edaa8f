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

// What a read of a field gave, decoded as the window decodes it.
using FieldValue = Decoded;

// Rows with a read: the measurements and the settings, in register order.
std::vector<const regs::RegisterRow*> ReadableFields();
// Readable rows that can also be written with a value: what a profile holds.
std::vector<const regs::RegisterRow*> SettingFields();
const regs::RegisterRow* ReadableField(std::string_view name);
const regs::RegisterRow* SettingField(std::string_view name);

// The position of the entry text names, by the module's entry or by its English name
// (EnglishEntry), or -1.
int EntryPosition(const regs::RegisterRow& row, std::string_view text);

// The value of a reply to a read of row, decoded as the window does.
inline FieldValue DecodeField(const regs::RegisterRow& row, const Bytes& reply) { return DecodeValue(row, reply); }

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
