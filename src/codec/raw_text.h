// What an engineer types into the raw register tool, read strictly: an address or a value in
// decimal or 0x hex, a frame as hex bytes with or without blanks; and a register's word shown in
// each of the usual ways. Anything else is refused, never guessed.
#pragma once

#include "codec.h"

#include <optional>
#include <string>
#include <string_view>

namespace tvk58::raw {

// 0..65535, decimal ("34") or hex ("0x22", "0X22").
std::optional<std::uint16_t> ParseAddress(std::string_view text);
// A register's value: decimal -32768..65535 (a negative value as its two's complement) or hex.
std::optional<std::uint16_t> ParseWord(std::string_view text);
// Hex bytes, "01 03 00 00 00 01" or "010300000001"; 1 to 256 bytes.
std::optional<Bytes> ParseHexBytes(std::string_view text);

// A word as the table shows it: hex, unsigned, signed, tenths (signed / 10).
struct WordTexts {
    std::string hex, unsignedText, signedText, tenths;
};
WordTexts TextsOf(std::uint16_t word);

} // namespace tvk58::raw
