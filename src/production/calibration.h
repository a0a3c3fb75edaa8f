// A unit's sensor offset calibrated against a reference temperature: with --settle the reading
// settles first; then the average, the offset corrected by its difference to the reference, and
// the average again, which must come within the tolerance.
#pragma once

#include "output.h"
#include "produce_options.h"
#include "session.h"

#include <QString>

#include <cmath>
#include <optional>

namespace tvk58::cli {

// A temperature or offset rounded to tenths, as the module holds it, and as it shows it: "23.5",
// "-0.2".
double Tenths(double value);
QString TenthsText(double value);

struct Temperatures {
    Result result;
    double average = 0;
};
// The process temperature read samples times, and its average.
Temperatures AverageTemperature(Session& session, int samples);

// The averages measured before and after the offset was corrected; NaN where none was.
struct Readings {
    double before = std::nan("");
    double after = std::nan("");
};

// Measures the average, corrects the offset by the difference to the reference and measures
// again. heldOffset is the offset the module holds now, as last read or written; beforeRun the
// one it held before this run, as read.
Result Calibrate(Session& session, const ProduceOptions& options, double heldOffset,
                 std::optional<double> beforeRun, Readings& readings, Output& out);

} // namespace tvk58::cli
