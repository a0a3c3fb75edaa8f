#include "produce.h"

#include "calibration.h"
#include "demo.h"
#include "device_lock.h"
#include "files.h"
#include "global.h"
#include "messages.h"
#include "produce_tally.h"
#include "produce_unit.h"
#include "production_records.h"
#include "profile.h"
#include "simulated_units.h"
#include "stop_signal.h"
#include "tvk58_version.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <map>

namespace tvk58::cli {

namespace {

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
            const UnitRun unitRun = RunUnit(session, at, id, traced, run.options, run.profile, out);
            if (Result r = LogUnit(unitRun, claim.hold.get(), run.records, run.tallies, tally, out); !r.ok()) {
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
            PublishSoFar(sum, out);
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
        traced.reference = TenthsText(*options.referenceTemperature);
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
    PublishSoFar(tally, out);
    Result result;
    if (ports.size() > 1) {
        result = servePorts(ports, sessions, run, tally, out);
    } else {
        ProducePort port = ports.empty() ? ProducePort{} : ports.front();
        if (port.port == 0) {
            port.port = session.layer().Map().FirstFree();
            port.name = PortName(port.port);
        }
        result = servePort(session, port, 1, run, tally, out, [&tally, &out] { PublishSoFar(tally, out); });
    }
    if (!result.ok()) {
        // What was done is said and in the document whatever ended the run.
        Summary(tally, out);
        return result;
    }
    if (StopRequested()) {
        out.Note(Tr(msg::kStopping), Level::Warning, "interrupted");
    }
    return Summary(tally, out);
}

} // namespace tvk58::cli
