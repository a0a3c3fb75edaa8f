/*
 * Keeps samples in a vector whose times never decrease, because Add and Append raise an early time
 * to that of the newest sample. That order lets first find the start of a span by binary search,
 * and lets Stats, Decimate and Stable stop at its far end.
 */
#include "trend_model.h"

#include <algorithm>
#include <cmath>

namespace tvk58::trend {

namespace {
// Readings come in tenths; a band edge met exactly must not fail on the last bit of a double.
constexpr double kEdge = 1e-9;
} // namespace

bool TrendModel::Add(Measure m, double value, std::int64_t ms, std::int64_t joinMs) {
    const std::size_t i = std::size_t(m);
    if (!m_samples.empty()) {
        Sample& newest = m_samples.back();
        ms = std::max(ms, newest.ms);
        // With joinMs 500, a module temperature at 1200 joins a temperature sample of 1000, which
        // keeps its time 1000; a resistance at 1500 begins a new sample, as 500 is not less than
        // 500.
        if (!newest.values[i] && ms - newest.ms < joinMs) {
            newest.values[i] = value;
            return false;
        }
    }
    Sample sample;
    sample.ms = ms;
    sample.values[i] = value;
    m_samples.push_back(sample);
    return true;
}

void TrendModel::Append(const Sample& sample) {
    m_samples.push_back(sample);
    if (m_samples.size() > 1) {
        m_samples.back().ms = std::max(sample.ms, m_samples[m_samples.size() - 2].ms);
    }
}

std::vector<Sample>::const_iterator TrendModel::first(std::int64_t fromMs) const {
    return std::lower_bound(m_samples.begin(), m_samples.end(), fromMs,
                            [](const Sample& s, std::int64_t ms) { return s.ms < ms; });
}

Statistics TrendModel::Stats(Measure m, std::int64_t fromMs, std::int64_t toMs) const {
    // Welford's running mean and sum of squares: a day of readings near 400 °C keeps its
    // deviation of a tenth, which a plain sum of squares would lose.
    Statistics s;
    double sumSquares = 0;
    for (auto it = first(fromMs); it != m_samples.end() && it->ms <= toMs; ++it) {
        const auto v = it->Value(m);
        if (!v) {
            continue;
        }
        ++s.count;
        // The first value replaces the default zeros, or positive readings would all report a
        // minimum of 0.
        if (s.count == 1) {
            s.min = s.max = *v;
        }
        s.min = std::min(s.min, *v);
        s.max = std::max(s.max, *v);
        const double before = s.mean;
        s.mean += (*v - before) / double(s.count);
        // One factor uses the mean before the update, the other the mean after. For 20 and 22 the
        // mean goes 20, 21 and the sum 0, then 2 x 1 = 2, so the deviation is the root of 2 / 1,
        // about 1.41.
        sumSquares += (*v - before) * (*v - s.mean);
    }
    s.deviation = s.count > 1 ? std::sqrt(sumSquares / double(s.count - 1)) : 0;
    return s;
}

bool TrendModel::Stable(const StableRule& rule) const {
    auto it = m_samples.rbegin();
    while (it != m_samples.rend() && !it->Value(Measure::Temperature)) {
        ++it;
    }
    if (it == m_samples.rend()) {
        return false;
    }
    // The span counts back from the newest temperature, not from the clock or from a newer sample
    // without one.
    const std::int64_t since = it->ms - rule.spanMs;
    double low = *it->Value(Measure::Temperature);
    double high = low;
    for (; it != m_samples.rend(); ++it) {
        const auto v = it->Value(Measure::Temperature);
        if (!v) {
            continue;
        }
        // Tested before the band: a reading older than the span only proves the history long
        // enough, and its own value is not judged. A reading exactly at since is judged first.
        if (it->ms < since) {
            return true; // the history reaches back past the span, and all of it was in the band
        }
        low = std::min(low, *v);
        high = std::max(high, *v);
        if (high - low > 2 * rule.tolerance + kEdge) {
            return false;
        }
        if (it->ms == since) {
            return true;
        }
    }
    return false; // watched for less than the span
}

std::vector<Point> TrendModel::Decimate(Measure m, std::int64_t fromMs, std::int64_t toMs,
                                        int columns) const {
    std::vector<Point> points;
    if (columns < 1 || toMs < fromMs) {
        return points;
    }
    // Both ends are included, hence the 1. From 0 to 99 in 10 columns the width is 100, so 99
    // falls in column 990 / 100 = 9; without the 1 it would land in column 10.
    const std::int64_t width = toMs - fromMs + 1;
    std::int64_t column = -1;
    Point low;
    Point high;
    const auto flush = [&] {
        if (column < 0) {
            return;
        }
        const bool lowFirst = low.ms <= high.ms;
        points.push_back(lowFirst ? low : high);
        // A lone or constant value leaves low and high as the same point, which is drawn once; the
        // strict comparisons below keep the earliest of equal values.
        if (low.ms != high.ms || low.value != high.value) {
            points.push_back(lowFirst ? high : low);
        }
    };
    for (auto it = first(fromMs); it != m_samples.end() && it->ms <= toMs; ++it) {
        const auto v = it->Value(m);
        if (!v) {
            continue;
        }
        const std::int64_t c = (it->ms - fromMs) * columns / width;
        const Point p{it->ms, *v};
        if (c != column) {
            flush();
            column = c;
            low = high = p;
        } else if (*v < low.value) {
            low = p;
        } else if (*v > high.value) {
            high = p;
        }
    }
    // The loop flushes a column only when the next one begins, so the last is still pending here.
    flush();
    return points;
}

} // namespace tvk58::trend
