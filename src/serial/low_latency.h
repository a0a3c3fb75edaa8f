// Low-latency delivery of received bytes. USB adapters hold what they receive for a while before
// passing it on (16 ms by default on FTDI chips), which stretches every exchange; ASYNC_LOW_LATENCY
// asks the driver not to (the FTDI driver sets its latency timer to 1 ms).
#pragma once

#include <functional>

namespace tvk58 {

// Sets ASYNC_LOW_LATENCY on an open terminal; false when the driver refuses or has no such flag
// (a pseudo-terminal, most non-USB drivers, other systems), which is no fault.
bool RequestLowLatency(int fd);

// What the serial layer calls on each device it opens; tests put in one that records the call.
using LowLatencyRequest = std::function<bool(int fd)>;

} // namespace tvk58
