// Before a calibration: the process temperature read at the poll interval until it has settled by
// the trend window's rule (the last span of readings within ±tolerance of their middle), or the
// wait's time is up. Time comes from the caller, so that a test can run it on a clock of its own.
#pragma once

#include "session.h"
#include "trend_model.h"

#include <cstdint>
#include <functional>

namespace tvk58::cli {

struct SettleRule {
    trend::StableRule stable; // the span is --settle, the band ±--tolerance
    std::int64_t timeoutMs = 0;
    int pollMs = 300;
};

// The wait's clock, in milliseconds, and its pause between two reads: a sleep in production, a
// test's clock moved on instead.
struct SettleClock {
    std::function<std::int64_t()> nowMs;
    std::function<void(int ms)> pause;
};
// The process temperature read once: a failed read, or the sensor's error mark as sensor-fault.
Result ReadTemperature(Session& session, double& celsius);

// Milliseconds as seconds for the user: "0.2", "30".
QString SecondsText(std::int64_t ms);

// The steady clock and a sleep of the thread.
SettleClock ThreadClock();

struct Settling {
    Result result;         // a failed read, the sensor's error mark, or not-settled at the time-out
    int reads = 0;         // the temperature reads made
    double settledAt = 0;  // the last reading, once settled
    std::int64_t waitedMs = 0;
};

Settling WaitUntilSettled(Session& session, const SettleRule& rule, const SettleClock& clock);

} // namespace tvk58::cli
