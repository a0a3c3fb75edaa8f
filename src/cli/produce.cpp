#include "produce.h"

#include "commands.h"
#include "demo.h"
#include "messages.h"
#include "production_log.h"
#include "profile.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QThread>

#include <cmath>
#include <csignal>

namespace tvk58::cli {

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int signal) {
    g_stop = 1;
    // A second Ctrl+C ends the program at once.
    std::signal(signal, SIG_DFL);
}

// Ctrl+C and SIGTERM end the run after the current module, for as long as this lives.
class StopOnSignal {
public:
    StopOnSignal() {
        g_stop = 0;
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &m_int);
        ::sigaction(SIGTERM, &action, &m_term);
    }
    ~StopOnSignal() {
        ::sigaction(SIGINT, &m_int, nullptr);
        ::sigaction(SIGTERM, &m_term, nullptr);
    }
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

private:
    struct sigaction m_int {};
    struct sigaction m_term {};
};

bool stopping() { return g_stop != 0; }

const regs::RegisterRow& row(std::uint16_t reg) { return *regs::FindRegister(reg); }

QString tenthsText(double value) { return QString::fromStdString(DecimalText((long long)RoundHalfEven(value * 10))); }

// The simulated modules of a demonstration: tvk58-sim children, one after another, each with its
// own ID and a steady reading a few tenths off the reference, so that a calibration passes.
class SimulatedUnits {
public:
    explicit SimulatedUnits(std::optional<double> reference) : m_reference(reference.value_or(23.5)) {}

    bool Prepare(QString* error) {
        m_program = FindSimulator();
        if (m_program.isEmpty()) {
            *error = Tr(msg::kNoSimulator);
            return false;
        }
        return true;
    }

    bool Start(int unit, QString* device, QString* error) {
        // Errors from -0.5 to +0.5, different for neighbouring units; IDs that stay distinct
        // when they wrap (0x0111 is odd).
        const double offBy = ((unit * 7) % 11 - 5) / 10.0;
        const QStringList arguments = {"--seed", QString::number(unit), "--steady",
                                       "--id", QString::number((0x3A7C + 0x0111 * unit) & 0xFFFF),
                                       "--temperature", QString::number(m_reference + offBy, 'f', 1)};
        m_module = std::make_unique<DemoModule>();
        QString why;
        if (!m_module->Start(m_program, arguments, &why)) {
            *error = Tr(msg::kSimulatorFailed) + " " + why;
            return false;
        }
        *device = m_module->DevicePath();
        return true;
    }
    void Unplug() { m_module.reset(); }

private:
    double m_reference;
    QString m_program;
    std::unique_ptr<DemoModule> m_module;
};

// Polls quietly until a module answers with its ID; false when the run is to end.
bool waitForModule(Session& session, int pollMs, std::uint16_t& id) {
    while (!stopping()) {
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
void waitForUnplug(Session& session, int pollMs, std::uint16_t id) {
    int misses = 0;
    while (!stopping() && misses < 2) {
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
        FieldValue value;
        t.result = session.Read(row(module::kRegTemperature), value);
        if (!t.result.ok()) {
            return t;
        }
        if (value.errorMark || !value.text) {
            t.result = Failed(kExitRefused, Tr(msg::kSensorError));
            return t;
        }
        sum += *ReadNumber(*value.text);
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

// One module, from its ID to its row.
struct Connection {
    Line line;
    std::uint8_t station = 0;
};

UnitRun runUnit(Session& session, const Connection& line, std::uint16_t id, const ProduceOptions& options,
                const std::optional<Profile>& profile, Output& out) {
    UnitRun run;
    LogRow& logRow = run.row;
    logRow.id = id;
    logRow.offsetBefore = readText(session, module::kRegSensorCalibration, run.result);
    double temperature = std::nan("");

    if (run.result.ok() && profile) {
        run.result = ApplyProfile(session, *profile, false, out).result;
    }
    if (run.result.ok() && options.referenceTemperature) {
        const double reference = *options.referenceTemperature;
        FieldValue offset;
        run.result = session.Read(row(module::kRegSensorCalibration), offset);
        Temperatures before;
        if (run.result.ok()) {
            before = averageTemperature(session, options.samples);
            run.result = before.result;
        }
        if (run.result.ok()) {
            temperature = before.average;
            const double oldOffset = *ReadNumber(*offset.text);
            const double newOffset = RoundHalfEven((oldOffset + reference - before.average) * 10) / 10;
            out.Line(Tr(msg::kCalibration)
                         .arg(QString::number(before.average, 'f', 2), tenthsText(reference),
                              tenthsText(oldOffset), tenthsText(newOffset)));
            std::uint16_t word = 0;
            const regs::Range limits = row(module::kRegSensorCalibration).range;
            if (newOffset < limits.min - 1e-9 || newOffset > limits.max + 1e-9) {
                run.result = Failed(kExitRefused, Tr(msg::kCalOutOfRange)
                                                      .arg(tenthsText(newOffset), tenthsText(limits.min), tenthsText(limits.max)));
            } else if (Result r = session.Encode(row(module::kRegSensorCalibration), tenthsText(newOffset).toStdString(), word); !r.ok()) {
                run.result = r;
            } else {
                run.result = session.Write(row(module::kRegSensorCalibration), word);
            }
        }
        if (run.result.ok()) {
            const Temperatures after = averageTemperature(session, options.samples);
            run.result = after.result;
            temperature = after.average;
            // The module shows tenths, so an average a hair past 0.1 away is still within it.
            if (run.result.ok() && std::abs(after.average - reference) > 0.1 + 1e-6) {
                run.result = Failed(kExitRefused, Tr(msg::kCalNotReached)
                                                      .arg(QString::number(after.average, 'f', 2), tenthsText(reference)));
            }
        }
    }
    if (run.result.ok() && options.stationAfter) {
        NewLine wanted;
        wanted.station = *options.stationAfter;
        wanted.restartWaitMs = options.restartWaitMs;
        run.result = RunSetLine(session, wanted, out, true);
    }
    if (run.result.ok() && std::isnan(temperature)) {
        FieldValue value;
        run.result = session.Read(row(module::kRegTemperature), value);
        if (run.result.ok() && (value.errorMark || !value.text)) {
            run.result = Failed(kExitRefused, Tr(msg::kSensorError));
        } else if (run.result.ok()) {
            temperature = *ReadNumber(*value.text);
        }
    }
    // The settings as the module holds them at the end, whatever happened before; a line change
    // that did not verify has closed the port, and the module may still answer where it was.
    if (!session.master().IsOpen()) {
        session.setStation(line.station);
        session.OpenAt(line.line);
    }
    Result settings;
    logRow.station = readText(session, module::kRegStation, settings);
    logRow.baud = readText(session, module::kRegBaud, settings);
    logRow.parity = readText(session, module::kRegParity, settings);
    logRow.stop = readText(session, module::kRegStopBits, settings);
    logRow.offsetAfter = readText(session, module::kRegSensorCalibration, settings);
    if (run.result.ok() && !settings.ok()) {
        run.result = settings;
    }
    logRow.temperature = std::isnan(temperature) ? QString() : QString::number(temperature, 'f', 2);
    logRow.pass = run.result.ok();
    logRow.reason = run.result.message;
    const QDateTime now = QDateTime::currentDateTime();
    logRow.time = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);

    run.json = QJsonObject{{"time", logRow.time},         {"id", int(id)},
                           {"station", logRow.station},   {"baud", logRow.baud},
                           {"parity", logRow.parity},     {"stop", logRow.stop},
                           {"temperature", logRow.temperature}, {"offset-before", logRow.offsetBefore},
                           {"offset-after", logRow.offsetAfter},
                           {"result", logRow.pass ? "PASS" : "FAIL"}, {"reason", logRow.reason}};
    return run;
}

} // namespace

ProduceOptionSet::ProduceOptionSet()
    : profile("profile", Tr(msg::kOptProfile), "FILE"), log("log", Tr(msg::kOptLog), "FILE"),
      reference("reference-temperature", Tr(msg::kOptReference), "T"),
      samples("samples", Tr(msg::kOptSamples), "N", "10"),
      stationAfter("station-after", Tr(msg::kOptStationAfter), "N"), again("again", Tr(msg::kOptAgain)),
      simulate("simulate-units", Tr(msg::kOptSimulate), "K"), poll("poll", Tr(msg::kOptPoll), "MS", "300") {}

void ProduceOptionSet::AddTo(QCommandLineParser& parser) const {
    parser.addOptions({profile, log, reference, samples, stationAfter, again, simulate, poll});
}

Result ProduceOptionSet::Read(const QCommandLineParser& parser, ProduceOptions& out) const {
    const auto whole = [&](const QCommandLineOption& option, int min, int max, int& value) {
        bool ok = false;
        value = parser.value(option).toInt(&ok);
        return ok && value >= min && value <= max
                   ? Result{}
                   : Failed(kExitUsage, Tr(msg::kBadNumber).arg("--" + option.names().first(), parser.value(option)));
    };
    out.profile = parser.value(profile);
    out.log = parser.value(log);
    if (out.log.isEmpty()) {
        return Failed(kExitUsage, Tr(msg::kNeedLog));
    }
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
    if (parser.isSet(stationAfter)) {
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

Result RunProduce(Session& session, const ProduceOptions& options, Output& out) {
    std::optional<Profile> profile;
    if (!options.profile.isEmpty()) {
        QFile file(options.profile);
        if (!file.open(QIODevice::ReadOnly)) {
            return Failed(kExitUsage, Tr(msg::kCannotRead).arg(options.profile));
        }
        profile.emplace();
        if (Result r = ParseProfile(file.readAll(), *profile); !r.ok()) {
            return r;
        }
    }
    ProductionLog log;
    QString error;
    if (!log.Open(options.log, &error)) {
        return Failed(kExitUsage, Tr(msg::kCannotOpenLog).arg(options.log + ": " + error));
    }
    SimulatedUnits simulated(options.referenceTemperature);
    if (options.simulateUnits > 0 && !simulated.Prepare(&error)) {
        return Failed(kExitUsage, error);
    }

    StopOnSignal stopOnSignal;
    Line line = session.line();
    if (options.simulateUnits > 0 && line.port == 0) {
        line.port = session.layer().Map().FirstFree();
    }
    const std::uint8_t station = session.station();
    int pass = 0;
    int fail = 0;
    QJsonArray units;
    for (int unit = 1; !stopping(); ++unit) {
        if (options.simulateUnits > 0) {
            if (unit > options.simulateUnits) {
                break;
            }
            QString device;
            if (!simulated.Start(unit, &device, &error)) {
                return Failed(kExitUsage, error);
            }
            session.layer().Map().Set(line.port, device.toStdString());
            out.Line(Tr(msg::kSimulatedUnit).arg(unit).arg(options.simulateUnits).arg(device));
        }
        session.setStation(station);
        session.Close();
        session.OpenAt(line);
        out.Line(Tr(msg::kWaiting));
        std::uint16_t id = 0;
        if (!waitForModule(session, options.pollMs, id)) {
            break;
        }
        out.Line(Tr(msg::kModuleId).arg(id));
        if (log.Passed(id) && !options.again) {
            out.Line(Tr(msg::kAlreadyDone).arg(id));
        } else {
            const UnitRun run = runUnit(session, Connection{line, station}, id, options, profile, out);
            if (!log.Append(run.row, &error)) {
                return Failed(kExitUsage, Tr(msg::kCannotOpenLog).arg(options.log + ": " + error));
            }
            units.append(run.json);
            if (run.row.pass) {
                ++pass;
                out.Line(Tr(msg::kPass).arg(id));
            } else {
                ++fail;
                out.Line(Tr(msg::kFail).arg(id).arg(run.row.reason));
            }
        }
        if (options.simulateUnits > 0) {
            simulated.Unplug();
            session.Close();
        } else if (!stopping()) {
            out.Line(Tr(msg::kUnplug));
            waitForUnplug(session, options.pollMs, id);
        }
    }
    if (stopping()) {
        out.Note(Tr(msg::kStopping));
    }
    session.Close();
    out.Line(Tr(msg::kSummary).arg(pass + fail).arg(pass).arg(fail));
    out.Document()["units"] = units;
    out.Document()["pass"] = pass;
    out.Document()["fail"] = fail;
    return fail > 0 ? Result{kExitRefused, Tr(msg::kSummary).arg(pass + fail).arg(pass).arg(fail), true} : Result{};
}

} // namespace tvk58::cli
