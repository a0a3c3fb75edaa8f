// The history behind the trend window: every sample of the live temperature, the module
// temperature and the resistance since 清除, the statistics over a span of it, whether the
// temperature has settled, and a thinning of a span for drawing that keeps every extreme.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tvk58::trend {

enum class Measure : std::uint8_t { Temperature, ModuleTemperature, Resistance };
inline constexpr std::size_t kMeasures = 3;

// One moment of the module: the measurements read at it, each one absent when it was not read or
// not a number (a broken sensor's error mark).
struct Sample {
    std::int64_t ms = 0; // milliseconds since the epoch
    std::array<std::optional<double>, kMeasures> values{};

    std::optional<double> Value(Measure m) const { return values[std::size_t(m)]; }
};

struct Statistics {
    std::size_t count = 0;
    double min = 0;
    double max = 0;
    double mean = 0;
    double deviation = 0; // the sample standard deviation (n - 1); 0 for a single value
};

struct Point {
    std::int64_t ms = 0;
    double value = 0;
};

// Settled: the temperature of the last `spanMs` fits in a band 2 x tolerance wide (within
// ±tolerance of its middle), and the history reaches back that far.
struct StableRule {
    double tolerance = 0.1;
    std::int64_t spanMs = 30000;
};

class TrendModel {
  public:
    // A value read at ms. It joins the newest sample when that one has no value of this
    // measurement yet and began less than joinMs before, so that the values one round of reads
    // (or one automatic frame) brings make one sample; otherwise it begins a new sample.
    // Returns true when it began one: the sample before it is complete then. Time never runs
    // back: an earlier ms counts as the newest sample's.
    bool Add(Measure m, double value, std::int64_t ms, std::int64_t joinMs);
    void Append(const Sample& sample);
    void Clear() { m_samples.clear(); }

    const std::vector<Sample>& Samples() const { return m_samples; }
    bool Empty() const { return m_samples.empty(); }
    std::int64_t FirstMs() const { return m_samples.empty() ? 0 : m_samples.front().ms; }
    std::int64_t LastMs() const { return m_samples.empty() ? 0 : m_samples.back().ms; }

    // Over the samples from `fromMs` to `toMs`, both included.
    Statistics Stats(Measure m, std::int64_t fromMs, std::int64_t toMs) const;
    bool Stable(const StableRule& rule) const;

    // The span from `fromMs` to `toMs` cut into `columns` equal columns (a pixel each), and of
    // each column only its lowest and its highest value, in their order of time: at most two
    // points a column however many samples it holds, and no peak lost.
    std::vector<Point> Decimate(Measure m, std::int64_t fromMs, std::int64_t toMs,
                                int columns) const;

  private:
    std::vector<Sample>::const_iterator first(std::int64_t fromMs) const;

    std::vector<Sample> m_samples;
};

} // namespace tvk58::trend
