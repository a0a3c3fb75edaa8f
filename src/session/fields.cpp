/*
 * Turns a field's name and a value's text into a register row and the 16-bit word to write. The
 * lookups search the register table and hand out pointers into it. EncodeField then works from the
 * row's first button, whose encoding decides whether the text is matched to a list entry, matched
 * to a fixed button or read as a number. SameValue compares two texts by the words EncodeField
 * gives for them, so it follows the same rules. No state is kept between calls.
 */
#include "fields.h"

#include <QString>

namespace tvk58::cli {

namespace {

bool readable(const regs::RegisterRow& row) { return regs::Readable(row); }

bool setting(const regs::RegisterRow& row) {
    return readable(row) && row.set[0].encoding != regs::Encode::None;
}

bool sameText(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

// The list position a value names, or -1.
int listPosition(const regs::RegisterRow& row, std::string_view value) {
    const auto number = ReadNumber(value);
    for (std::size_t p = 0; p < row.entries.size(); ++p) {
        const std::string_view entry = row.entries[p];
        // The empty check keeps an empty value from matching an entry that has no English name.
        if (sameText(entry, value) || (!EnglishEntry(row, p).empty() && sameText(EnglishEntry(row, p), value))) {
            return int(p);
        }
        const auto entryNumber = ReadNumber(entry);
        if (number && entryNumber && *number == *entryNumber) {
            return int(p);
        }
    }
    // The bounds are checked before the cast to long long, and OnSteps keeps 1.5 from being cut to
    // 1. The entry is then found by its text, so "2" gives the place where that entry stands in
    // the list, not 2 - 1.
    if (row.reg == module::kRegAutoSendProtocol && number && *number >= 1 && *number <= double(row.entries.size()) &&
        OnSteps(regs::Encode::ProtocolPosition, value)) {
        // The entries are "协议1" and "协议2"; scripts write the number.
        for (std::size_t p = 0; p < row.entries.size(); ++p) {
            if (std::string(row.entries[p]) == "协议" + WholeText((long long)*number)) {
                return int(p);
            }
        }
    }
    return -1;
}

// The fixed-value button a word like on/off names, or nullptr.
const regs::Setting* fixedButton(const regs::RegisterRow& row, std::string_view value) {
    // The digits are compared as text: "1" means on, while "1.0" means neither and is left to the
    // captions.
    const bool on = sameText(value, kOn) || value == "1" || sameText(value, "true");
    const bool off = sameText(value, kOff) || value == "0" || sameText(value, "false");
    for (const auto& button : row.set) {
        if (button.encoding != regs::Encode::Fixed) {
            continue;
        }
        // For on, the first fixed button with a nonzero value is taken; for off, the first one
        // that writes 0.
        if (sameText(value, button.caption) || (on && button.fixedValue != 0) ||
            (off && button.fixedValue == 0)) {
            return &button;
        }
    }
    return nullptr;
}

// A value that names no entry of the list or no button; the caller words the message.
Checked<std::uint16_t> noSuchEntry() {
    Checked<std::uint16_t> refused;
    refused.error = ValueError::OutOfRange;
    return refused;
}

} // namespace

int EntryPosition(const regs::RegisterRow& row, std::string_view text) { return listPosition(row, text); }

std::vector<const regs::RegisterRow*> ReadableFields() {
    std::vector<const regs::RegisterRow*> rows;
    for (const auto& row : regs::kRegisters) {
        if (readable(row)) {
            rows.push_back(&row);
        }
    }
    return rows;
}

std::vector<const regs::RegisterRow*> SettingFields() {
    std::vector<const regs::RegisterRow*> rows;
    for (const auto& row : regs::kRegisters) {
        if (setting(row)) {
            rows.push_back(&row);
        }
    }
    return rows;
}

// Gives nullptr both for an unknown name and for a row that cannot be read.
const regs::RegisterRow* ReadableField(std::string_view name) {
    const auto* row = regs::FindByName(name);
    return row && readable(*row) ? row : nullptr;
}

const regs::RegisterRow* SettingField(std::string_view name) {
    const auto* row = regs::FindByName(name);
    return row && setting(*row) ? row : nullptr;
}

Checked<std::uint16_t> EncodeField(const regs::RegisterRow& row, std::string_view value) {
    const regs::Setting& button = row.set[0];
    switch (button.encoding) {
    case regs::Encode::ListPosition:
    case regs::Encode::SensorTypeCode:
    case regs::Encode::ProtocolPosition: {
        const int position = listPosition(row, value);
        if (position < 0) {
            return noSuchEntry();
        }
        return EncodeValue(row, button, "", position, Fractions::Refused);
    }
    case regs::Encode::Fixed: {
        // The button that fits may be a later one than set[0], so the chosen one is passed on.
        const regs::Setting* chosen = fixedButton(row, value);
        if (!chosen) {
            return noSuchEntry();
        }
        return EncodeValue(row, *chosen, "");
    }
    case regs::Encode::SignedWord:
        if (row.decode == regs::UnsignedWord) {
            // The register reads back unsigned (65535) but is written signed (-1): a value as
            // read is taken as the same word, so what was read can be written again.
            const auto number = ReadNumber(value);
            // 65535 becomes 65535 - 65536 = -1 and 32768 becomes -32768; 32767 and below go on
            // unchanged. OnSteps is asked first because the cast to long would cut 40000.5 to
            // 40000.
            if (number && *number >= 32768 && *number <= 65535 && OnSteps(button.encoding, value)) {
                return EncodeValue(row, button, std::to_string(long(*number) - 65536), -1, Fractions::Refused);
            }
        }
        return EncodeValue(row, button, value, -1, Fractions::Refused);
    default:
        return EncodeValue(row, button, value, -1, Fractions::Refused);
    }
}

bool SameValue(const regs::RegisterRow& row, std::string_view a, std::string_view b) {
    // Equal texts match even when the field would refuse them; further down, a refused text equals
    // nothing.
    if (a == b) {
        return true;
    }
    const auto wa = EncodeField(row, a);
    const auto wb = EncodeField(row, b);
    if (wa && wb) {
        // Low-byte fields show only byte 4; compare what a read would show.
        if (row.decode == regs::LowByte || row.decode == regs::LowByteTenths) {
            // Words 0x0105 and 0x0005 count as the same here, both having 0x05 in the low byte.
            return (*wa.value & 0xFF) == (*wb.value & 0xFF);
        }
        return *wa.value == *wb.value;
    }
    return false;
}

} // namespace tvk58::cli
