/*
 * Polls the module's temperature until the trend model calls it stable, a read fails or the time
 * is up. WaitUntilSettled feeds ReadTemperature's values into a TrendModel of its own, so a wait
 * starts without earlier readings, and it takes time and pauses solely from the given SettleClock.
 */
#include "settle.h"

#include "module.h"
#include "number_text.h"
#include "reasons.h"

#include <QThread>

#include <chrono>

namespace tvk58::cli {

Result ReadTemperature(Session& session, double& celsius) {
    FieldValue value;
    if (Result r = session.Read(*regs::FindRegister(module::kRegTemperature), value); !r.ok()) {
        return r;
    }
    // An entry that is not a number ends as a sensor fault, and celsius is left unassigned.
    const auto number = value.kind == Decoded::Kind::Number ? value.Number() : std::nullopt;
    if (!number) {
        return Failed(reason::kSensorFault);
    }
    celsius = *number;
    return {};
}

QString SecondsText(std::int64_t ms) { return QString::number(double(ms) / 1000.0, 'g', 6); }

SettleClock ThreadClock() {
    return {[] {
                return std::int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
            },
            [](int ms) { QThread::msleep(unsigned(ms)); }};
}

Settling WaitUntilSettled(Session& session, const SettleRule& rule, const SettleClock& clock) {
    Settling settling;
    trend::TrendModel readings;
    const std::int64_t start = clock.nowMs();
    for (;;) {
        double celsius = 0;
        settling.result = ReadTemperature(session, celsius);
        ++settling.reads;
        if (!settling.result.ok()) {
            return settling;
        }
        trend::Sample sample;
        sample.ms = clock.nowMs();
        sample.values[std::size_t(trend::Measure::Temperature)] = celsius;
        readings.Append(sample);
        settling.waitedMs = sample.ms - start;
        // Tested before the time-out, so a reading that settles right at the limit still counts.
        if (readings.Stable(rule.stable)) {
            settling.settledAt = celsius;
            return settling;
        }
        // Checked only after a read: with instant reads, a 1000 ms limit and 300 ms polls, the
        // wait ends at 1200 ms, on the fifth read.
        if (settling.waitedMs >= rule.timeoutMs) {
            settling.result = Failed(reason::kNotSettled, SecondsText(rule.timeoutMs),
                                     QString::number(rule.stable.tolerance), SecondsText(rule.stable.spanMs));
            return settling;
        }
        clock.pause(rule.pollMs);
    }
}

} // namespace tvk58::cli
