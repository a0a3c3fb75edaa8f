// The speed table: line speeds in bit/s and the speed codes that the serial layer takes for them.
#pragma once

#include <cstdint>

namespace tvk58::Global {

inline constexpr int kSpeedCount = 20;

// Fills the table once; later calls return at once.
void InitPortTables();

// Speed code of a speed in bit/s, or -1 when the table does not hold it (43000 and 56000 among
// others). Expects the table to be filled.
std::int16_t BaudCodeOf(std::int32_t Baudrate);

// Speed in bit/s of a speed code, or 0 for a code outside the table.
std::int32_t BaudOfCode(int code);

} // namespace tvk58::Global
