// The millisecond tick counter: 32 bits, wrapping. Objects take it as a function so that a test
// can set the time by hand.
#pragma once

#include <cstdint>
#include <functional>

namespace tvk58 {

using TickSource = std::function<std::uint32_t()>;

// Milliseconds from a steady clock, truncated to 32 bits.
std::uint32_t GetTickCount();

} // namespace tvk58
