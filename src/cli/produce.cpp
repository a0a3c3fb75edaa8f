/*
 * Takes modules one after another over one line: waits for an ID, claims it, sets up and measures
 * the unit, and records the outcome. RunProduce prepares the profile and the records first, then
 * loops through nextModule, the claim, runUnit and logUnit. Inside a unit each step runs only
 * while the result so far is ok, and a failed unit is recorded and counted while the loop goes on.
 * A failure to claim, to log or to start a simulated unit ends the run. The session is shared by
 * all steps and may be left closed or changed, so nextModule sets it back before each unit.
 */
#include "produce.h"

#include "commands.h"
#include "files.h"
#include "messages.h"
#include "production_records.h"
#include "profile.h"
#include "simulated_units.h"
#include "stop_signal.h"

#include <QDateTime>
#include <QJsonArray>
#include <QThread>

#include <cmath>

namespace tvk58::cli {

namespace {

// The register must exist in the table, because the lookup's result is dereferenced directly;
// callers here pass the module's own constants.
const regs::RegisterRow& row(std::uint16_t reg) { return *regs::FindRegister(reg); }

// Rounds to a whole count of tenths before making text: 25.04 becomes 250.4 and then 250.
QString tenthsText(double value) { return QString::fromStdString(DecimalText((long long)RoundHalfEven(value * 10))); }

// Polls quietly until a module answers with its ID; false when the run is to end.
bool waitForModule(Session& session, int pollMs, std::uint16_t& id) {
    while (!StopRequested()) {
        // Opening is tried again in each round, so a port that is not there yet is waited for like
        // a missing module.
        if (session.master().IsOpen() || session.Open().ok()) {
            const Result r = session.ReadId(id, 0);
            if (r.ok()) {
                return true;
            }
            // Only a port failure closes the line, which makes the next round open it afresh. A
            // module that merely does not answer leaves the port open.
            if (r.exit == kExitPort) {
                session.Close();
            }
        }
        QThread::msleep(unsigned(pollMs));
    }
    return false;
}

// Polls until the module stops answering (twice in a row) or another one answers.
void waitForUnplug(Session& session, int pollMs, std::uint16_t id) {
    // Counts misses in a row: a miss, an answer and another miss leave it at 1, so a single lost
    // reply is not taken for an unplugged module.
    int misses = 0;
    while (!StopRequested() && misses < 2) {
        std::uint16_t now = 0;
        // A port that cannot be opened again counts as unplugged; nextModule then does the
        // waiting.
        if (!session.master().IsOpen() && !session.Open().ok()) {
            return;
        }
        const Result r = session.ReadId(now, 0);
        // A module swapped between two polls gives no miss at all, so the changed ID is what ends
        // the wait.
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

// The average is meaningful only when the result is ok; otherwise it stays 0.
struct Temperatures {
    Result result;
    double average = 0;
};

// The first failed sample ends the measurement, so an average is made of all samples or not given.
// The count must be at least 1, as it is the divisor: 24.9, 25.0 and 25.2 add up to 75.1, and a
// third of that is about 25.03.
Temperatures averageTemperature(Session& session, int samples) {
    Temperatures t;
    double sum = 0;
    for (int i = 0; i < samples; ++i) {
        FieldValue value;
        t.result = session.Read(row(module::kRegTemperature), value);
        if (!t.result.ok()) {
            return t;
        }
        // A read can succeed and still bring an error mark or no text. Both become a failure here,
        // before the text is dereferenced below.
        if (value.errorMark || !value.text) {
            t.result = Failed(kExitRefused, Tr(msg::kSensorError), "sensor-fault");
            return t;
        }
        sum += *ReadNumber(*value.text);
    }
    t.average = sum / samples;
    return t;
}

// The row and its JSON form are filled for failed units too, so that a failure is logged with
// whatever could be read.
struct UnitRun {
    Result result;
    LogRow row;
    QJsonObject json;
};

// Does nothing but return an empty string when the result already holds a failure, so the first
// failure is kept.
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
                     Output& out) {
    Result result;
    // With an old offset of 0.5, a reference of 25.0 and an average of 24.73 the sum is 0.77;
    // times ten that is 7.7, which rounds to 8 and gives 0.8.
    const double newOffset = RoundHalfEven((oldOffset + reference - average) * 10) / 10;
    out.Note(Tr(msg::kCalibration)
                 .arg(QString::number(average, 'f', 2), tenthsText(reference),
                      tenthsText(oldOffset), tenthsText(newOffset)));
    std::uint16_t word = 0;
    const regs::Range limits = row(module::kRegSensorCalibration).range;
    // Both limits are allowed values. The tiny margin keeps floating-point error from refusing an
    // offset that lies exactly on one.
    if (newOffset < limits.min - 1e-9 || newOffset > limits.max + 1e-9) {
        result = Failed(kExitRefused, Tr(msg::kCalOutOfRange)
                                          .arg(tenthsText(newOffset), tenthsText(limits.min), tenthsText(limits.max)));
    } else if (Result r = session.Encode(row(module::kRegSensorCalibration), tenthsText(newOffset).toStdString(), word); !r.ok()) {
        result = r;
    } else {
        result = session.Write(row(module::kRegSensorCalibration), word);
    }
    return result;
}

// Measures the average, corrects the offset by the difference to the reference and measures
// again; the temperature is the last average measured.
Result calibrate(Session& session, double reference, int samples, double& temperature,
                 Output& out) {
    // The offset in force during the first measurement is the base of the correction, so it is
    // read before anything is written.
    FieldValue offset;
    Result result = session.Read(row(module::kRegSensorCalibration), offset);
    Temperatures before;
    if (result.ok()) {
        before = averageTemperature(session, samples);
        result = before.result;
    }
    if (result.ok()) {
        // Set before the correction, so a unit whose new offset is refused still logs the
        // temperature it measured.
        temperature = before.average;
        result = correctOffset(session, reference, before.average, *ReadNumber(*offset.text), out);
    }
    if (result.ok()) {
        const Temperatures after = averageTemperature(session, samples);
        result = after.result;
        temperature = after.average;
        // The module shows tenths, so an average a hair past 0.1 away is still within it.
        if (result.ok() && std::abs(after.average - reference) > 0.1 + 1e-6) {
            result = Failed(kExitRefused, Tr(msg::kCalNotReached)
                                              .arg(QString::number(after.average, 'f', 2), tenthsText(reference)));
        }
    }
    return result;
}

// The settings as the module holds them at the end, whatever happened before; a line change
// that did not verify has closed the port, and the module may still answer where it was.
Result readSettingsAfter(Session& session, const Connection& line, LogRow& logRow) {
    // A port that is still open is used as it stands, since a station change may have moved the
    // session on from the first station.
    if (!session.master().IsOpen()) {
        session.setStation(line.station);
        session.OpenAt(line.line);
    }
    // Pairs each register with the row's text it fills. The rows and reads below keep this order,
    // so one index fits all three.
    const std::pair<std::uint16_t, QString*> fields[] = {
        {module::kRegStation, &logRow.station}, {module::kRegBaud, &logRow.baud},
        {module::kRegParity, &logRow.parity},   {module::kRegStopBits, &logRow.stop},
        {module::kRegSensorCalibration, &logRow.offsetAfter}};
    std::vector<const regs::RegisterRow*> rows;
    for (const auto& field : fields) {
        rows.push_back(&row(field.first));
    }
    const auto reads = session.ReadMany(rows);
    Result settings;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A register that was not tried or failed gives an empty text, which replaces anything the
        // row held and shows as null in the document.
        const bool ok = reads[i].tried && reads[i].result.ok();
        *fields[i].second = ok ? FieldText(reads[i].value) : QString();
        // Keeps the first failure but goes on, so the remaining registers still fill their
        // columns.
        if (settings.ok() && !reads[i].result.ok()) {
            settings = reads[i].result;
        }
    }
    return settings;
}

// The unit's outcome and the time it ended in its row, and the row as the JSON document has it.
QJsonObject finishRow(LogRow& logRow, const Result& result, double temperature) {
    // NaN stands for no temperature measured and becomes an empty text here, then null in the
    // document.
    logRow.temperature = std::isnan(temperature) ? QString() : QString::number(temperature, 'f', 2);
    logRow.pass = result.ok();
    logRow.reason = result.message;
    const QDateTime now = QDateTime::currentDateTime();
    // A plain local time would print without its zone; converting to a fixed offset makes the ISO
    // text end in one, such as +02:00.
    logRow.time = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);

    // The log's columns by the same names, numbers as numbers; what was not read is null.
    const auto number = [](const QString& text) {
        const auto value = ReadNumber(text.toStdString());
        // Text that reads as a number is stored as one, empty text as null, and anything else
        // stays a string, so an unexpected reading is not lost.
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
                       {"reason", logRow.reason}};
}

// One module, from its ID to its row.
UnitRun runUnit(Session& session, const Connection& line, std::uint16_t id, const ProduceOptions& options,
                const std::optional<Profile>& profile, Output& out) {
    UnitRun run;
    LogRow& logRow = run.row;
    logRow.id = id;
    // Read before the profile is applied, so the row shows the offset the module arrived with.
    logRow.offsetBefore = readText(session, module::kRegSensorCalibration, run.result);
    // Stays NaN until a measurement sets it, which is how the single reading further down knows
    // that it is needed.
    double temperature = std::nan("");

    if (run.result.ok() && profile) {
        WriteLedger ledger(out, WriteLedger::OnSignal::Finish);
        run.result = ApplyProfile(session, *profile, false, out, ledger).result;
    }
    // Calibration follows the profile, so a profile that writes the offset cannot undo the
    // correction.
    if (run.result.ok() && options.referenceTemperature) {
        run.result =
            calibrate(session, *options.referenceTemperature, options.samples, temperature, out);
    }
    if (run.result.ok() && options.stationAfter) {
        NewLine wanted;
        wanted.station = *options.stationAfter;
        wanted.restartWaitMs = options.restartWaitMs;
        run.result = RunSetLine(session, wanted, out, SetLineAs::ProductionStep);
    }
    if (run.result.ok() && std::isnan(temperature)) {
        // One reading, for a unit that was not calibrated.
        const Temperatures once = averageTemperature(session, 1);
        run.result = once.result;
        if (run.result.ok()) {
            temperature = once.average;
        }
    }
    // Runs after a failure as well, so a failed unit's row shows what the module was left with.
    const Result settings = readSettingsAfter(session, line, logRow);
    // A failed read-back fails a unit that was good so far, but does not replace an earlier and
    // more telling reason.
    if (run.result.ok() && !settings.ok()) {
        run.result = settings;
    }
    // Comes last because it copies the settings just read and turns the final result into PASS or
    // FAIL.
    run.json = finishRow(logRow, run.result, temperature);
    return run;
}

} // namespace

// The defaults of 10 and 300 let Read check the sample count and the poll time without asking
// whether they were given.
ProduceOptionSet::ProduceOptionSet()
    : profile("profile", Tr(msg::kOptProfile), "FILE"), log("log", Tr(msg::kOptLog), "FILE"),
      reference("reference-temperature", Tr(msg::kOptReference), "T"),
      samples("samples", Tr(msg::kOptSamples), "N", "10"),
      stationAfter("station-after", Tr(msg::kOptStationAfter), "N"), again("again", Tr(msg::kOptAgain)),
      simulate("simulate-units", Tr(msg::kOptSimulate), "K"), poll("poll", Tr(msg::kOptPoll), "MS", "300"),
      db("db", Tr(msg::kOptDb), "FILE|URL") {}

QList<QCommandLineOption> ProduceOptionSet::List() const {
    return {profile, log, reference, samples, stationAfter, again, simulate, poll, db};
}

Result ProduceOptionSet::Read(const QCommandLineParser& parser, ProduceOptions& out) const {
    // Parses and checks an inclusive range. The ok flag is needed besides the range, because text
    // that is no number parses as 0, which would pass as a station. The value is written even on
    // failure, so callers must look at the result first.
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
    // The default database path is derived from the log's path, so this has to follow the check
    // that a log was given.
    out.db = parser.isSet(db) ? parser.value(db) : ProductionStore::BesideLog(out.log);
    if (parser.isSet(reference)) {
        const auto t = ReadNumber(parser.value(reference).toStdString());
        if (!t) {
            return Failed(kExitUsage, Tr(msg::kBadNumber).arg("--reference-temperature", parser.value(reference)));
        }
        out.referenceTemperature = *t;
    }
    // The lower bound of 1 is what averageTemperature relies on for its division.
    if (Result r = whole(samples, 1, 1000, out.samples); !r.ok()) {
        return r;
    }
    if (parser.isSet(stationAfter)) {
        // Parsed into a local first, so the optional stays empty without the option and runUnit
        // then skips the station change. Station 0 is accepted and differs from no station given.
        int station = 0;
        if (Result r = whole(stationAfter, 0, 255, station); !r.ok()) {
            return r;
        }
        out.stationAfter = station;
    }
    out.again = parser.isSet(again);
    if (parser.isSet(simulate)) {
        if (Result r = whole(simulate, 1, 1000, out.simulateUnits); !r.ok()) {
            return r;
        }
    }
    return whole(poll, 10, 60000, out.pollMs);
}

namespace {

// The golden profile every unit is given, read before the first module; none without --profile.
Result loadProfile(const QString& path, std::optional<Profile>& profile) {
    // An empty path leaves the optional empty, and runUnit then applies no profile.
    if (path.isEmpty()) {
        return {};
    }
    QByteArray bytes;
    if (Result r = ReadRegularFile(path, kMaxProfileBytes, bytes); !r.ok()) {
        return r;
    }
    // The optional must hold an object before the parser can fill it. After a parse failure it is
    // set but not usable, so callers go by the result.
    profile.emplace();
    return ParseProfile(bytes, *profile);
}

// Starts the unit's simulated module and puts its pseudo-terminal behind the run's port.
Result plugSimulatedUnit(SimulatedUnits& simulated, int unit, int units, Session& session, int port,
                         Output& out) {
    QString device;
    QString error;
    if (!simulated.Start(unit, &device, &error)) {
        return Failed(kExitUsage, error);
    }
    // Every simulated unit is put behind the same port number, so the rest of the run opens it
    // like a real port. This must come before nextModule opens the line.
    session.layer().Map().Set(port, device.toStdString());
    out.Note(Tr(msg::kSimulatedUnit).arg(unit).arg(units).arg(device));
    return {};
}

// Reopens the line at the run's settings and waits for the next module; false when the run is to
// end.
bool nextModule(Session& session, const Connection& at, int pollMs, std::uint16_t& id, Output& out) {
    // The unit before may have moved the session to another station or line settings, while the
    // next module is looked for at the run's own. A failed opening is not final here, because
    // waitForModule tries again.
    session.setStation(at.station);
    session.Close();
    session.OpenAt(at.line);
    out.Note(Tr(msg::kWaiting));
    if (!waitForModule(session, pollMs, id)) {
        return false;
    }
    out.Note(Tr(msg::kModuleId).arg(id));
    return true;
}

// What the run has done so far, for its summary.
struct Tally {
    // Only logged units count, so pass plus fail equals the number of entries in units; modules
    // passed over by their claim are in none of them.
    int pass = 0;
    int fail = 0;
    QJsonArray units;
};

// The unit's row into the log and the tally; a log that cannot be written (a full disk) ends the
// run before the next module, and the unit is said to be not logged.
Result logUnit(const UnitRun& run, ProductionRecords& log, Tally& tally, Output& out) {
    QString error;
    // The log comes before the counters and the printed line, so no unit is announced or counted
    // that the log does not hold.
    if (!log.Append(run.row, &error)) {
        return Failed(kExitUsage, Tr(msg::kNotLogged)
                                      .arg(run.row.id)
                                      .arg(QLatin1String(run.row.pass ? "PASS" : "FAIL"), error));
    }
    tally.units.append(run.json);
    if (run.row.pass) {
        ++tally.pass;
        out.Line(Tr(msg::kPass).arg(run.row.id));
    } else {
        ++tally.fail;
        out.Line(Tr(msg::kFail).arg(run.row.id).arg(run.row.reason));
    }
    return {};
}

// The end-of-run counters, on standard output and in the document; a failed unit fails the run.
Result summary(const Tally& tally, Output& out) {
    const int pass = tally.pass;
    const int fail = tally.fail;
    out.Line(Tr(msg::kSummary).arg(pass + fail).arg(pass).arg(fail));
    out.Document()["units"] = tally.units;
    out.Document()["pass"] = pass;
    out.Document()["fail"] = fail;
    // With 4 passed and 1 failed the run ends with the refusal code, and in JSON mode the summary
    // text is also the document's error. A run without units succeeds.
    return fail > 0 ? Result{kExitRefused, Tr(msg::kSummary).arg(pass + fail).arg(pass).arg(fail), true, "units-failed"} : Result{};
}

} // namespace

Result RunProduce(Session& session, const ProduceOptions& options, Output& out) {
    std::optional<Profile> profile;
    // The profile, the records and the simulation are all checked before the first module, so a
    // bad file stops the run with no unit half done.
    if (Result r = loadProfile(options.profile, profile); !r.ok()) {
        return r;
    }
    ProductionRecords log;
    QString error;
    if (!log.Open(options.log, options.db, &error)) {
        return Failed(kExitUsage, error);
    }
    SimulatedUnits simulated(options.referenceTemperature);
    if (options.simulateUnits > 0 && !simulated.Prepare(&error)) {
        return Failed(kExitUsage, error);
    }

    Line line = session.line();
    // In a simulated run port 0 means none was chosen, and a free number from the map takes its
    // place.
    if (options.simulateUnits > 0 && line.port == 0) {
        line.port = session.layer().Map().FirstFree();
    }
    // Made once the port is settled, since it copies the line. It stays the same for the whole
    // run, whatever a unit does to the session.
    const Connection at{line, session.station()};
    Tally tally;
    // Counts rounds, not finished units: with 3 simulated units the loop breaks at 4, even if one
    // of them was passed over.
    for (int unit = 1; !StopRequested(); ++unit) {
        if (options.simulateUnits > 0) {
            if (unit > options.simulateUnits) {
                break;
            }
            const Result plugged =
                plugSimulatedUnit(simulated, unit, options.simulateUnits, session, line.port, out);
            if (!plugged.ok()) {
                return plugged;
            }
        }
        std::uint16_t id = 0;
        if (!nextModule(session, at, options.pollMs, id, out)) {
            break;
        }
        // The claim comes before runUnit, so a module that is done or in progress elsewhere is
        // noted and left as it is.
        const ProductionStore::Claim claim = log.Claim(id, options.again);
        if (claim.taken == ProductionStore::Taken::Failed) {
            return Failed(kExitUsage, claim.error);
        }
        if (claim.taken != ProductionStore::Taken::Mine) {
            const bool done = claim.taken == ProductionStore::Taken::AlreadyDone;
            out.Note(Tr(done ? msg::kAlreadyDone : msg::kInProgressElsewhere).arg(id), Level::Warning,
                     done ? "already-done" : "in-progress-elsewhere");
        } else {
            // A unit's own failure stays inside its run record; only a failure to log it ends the
            // loop.
            const UnitRun run = runUnit(session, at, id, options, profile, out);
            if (Result r = logUnit(run, log, tally, out); !r.ok()) {
                return r;
            }
        }
        // A simulated unit is unplugged by the program itself. A real one has to be waited for, or
        // the next round would find the same module again.
        if (options.simulateUnits > 0) {
            simulated.Unplug();
            session.Close();
        } else if (!StopRequested()) {
            out.Note(Tr(msg::kUnplug));
            waitForUnplug(session, options.pollMs, id);
        }
    }
    // Reached after a stop or after the last simulated unit, so an interrupted run still gives the
    // summary of the units it logged.
    if (StopRequested()) {
        out.Note(Tr(msg::kStopping), Level::Warning, "interrupted");
    }
    session.Close();
    return summary(tally, out);
}

} // namespace tvk58::cli
