/*
 * Declares the options of the produce command and turns a parsed command line into a
 * ProduceOptions. The same option members serve both directions: List hands them to the parser and
 * Read looks their values up by them, so the parser must have processed the command line before
 * Read runs. Read ends at the first value it refuses with a kExitUsage failure, which leaves its
 * output partly filled. The settling options come last because they build on values read earlier.
 */
#include "produce_options.h"

#include "messages.h"
#include "number_text.h"
#include "production_log.h"
#include "production_store.h"

#include <QSysInfo>

#include <cmath>

namespace tvk58::cli {

// The last argument of samples and poll is the parser's default, so Read can range-check both
// whether or not they were given. Read takes tolerance only when it is set; otherwise the 0.1 in
// ProduceOptions applies, so the two defaults have to be changed together.
ProduceOptionSet::ProduceOptionSet()
    : profile("profile", Tr(msg::kOptProfile), "FILE"), log("log", Tr(msg::kOptLog), "FILE"),
      reference("reference-temperature", Tr(msg::kOptReference), "T"),
      samples("samples", Tr(msg::kOptSamples), "N", "10"), tolerance("tolerance", Tr(msg::kOptTolerance), "T", "0.1"),
      settle("settle", Tr(msg::kOptSettle), "S"), settleTimeout("settle-timeout", Tr(msg::kOptSettleTimeout), "S"),
      stationAfter("station-after", Tr(msg::kOptStationAfter), "N"), again("again", Tr(msg::kOptAgain)),
      simulate("simulate-units", Tr(msg::kOptSimulate), "K"),
      simulateSameIds("simulate-same-ids", Tr(msg::kOptSimulateSameIds)), poll("poll", Tr(msg::kOptPoll), "MS", "300"),
      db("db", Tr(msg::kOptDb), "FILE|URL"), bench("bench", Tr(msg::kOptBenchName), "NAME"),
      operator_("operator", Tr(msg::kOptOperator), "NAME") {}

QList<QCommandLineOption> ProduceOptionSet::List() const {
    return {profile, log, reference, samples, tolerance, settle, settleTimeout, stationAfter, again, simulate, simulateSameIds, poll, db, bench, operator_};
}

namespace {

// The option's whole number within min and max, or the usage error that names the range.
Result readWhole(const QCommandLineParser& parser, const QCommandLineOption& option, int min, int max,
                 int& value) {
    // Needed beside the range check: toInt also gives 0 for text that is no number, and 0 is a
    // valid --station-after. The value is overwritten even on failure, so callers go by the
    // result.
    bool ok = false;
    value = parser.value(option).toInt(&ok);
    return ok && value >= min && value <= max
               ? Result{}
               : Failed(kExitUsage, Tr(msg::kBadWholeNumber)
                                        .arg("--" + option.names().first())
                                        .arg(min)
                                        .arg(max)
                                        .arg(parser.value(option)));
}

} // namespace

Result ProduceOptionSet::Read(const QCommandLineParser& parser, ProduceOptions& out) const {
    const auto whole = [&](const QCommandLineOption& option, int min, int max, int& value) {
        return readWhole(parser, option, min, max, value);
    };
    out.profile = parser.value(profile);
    out.log = parser.value(log);
    if (out.log.isEmpty()) {
        return Failed(kExitUsage, Tr(msg::kNeedLog));
    }
    // The default is derived from the log's path, which is why an empty log is refused first.
    out.db = parser.isSet(db) ? parser.value(db) : ProductionStore::BesideLog(out.log);
    if (parser.isSet(reference)) {
        const auto t = ReadNumber(parser.value(reference).toStdString());
        if (!t) {
            return Failed(kExitUsage, Tr(msg::kBadNumber).arg("--reference-temperature", parser.value(reference)));
        }
        out.referenceTemperature = *t;
    }
    if (Result r = whole(samples, 1, 1000, out.samples); !r.ok()) {
        return r;
    }
    if (parser.isSet(tolerance)) {
        const auto t = ReadNumber(parser.value(tolerance).toStdString());
        if (!t || *t <= 0 || *t > 100) {
            return Failed(kExitUsage, Tr(msg::kBadNumber).arg("--tolerance", parser.value(tolerance)));
        }
        out.tolerance = *t;
    }
    if (parser.isSet(stationAfter)) {
        // Read into a local so that the optional stays empty unless the number is good; station 0
        // is thus distinct from no station given.
        int station = 0;
        if (Result r = whole(stationAfter, 0, 255, station); !r.ok()) {
            return r;
        }
        out.stationAfter = station;
    }
    out.again = parser.isSet(again);
    out.simulateSameIds = parser.isSet(simulateSameIds);
    out.bench = parser.isSet(bench) ? parser.value(bench) : QSysInfo::machineHostName();
    out.operator_ = parser.value(operator_);
    // Each goes into every row as it is: a line break in one would be a row of its own to
    // anything that reads the log by lines.
    for (const auto& [option, text] : {std::pair(&bench, out.bench), std::pair(&operator_, out.operator_)}) {
        if (HasControl(text)) {
            return Failed(kExitUsage, Tr(msg::kControlText).arg("--" + option->names().first(), Escaped(text)));
        }
    }
    // Without the option the count stays 0, which RunProduce takes as real modules; an explicit 0
    // is refused.
    if (parser.isSet(simulate)) {
        if (Result r = whole(simulate, 1, 1000, out.simulateUnits); !r.ok()) {
            return r;
        }
    }
    if (Result r = whole(poll, 10, 60000, out.pollMs); !r.ok()) {
        return r;
    }
    // Has to follow the reference, tolerance and poll interval, which it checks or copies from
    // out.
    return readSettle(parser, out);
}

Result ProduceOptionSet::readSettle(const QCommandLineParser& parser, ProduceOptions& out) const {
    if (!parser.isSet(settle) && !parser.isSet(settleTimeout)) {
        return {};
    }
    if (!parser.isSet(settle)) {
        return Failed(kExitUsage, Tr(msg::kSettleTimeoutAlone));
    }
    if (!out.referenceTemperature) {
        return Failed(kExitUsage, Tr(msg::kSettleNeedsReference));
    }
    // Seconds, to the millisecond, up to an hour.
    const auto seconds = [&](const QCommandLineOption& option, std::int64_t& ms) {
        const auto s = ReadNumber(parser.value(option).toStdString());
        if (!s || *s <= 0 || *s > 3600) {
            return Failed(kExitUsage, Tr(msg::kBadNumber).arg("--" + option.names().first(), parser.value(option)));
        }
        // Rounded, not truncated, so a product just under a whole millisecond does not lose one;
        // 2.5 gives 2500.
        ms = std::int64_t(std::llround(*s * 1000));
        return Result{};
    };
    SettleRule rule;
    rule.stable.tolerance = out.tolerance;
    rule.pollMs = out.pollMs;
    if (Result r = seconds(settle, rule.stable.spanMs); !r.ok()) {
        return r;
    }
    // With --settle 20 the span is 20000 ms and the timeout 60000. The one-hour limit is not
    // applied to this default: --settle 3600 gives three hours.
    rule.timeoutMs = 3 * rule.stable.spanMs;
    if (parser.isSet(settleTimeout)) {
        if (Result r = seconds(settleTimeout, rule.timeoutMs); !r.ok()) {
            return r;
        }
        // Equal values pass; --settle 30 with --settle-timeout 20 is refused, 20000 being less
        // than 30000.
        if (rule.timeoutMs < rule.stable.spanMs) {
            return Failed(kExitUsage, Tr(msg::kSettleTimeoutShort).arg(parser.value(settleTimeout), parser.value(settle)));
        }
    }
    // Set only after every check, so a refused rule leaves settle empty.
    out.settle = rule;
    return {};
}

} // namespace tvk58::cli
