/*
 * Maps line speeds to speed codes and back, a code being the speed's index in the module's speed
 * texts; only the lookup by speed needs InitPortTables first.
 */
#include "global.h"

#include "module.h"

#include <array>
#include <string>

namespace tvk58::Global {

namespace {

constexpr auto kSpeedTexts = module::kSpeedTableTexts;
static_assert(kSpeedTexts.size() == kSpeedCount);

bool g_filled = false;
std::array<std::string, kSpeedCount> g_speedText;
std::array<std::int16_t, kSpeedCount> g_speedCode{};

} // namespace

void InitPortTables() {
    if (g_filled) {
        return;
    }
    for (int i = 0; i < kSpeedCount; ++i) {
        g_speedText[std::size_t(i)] = std::string(kSpeedTexts[std::size_t(i)]);
        g_speedCode[std::size_t(i)] = static_cast<std::int16_t>(i);
    }
    g_filled = true;
}

std::int16_t BaudCodeOf(std::int32_t Baudrate) {
    for (int i = 0; i < kSpeedCount; ++i) {
        // The flag is tested first because std::stol throws on the empty strings of an unfilled
        // table; until the fill, every speed gives -1.
        if (g_filled && std::stol(g_speedText[std::size_t(i)]) == Baudrate) {
            return g_speedCode[std::size_t(i)];
        }
    }
    return -1;
}

std::int32_t BaudOfCode(int code) {
    // Codes 0 to 19 pass; 20 or -1 would index outside the texts.
    if (code < 0 || code >= kSpeedCount) {
        return 0;
    }
    return module::BaudOfText(kSpeedTexts[std::size_t(code)]);
}

} // namespace tvk58::Global
