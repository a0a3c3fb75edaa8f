/*
 * Parses typed addresses, values and frames, and formats a word for display. ParseAddress and
 * ParseWord both go through number and then apply their own ranges; ParseHexBytes works on its
 * own, digit by digit.
 */
#include "raw_text.h"

#include <charconv>
#include <cstdlib>
#include <cstdio>

namespace tvk58::raw {

namespace {
std::string_view trimmed(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) {
        t.remove_prefix(1);
    }
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) {
        t.remove_suffix(1);
    }
    return t;
}

// A whole number in decimal, or hex after 0x; nullopt for anything else.
std::optional<long> number(std::string_view text) {
    text = trimmed(text);
    int base = 10;
    bool negative = false;
    // A bare 0x has no digits and falls through to decimal, where from_chars stops at the x and
    // the text is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Six digits at most, counted without the prefix or sign, keep the value within 0xFFFFFF, so
    // it fits any long.
    if (text.empty() || text.size() > 6) {
        return std::nullopt;
    }
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars accepts a minus sign itself, so value < 0 refuses a second one, as in --5 or
    // 0x-5.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return negative ? -value : value;
}
} // namespace

std::optional<std::uint16_t> ParseAddress(std::string_view text) {
    const auto n = number(text);
    if (!n || *n < 0 || *n > 0xFFFF) {
        return std::nullopt;
    }
    return std::uint16_t(*n);
}

std::optional<std::uint16_t> ParseWord(std::string_view text) {
    const auto n = number(text);
    if (!n || *n < -32768 || *n > 0xFFFF) {
        return std::nullopt;
    }
    // -1 becomes 0xFFFF, the same word as 65535.
    return std::uint16_t(*n & 0xFFFF);
}

std::optional<Bytes> ParseHexBytes(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            continue;
        }
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) {
            return std::nullopt;
        }
        digits += c;
    }
    // Blanks are already gone, so pairs may straddle them: 0 103 reads as 01 03.
    if (digits.empty() || digits.size() % 2 != 0 || digits.size() > 512) {
        return std::nullopt;
    }
    Bytes bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        unsigned v = 0;
        std::from_chars(digits.data() + i, digits.data() + i + 2, v, 16);
        bytes.push_back(std::uint8_t(v));
    }
    return bytes;
}

WordTexts TextsOf(std::uint16_t word) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", unsigned(word));
    const int s = word > 32767 ? int(word) - 65536 : int(word);
    // The sign is written apart, since -5 / 10 is 0 and would lose it: 0xFFFB gives -0.5.
    std::string tenths = (s < 0 ? "-" : "") + std::to_string(std::abs(s) / 10) + "." + std::to_string(std::abs(s) % 10);
    return {hex, std::to_string(word), std::to_string(s), tenths};
}

} // namespace tvk58::raw
