#include "produce.h"

#include "demo.h"
#include "files.h"
#include "global.h"
#include "messages.h"
#include "reasons.h"
#include "production_records.h"
#include "profile.h"
#include "set_line.h"
#include "simulated_units.h"
#include "stop_signal.h"
#include "tvk58_version.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QSysInfo>
#include <QThread>

#include <QMutex>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

namespace tvk58::cli {

namespace {

const regs::RegisterRow& row(std::uint16_t reg) { return *regs::FindRegister(reg); }

QString tenthsText(double value) { return QString::fromStdString(DecimalText((long long)RoundHalfEven(value * 10))); }

QString averageText(double value) { return std::isnan(value) ? QString() : QString::number(value, 'f', 2); }

// What every port's worker shares: the options, the golden profile, the fields every row starts
// with, where the rows go, and whether the whole run is to end.
struct Run {
    const ProduceOptions& options;
    const std::optional<Profile>& profile;
    LogRow traced; // the fields that are the same for every unit
    ProductionRecords records;
    QString simulator; // the program of --simulate-units, found before any worker starts
    // A worker that cannot go on (its log row not written, its simulator not started) ends every
    // worker after its current unit, as Ctrl+C does.
    std::atomic<bool> halted{false};
    bool Stopping() const { return StopRequested() || halted.load(); }
    // Every port's tally, which the main thread reads while the workers add to them.
    QMutex tallies;
};

// Polls quietly until a module answers with its ID; false when the run is to end.
bool waitForModule(Session& session, const Run& run, std::uint16_t& id) {
    const int pollMs = run.options.pollMs;
    while (!run.Stopping()) {
        if (session.master().IsOpen() || session.Open().ok()) {
            const Result r = session.ReadId(id, 0);
            if (r.ok()) {
                return true;
            }
            if (r.exit == kExitPort) {
                session.Close();
            }
        }
        QThread::msleep(unsigned(pollMs));
    }
    return false;
}

// Polls until the module stops answering (twice in a row) or another one answers.
void waitForUnplug(Session& session, const Run& run, std::uint16_t id) {
    const int pollMs = run.options.pollMs;
    int misses = 0;
    while (!run.Stopping() && misses < 2) {
        std::uint16_t now = 0;
        if (!session.master().IsOpen() && !session.Open().ok()) {
            return;
        }
        const Result r = session.ReadId(now, 0);
        if (r.ok() && now != id) {
            return;
        }
        misses = r.ok() ? 0 : misses + 1;
        if (r.exit == kExitPort) {
            session.Close();
        }
        QThread::msleep(unsigned(pollMs));
    }
}

struct Temperatures {
    Result result;
    double average = 0;
};

Temperatures averageTemperature(Session& session, int samples) {
    Temperatures t;
    double sum = 0;
    for (int i = 0; i < samples; ++i) {
        double celsius = 0;
        t.result = ReadTemperature(session, celsius);
        if (!t.result.ok()) {
            return t;
        }
        sum += celsius;
    }
    t.average = sum / samples;
    return t;
}

struct UnitRun {
    Result result;
    LogRow row;
    QJsonObject json;
};

QString readText(Session& session, std::uint16_t reg, Result& result) {
    FieldValue value;
    if (result.ok()) {
        result = session.Read(row(reg), value);
    }
    return result.ok() ? FieldText(value) : QString();
}

// The line and station each module is first reached at.
struct Connection {
    Line line;
    std::uint8_t station = 0;
};

// The new offset that brings the average to the reference, written when the module takes it.
Result correctOffset(Session& session, double reference, double average, double oldOffset,
                     const QString& beforeRun, Output& out) {
    Result result;
    const double newOffset = RoundHalfEven((oldOffset + reference - average) * 10) / 10;
    QString line = Tr(msg::kCalibration)
                       .arg(QString::number(average, 'f', 2), tenthsText(reference), tenthsText(oldOffset),
                            tenthsText(newOffset));
    // The row's offset-before is what the module held before this run; when the profile changed
    // it since, the line says so, so that the two agree.
    if (const auto held = ReadNumber(beforeRun.toStdString()); held && tenthsText(*held) != tenthsText(oldOffset)) {
        line += Tr(msg::kCalibrationBeforeRun).arg(tenthsText(*held));
    }
    out.Note(line);
    std::uint16_t word = 0;
    const regs::Range limits = row(module::kRegSensorCalibration).range;
    if (newOffset < limits.min - 1e-9 || newOffset > limits.max + 1e-9) {
        result = Failed(reason::kCalibrationOutOfRange, tenthsText(newOffset), tenthsText(limits.min),
                        tenthsText(limits.max));
    } else if (Result r = session.Encode(row(module::kRegSensorCalibration), tenthsText(newOffset).toStdString(), word); !r.ok()) {
        result = r;
    } else {
        result = session.Write(row(module::kRegSensorCalibration), word);
    }
    return result;
}

// The averages measured before and after the offset was corrected; NaN where none was.
struct Readings {
    double before = std::nan("");
    double after = std::nan("");
};

// With --settle, waits until the reading has settled.
Result settleFirst(Session& session, const ProduceOptions& options, Output& out) {
    if (!options.settle) {
        return {};
    }
    const SettleRule& rule = *options.settle;
    out.Note(Tr(msg::kSettling).arg(QString::number(rule.stable.tolerance), SecondsText(rule.stable.spanMs)));
    const Settling settling = WaitUntilSettled(session, rule, ThreadClock());
    if (settling.result.ok()) {
        out.Note(Tr(msg::kSettled).arg(QString::number(settling.settledAt), SecondsText(settling.waitedMs)));
    }
    return settling.result;
}

// Measures the average, corrects the offset by the difference to the reference and measures
// again. heldOffset is the offset the module holds now, as last read or written.
Result calibrate(Session& session, const ProduceOptions& options, double heldOffset, const QString& beforeRun,
                 Readings& readings, Output& out) {
    const double reference = *options.referenceTemperature;
    const int samples = options.samples;
    Result result = settleFirst(session, options, out);
    Temperatures before;
    if (result.ok()) {
        before = averageTemperature(session, samples);
        result = before.result;
    }
    bool corrected = false;
    if (result.ok()) {
        readings.before = before.average;
        result = correctOffset(session, reference, before.average, heldOffset, beforeRun, out);
        corrected = result.ok();
    }
    if (result.ok()) {
        const Temperatures after = averageTemperature(session, samples);
        result = after.result;
        if (result.ok()) {
            // A failed average has no reading; the row gets one read after the settings.
            readings.after = after.average;
        }
        // The module shows tenths, so an average a hair past the tolerance is still within it.
        if (result.ok() && std::abs(after.average - reference) > options.tolerance + 1e-6) {
            result = Failed(reason::kCalibrationNotReached, QString::number(after.average, 'f', 2),
                            tenthsText(reference));
        }
    }
    if (!result.ok() && !corrected && !std::isnan(readings.before) && std::isnan(readings.after)) {
        readings.after = readings.before; // the offset was not changed: the reading stands
    }
    return result;
}

// The settings as the module holds them at the end, whatever happened before; a line change
// that did not verify has closed the port, and the module may still answer where it was.
Result readSettingsAfter(Session& session, const Connection& line, LogRow& logRow) {
    if (!session.master().IsOpen()) {
        session.setStation(line.station);
        session.OpenAt(line.line);
    }
    const std::pair<std::uint16_t, QString*> fields[] = {
        {module::kRegStation, &logRow.station}, {module::kRegBaud, &logRow.baud},
        {module::kRegParity, &logRow.parity},   {module::kRegStopBits, &logRow.stop},
        {module::kRegSensorCalibration, &logRow.offsetAfter}, {module::kRegSensorType, &logRow.sensor}};
    std::vector<const regs::RegisterRow*> rows;
    for (const auto& field : fields) {
        rows.push_back(&row(field.first));
    }
    const auto reads = session.ReadMany(rows);
    Result settings;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool ok = reads[i].tried && reads[i].result.ok();
        *fields[i].second = ok ? FieldText(reads[i].value) : QString();
        if (settings.ok() && !reads[i].result.ok()) {
            settings = reads[i].result;
        }
    }
    return settings;
}

// The unit's outcome and the time it ended in its row, and the row as the JSON document has it:
// the log's columns, named with hyphens.
QJsonObject finishRow(LogRow& logRow, const Result& result, const Readings& readings) {
    logRow.temperatureBefore = averageText(readings.before);
    logRow.temperature = averageText(readings.after);
    logRow.pass = result.ok();
    logRow.reason = result.message;
    // The failure's word, as the document's messages and exit name it: stable for scripts and queries.
    logRow.reasonCode = result.ok() ? QString() : ResultCode(result);
    const QDateTime now = QDateTime::currentDateTime();
    logRow.time = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);

    // The log's columns by the same names, numbers as numbers; what was not read is null.
    const auto number = [](const QString& text) {
        const auto value = ReadNumber(text.toStdString());
        return value ? QJsonValue(*value) : text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
    };
    return QJsonObject{{"time", logRow.time},
                       {"id", int(logRow.id)},
                       {"station", number(logRow.station)},
                       {"baud", number(logRow.baud)},
                       {"parity", logRow.parity.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(logRow.parity)},
                       {"stop", number(logRow.stop)},
                       {"temperature", number(logRow.temperature)},
                       {"offset-before", number(logRow.offsetBefore)},
                       {"offset-after", number(logRow.offsetAfter)},
                       {"result", logRow.pass ? "PASS" : "FAIL"},
                       {"reason", logRow.reason},
                       {"reason-code", logRow.reasonCode},
                       {"temperature-before", number(logRow.temperatureBefore)},
                       {"reference", number(logRow.reference)},
                       {"samples", logRow.samples},
                       {"sensor", logRow.sensor.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(logRow.sensor)},
                       {"profile", logRow.profile},
                       {"profile-sha256", logRow.profileSha256},
                       {"tool-version", logRow.toolVersion},
                       {"bench", logRow.bench},
                       {"operator", logRow.operator_},
                       {"port", logRow.port}};
}

// The sensor offset a profile puts on a module, if it holds one.
std::optional<double> profileOffset(const Profile& profile) {
    for (const ProfileField& field : profile.fields) {
        if (field.row->reg == module::kRegSensorCalibration && field.value) {
            return ReadNumber(*field.value);
        }
    }
    return std::nullopt;
}

// One module, from its ID to its row; traced holds the fields every row of its port has.
UnitRun runUnit(Session& session, const Connection& line, std::uint16_t id, const LogRow& traced,
                const Run& production, Output& out) {
    const ProduceOptions& options = production.options;
    UnitRun run;
    LogRow& logRow = run.row;
    logRow = traced;
    logRow.id = id;
    logRow.offsetBefore = readText(session, module::kRegSensorCalibration, run.result);
    Readings readings;

    // The offset the module holds: as read, or as the profile put it and read it back.
    std::optional<double> heldOffset = ReadNumber(logRow.offsetBefore.toStdString());
    if (run.result.ok() && production.profile) {
        WriteLedger ledger(out, WriteLedger::OnSignal::Finish);
        run.result = ApplyProfile(session, *production.profile, false, out, ledger).result;
        if (const auto profiled = profileOffset(*production.profile)) {
            heldOffset = profiled;
        }
    }
    if (run.result.ok() && options.referenceTemperature) {
        if (!heldOffset) {
            run.result = Failed(reason::kBadReply); // the module's offset is always a number
        } else {
            run.result = calibrate(session, options, *heldOffset, logRow.offsetBefore, readings, out);
        }
    }
    if (run.result.ok() && options.stationAfter) {
        NewLine wanted;
        wanted.station = *options.stationAfter;
        wanted.restartWaitMs = options.restartWaitMs;
        run.result = RunSetLine(session, wanted, out, SetLineAs::ProductionStep);
    }
    if (run.result.ok() && std::isnan(readings.after)) {
        // One reading, for a unit that was not calibrated.
        const Temperatures once = averageTemperature(session, 1);
        run.result = once.result;
        if (run.result.ok()) {
            readings.after = once.average;
        }
    }
    const Result settings = readSettingsAfter(session, line, logRow);
    if (run.result.ok() && !settings.ok()) {
        run.result = settings;
    }
    if (settings.ok() && std::isnan(readings.after)) {
        // A unit that failed before its reading still has one in its row when it answers.
        const Temperatures once = averageTemperature(session, 1);
        readings.after = once.result.ok() ? once.average : readings.after;
    }
    run.json = finishRow(logRow, run.result, readings);
    return run;
}

} // namespace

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

Result ProduceOptionSet::Read(const QCommandLineParser& parser, ProduceOptions& out) const {
    const auto whole = [&](const QCommandLineOption& option, int min, int max, int& value) {
        bool ok = false;
        value = parser.value(option).toInt(&ok);
        return ok && value >= min && value <= max
                   ? Result{}
                   : Failed(kExitUsage, Tr(msg::kBadWholeNumber)
                                            .arg("--" + option.names().first())
                                            .arg(min)
                                            .arg(max)
                                            .arg(parser.value(option)));
    };
    out.profile = parser.value(profile);
    out.log = parser.value(log);
    if (out.log.isEmpty()) {
        return Failed(kExitUsage, Tr(msg::kNeedLog));
    }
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
    if (parser.isSet(simulate)) {
        if (Result r = whole(simulate, 1, 1000, out.simulateUnits); !r.ok()) {
            return r;
        }
    }
    if (Result r = whole(poll, 10, 60000, out.pollMs); !r.ok()) {
        return r;
    }
    return readSettle(parser, out);
}

Result ProduceOptionSet::readSettle(const QCommandLineParser& parser, ProduceOptions& out) const {
    if (!parser.isSet(settle) && !parser.isSet(settleTimeout)) {
        return {};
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
        ms = std::int64_t(std::llround(*s * 1000));
        return Result{};
    };
    SettleRule rule;
    rule.stable.tolerance = out.tolerance;
    rule.pollMs = out.pollMs;
    if (Result r = seconds(settle, rule.stable.spanMs); !r.ok()) {
        return r;
    }
    rule.timeoutMs = 3 * rule.stable.spanMs;
    if (parser.isSet(settleTimeout)) {
        if (Result r = seconds(settleTimeout, rule.timeoutMs); !r.ok()) {
            return r;
        }
        if (rule.timeoutMs < rule.stable.spanMs) {
            return Failed(kExitUsage, Tr(msg::kSettleTimeoutShort).arg(parser.value(settleTimeout), parser.value(settle)));
        }
    }
    out.settle = rule;
    return {};
}

namespace {

// The golden profile every unit is given, read before the first module; none without --profile.
// The rows name it by its file name and the SHA-256 of the bytes read.
Result loadProfile(const QString& path, std::optional<Profile>& profile, LogRow& traced) {
    if (path.isEmpty()) {
        return {};
    }
    QByteArray bytes;
    if (Result r = ReadRegularFile(path, kMaxProfileBytes, bytes); !r.ok()) {
        return r;
    }
    traced.profile = QFileInfo(path).fileName();
    if (HasControl(traced.profile)) {
        return Failed(kExitUsage, Tr(msg::kControlText).arg("--profile", Escaped(traced.profile)));
    }
    traced.profileSha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    profile.emplace();
    return ParseProfile(bytes, *profile);
}

// Starts the unit's simulated module and puts its pseudo-terminal behind the run's port.
Result plugSimulatedUnit(SimulatedUnits& simulated, int unit, int firstUnit, int units, Session& session,
                         int port, Output& out) {
    QString device;
    QString error;
    if (!simulated.Start(firstUnit + unit - 1, &device, &error)) {
        return Failed(kExitUsage, error);
    }
    session.layer().Map().Set(port, device.toStdString());
    out.Note(Tr(msg::kSimulatedUnit).arg(unit).arg(units).arg(device));
    return {};
}

// Reopens the line at the run's settings and waits for the next module; false when the run is to
// end.
bool nextModule(Session& session, const Connection& at, const Run& run, std::uint16_t& id, Output& out) {
    session.setStation(at.station);
    session.Close();
    session.OpenAt(at.line);
    out.Note(Tr(msg::kWaiting));
    if (!waitForModule(session, run, id)) {
        return false;
    }
    out.Note(Tr(msg::kModuleId).arg(id));
    return true;
}

// What a port has done so far, for the summary.
struct Tally {
    int pass = 0;
    int fail = 0;
    int skipped = 0; // already done, in progress elsewhere, or its claim lost
    QJsonArray units;
};

// The unit's row into the records and the tally; records that cannot be written (a full disk, a
// store that refuses) end the run before the next module, and the unit is said to be not logged.
Result logUnit(const UnitRun& unit, StoreClaim* claim, Run& run, Tally& tally, Output& out) {
    QString error;
    const ProductionStore::Recorded recorded = run.records.Append(
        unit.row, claim, &error, [&out](const QString& said) { out.Note(said, Level::Warning, "store-waiting"); });
    const QMutexLocker lock(&run.tallies);
    if (recorded == ProductionStore::Recorded::ClaimLost) {
        // Not a failure of the run: the module is another bench's now, and that one records it.
        ++tally.skipped;
        out.Note(Tr(msg::kNotLogged).arg(unit.row.id).arg(QLatin1String(unit.row.pass ? "PASS" : "FAIL"), error)
                     .section(';', 0, 0),
                 Level::Warning, "claim-lost");
        return {};
    }
    if (recorded != ProductionStore::Recorded::Yes) {
        return Failed(kExitUsage, Tr(msg::kNotLogged)
                                      .arg(unit.row.id)
                                      .arg(QLatin1String(unit.row.pass ? "PASS" : "FAIL"), error));
    }
    tally.units.append(unit.json);
    const QString verdict =
        unit.row.pass ? Tr(msg::kPass).arg(unit.row.id) : Tr(msg::kFail).arg(unit.row.id).arg(unit.row.reason);
    (unit.row.pass ? tally.pass : tally.fail) += 1;
    if (out.json()) {
        // Standard output holds the document alone: the operator sees each unit end here.
        out.Note(verdict);
    } else {
        out.Line(verdict);
    }
    return {};
}

// The end-of-run counters as said and as the document has them.
QString summaryLine(const Tally& tally) {
    return Tr(msg::kSummary).arg(tally.pass + tally.fail).arg(tally.pass).arg(tally.fail);
}
void fillSummary(const Tally& tally, Output& out) {
    out.Document()["units"] = tally.units;
    out.Document()["pass"] = tally.pass;
    out.Document()["fail"] = tally.fail;
    out.Document()["skipped"] = tally.skipped;
}

// The end-of-run counters, on standard output and in the document; a failed unit fails the run.
Result summary(const Tally& tally, Output& out) {
    const QuietSignals quiet; // said once, here or by a second signal
    const QString said = summaryLine(tally);
    out.Line(said);
    if (tally.skipped > 0) {
        out.Note(Tr(msg::kUnitsSkipped).arg(tally.skipped));
    }
    fillSummary(tally, out);
    return tally.fail > 0 ? Result{kExitRefused, said, true, "units-failed"} : Result{};
}

// What a second signal says: the run so far. Published by the main thread only, once the run
// starts and after every unit; the first signal is acknowledged at once, whatever the run is
// waiting for.
void publishSoFar(const Tally& tally, const Output& out) {
    Output now = out;
    fillSummary(tally, now);
    QStringList notes = {summaryLine(tally)};
    if (tally.skipped > 0) {
        notes << Tr(msg::kUnitsSkipped).arg(tally.skipped);
    }
    const Output::Printed printed = now.Render(Failed(kExitInterrupted, Tr(msg::kEndedAtOnce)), notes);
    PublishLastWords({(Tr(msg::kProduceStopAsked) + '\n').toUtf8(), printed.out, printed.err});
}

// One port's modules, one after another, until the run ends; firstUnit numbers its simulated
// modules apart from other ports'. A result that is not ok is one the whole run ends with.
Result servePort(Session& session, const ProducePort& port, int firstUnit, Run& run, Tally& tally, Output& out,
                 const std::function<void()>& progressed = {}) {
    const ProduceOptions& options = run.options;
    SimulatedUnits simulated(options.referenceTemperature, run.simulator);
    Line line = session.line();
    line.port = port.port;
    const Connection at{line, session.station()};
    LogRow traced = run.traced;
    traced.port = port.name;
    for (int unit = 1; !run.Stopping(); ++unit) {
        if (options.simulateUnits > 0) {
            if (unit > options.simulateUnits) {
                break;
            }
            const Result plugged =
                plugSimulatedUnit(simulated, unit, firstUnit, options.simulateUnits, session, line.port, out);
            if (!plugged.ok()) {
                return plugged;
            }
        }
        std::uint16_t id = 0;
        if (!nextModule(session, at, run, id, out)) {
            break;
        }
        // Held until the unit's row is recorded: no other worker or bench starts on the module.
        const ProductionStore::Claim claim = run.records.Claim(
            id, options.again, [&out](const QString& said) { out.Note(said, Level::Warning, "store-waiting"); });
        if (claim.taken == ProductionStore::Taken::Failed) {
            return Failed(kExitUsage, claim.error);
        }
        if (claim.taken != ProductionStore::Taken::Mine) {
            const bool done = claim.taken == ProductionStore::Taken::AlreadyDone;
            out.Note(Tr(done ? msg::kAlreadyDone : msg::kInProgressElsewhere).arg(id), Level::Warning,
                     done ? "already-done" : "in-progress-elsewhere");
            const QMutexLocker lock(&run.tallies);
            ++tally.skipped;
        } else {
            const UnitRun unitRun = runUnit(session, at, id, traced, run, out);
            if (Result r = logUnit(unitRun, claim.hold.get(), run, tally, out); !r.ok()) {
                return r;
            }
        }
        if (progressed) {
            progressed();
        }
        if (options.simulateUnits > 0) {
            simulated.Unplug();
            session.Close();
        } else if (!run.Stopping()) {
            out.Note(Tr(msg::kUnplug));
            waitForUnplug(session, run, id);
        }
    }
    session.Close();
    return {};
}

// A port's worker: its own thread, session and output (lines named after the port), and what it
// did.
struct Worker {
    ProducePort port;
    Output out;
    Tally tally;
    Result result;
    std::unique_ptr<QThread> thread;
    std::atomic<bool> finished{false};
};

// Every port at once; the first worker that cannot go on ends the others after their current
// unit, and its result is the run's; every other worker's failure (a unit it could not log) is
// said too.
Result servePorts(const std::vector<ProducePort>& ports, const PortSessions& sessions, Run& run, Tally& tally,
                  Output& out) {
    std::vector<std::unique_ptr<Worker>> workers;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        std::unique_ptr<Worker> worker(new Worker{ports[i], Output(out.json(), out.quiet()), {}, {}, {}, {}});
        worker->out.SetPrefix("[" + ports[i].name + "] ");
        Worker& w = *worker;
        const int firstUnit = run.options.simulateSameIds ? 1 : int(i) * run.options.simulateUnits + 1;
        w.thread.reset(QThread::create([&w, &run, &sessions, firstUnit] {
            const std::unique_ptr<Session> session = sessions.make(w.port);
            w.result = servePort(*session, w.port, firstUnit, run, w.tally, w.out);
            if (!w.result.ok()) {
                run.halted = true;
            }
            if (sessions.done) {
                sessions.done(*session, w.out);
            }
            w.finished = true;
        }));
        workers.push_back(std::move(worker));
    }
    for (const auto& w : workers) {
        w->thread->start();
    }
    // Meanwhile the run so far is what a second signal says.
    const auto addedUp = [&] {
        Tally sum;
        const QMutexLocker lock(&run.tallies);
        for (const auto& w : workers) {
            sum.pass += w->tally.pass;
            sum.fail += w->tally.fail;
            sum.skipped += w->tally.skipped;
            for (const auto& unit : w->tally.units) {
                sum.units.append(unit);
            }
        }
        return sum;
    };
    for (qsizetype seen = -1;;) {
        const bool all = std::all_of(workers.begin(), workers.end(), [](const auto& w) { return w->finished.load(); });
        const Tally sum = addedUp();
        if (sum.units.size() + sum.skipped != seen) {
            seen = sum.units.size() + sum.skipped;
            publishSoFar(sum, out);
        }
        if (all) {
            break;
        }
        QThread::msleep(50);
    }
    Result result;
    for (const auto& w : workers) {
        w->thread->wait();
        out.AddMessages(w->out.Messages());
        if (result.ok() && !w->result.ok()) {
            result = w->result;
            result.message.prepend("[" + w->port.name + "] ");
        } else if (!w->result.ok()) {
            out.Note("[" + w->port.name + "] " + w->result.message, Level::Error, ResultCode(w->result));
        }
    }
    tally = addedUp();
    return result;
}

// Two of the ports that reach one device, by whatever names, would each take the other's module
// for its own; they are refused before anything starts. A port whose device is not there yet (an
// adapter to be plugged in) cannot be told apart and is let be.
Result oneDeviceEach(const std::vector<ProducePort>& ports, const PortMap& map) {
    std::map<std::string, const ProducePort*> seen;
    for (const ProducePort& port : ports) {
        const std::string real = DeviceLock::RealPath(map.Device(port.port));
        if (real.empty()) {
            continue;
        }
        if (const auto [it, added] = seen.emplace(real, &port); !added) {
            return Failed(kExitUsage, Tr(msg::kSameDevice).arg(it->second->name, port.name, QString::fromStdString(real)));
        }
    }
    return {};
}

} // namespace

Result RunProduce(Session& session, const std::vector<ProducePort>& ports, const PortSessions& sessions,
                  const ProduceOptions& options, Output& out) {
    LogRow traced;
    std::optional<Profile> profile;
    if (Result r = loadProfile(options.profile, profile, traced); !r.ok()) {
        return r;
    }
    traced.toolVersion = QString::fromLatin1(kVersion);
    traced.bench = options.bench;
    traced.operator_ = options.operator_;
    if (options.referenceTemperature) {
        traced.reference = tenthsText(*options.referenceTemperature);
        traced.samples = options.samples;
    }
    if (options.simulateUnits == 0) {
        if (Result r = oneDeviceEach(ports, session.layer().Map()); !r.ok()) {
            return r;
        }
    }
    Run run{options, profile, traced, {}, {}, {}, {}};
    QString error;
    QStringList mended;
    if (!run.records.Open(options.log, options.db, &error, &mended)) {
        return Failed(kExitUsage, error);
    }
    for (const QString& said : mended) {
        out.Note(said, Level::Warning, "records-mended");
    }
    if (options.simulateUnits > 0) {
        // Looked for once for every port, here in the main thread: the look-up fills the
        // application's path, which Qt caches without a lock.
        run.simulator = FindSimulator();
        if (run.simulator.isEmpty()) {
            return Failed(kExitUsage, Tr(msg::kNoSimulator));
        }
    }
    if (!run.records.Traced()) {
        out.Note(Tr(msg::kShortLog), Level::Warning, "log-without-tracing");
    }
    // Filled once here, so that workers only ever read them.
    Global::InitPortTables();

    Tally tally;
    publishSoFar(tally, out);
    Result result;
    if (ports.size() > 1) {
        result = servePorts(ports, sessions, run, tally, out);
    } else {
        ProducePort port = ports.empty() ? ProducePort{} : ports.front();
        if (port.port == 0) {
            port.port = session.layer().Map().FirstFree();
            port.name = PortName(port.port);
        }
        result = servePort(session, port, 1, run, tally, out, [&tally, &out] { publishSoFar(tally, out); });
    }
    if (!result.ok()) {
        // What was done is said and in the document whatever ended the run.
        summary(tally, out);
        return result;
    }
    if (StopRequested()) {
        out.Note(Tr(msg::kStopping), Level::Warning, "interrupted");
    }
    return summary(tally, out);
}

} // namespace tvk58::cli
