#include "find_probe.h"


#include <QThread>

#include <algorithm>
#include <atomic>

namespace tvk58::cli {

std::vector<int> FindSpeeds() {
    std::vector<int> order = {9600, 19200, 115200, 38400, 57600, 4800, 2400};
    const std::vector<int> slowest = {1200, 600, 300};
    for (std::size_t p = 0; p < module::kBaudEntries.size(); ++p) {
        const int baud = module::BaudOfPosition(int(p));
        if (std::find(order.begin(), order.end(), baud) == order.end() &&
            std::find(slowest.begin(), slowest.end(), baud) == slowest.end()) {
            order.push_back(baud);
        }
    }
    order.insert(order.end(), slowest.begin(), slowest.end());
    std::vector<int> speeds;
    std::copy_if(order.begin(), order.end(), std::back_inserter(speeds),
                 [](int baud) { return SpeedReachable(baud); });
    return speeds;
}

int FirstByteMs(const Line& line, int latencyMs) {
    const LineTime time = Master::TimeOf(line);
    return time.Ms(8 + 1) + time.SilenceMs() + latencyMs;
}

namespace {

// What answers at one line setting, if anything confirms it.
// A module whose answer to the probe at station 0 came after another's: found when it answers
// at the station its answer holds, in a read of another shape than the probe's.
std::optional<FoundModule> confirmOther(Session& session, const Line& line, const Bytes& answer, int timeoutMs) {
    const Bytes stationWord = RegisterOfAnswer(answer, module::kRegStation - module::kRegTemperature);
    const int stored = stationWord.size() >= 5 ? stationWord[3] << 8 | stationWord[4] : -1;
    if (stored <= 0 || stored > 255) {
        return std::nullopt; // only its own station tells it from the others
    }
    FoundModule found{line, stored};
    session.setStation(std::uint8_t(stored));
    session.setTimeoutMs(timeoutMs);
    if (!session.ReadId(found.id, 0).ok()) {
        return std::nullopt;
    }
    return found;
}

std::optional<FoundModule> tryLine(Session& session, const Line& line, int latencyMs,
                                   std::vector<FoundModule>& others) {
    // The line time of the probe and its answer with the silence that ends each, plus what the
    // module and the adapters take: slow speeds wait long, fast ones hardly at all.
    const ReadBlock probeBlock{module::kRegTemperature, 5};
    const int answerBytes = 5 + 2 * probeBlock.count;
    const int timeout = Master::LineTimeMs(line, 8, answerBytes) + 2 * Master::SilenceMs(line) + latencyMs;
    // A silent setting costs no more than the wait for the first byte.
    const int firstByte = FirstByteMs(line, latencyMs);
    Exchange probe = session.master().ReadBlockOf(module::kBroadcastStation, probeBlock, firstByte, 0);
    // A late answer to the previous try has just the shape of the probe's answer: only a request
    // of another shape confirms. It goes to the station the module holds, so that it is the
    // station in force that answers; a station written but not yet restarted into does not.
    ReadBlock confirmBlock{module::kRegTemperature, 2};
    if (probe.status == Status::Exception) {
        // A module that refuses reads across the gaps of its map answers the probe with an
        // exception: a module at this setting. The station is read in a run of mapped registers
        // of another shape, and confirmed by a third.
        const ReadBlock stationBlock{module::kRegTemperature, 2};
        probe = session.master().ReadBlockOf(module::kBroadcastStation, stationBlock, 2 * timeout, 0);
        confirmBlock = ReadBlock{module::kRegBaud, 4};
    }
    if (probe.status != Status::Ok) {
        return std::nullopt;
    }
    // Every module on the bus answers station 0: the line is heard for the others' answers
    // before anything else is asked.
    const std::size_t othersBefore = session.master().OtherAnswerFrames().size();
    if (!session.master().HearOthers(timeout)) {
        return std::nullopt;
    }
    const std::vector<Bytes> otherAnswers(session.master().OtherAnswerFrames().begin() + long(othersBefore),
                                          session.master().OtherAnswerFrames().end());
    FoundModule found{line};
    const Bytes stationWord = RegisterOfAnswer(probe.reply, module::kRegStation - module::kRegTemperature);
    const int stored = stationWord.size() >= 5 ? stationWord[3] << 8 | stationWord[4] : -1;
    const int confirmTimeout = 2 * timeout;
    if (stored >= 0 && stored <= 255 &&
        session.master().ReadBlockOf(std::uint8_t(stored), confirmBlock, confirmTimeout, 0).status == Status::Ok) {
        found.station = stored;
    } else if (session.master().ReadBlockOf(module::kBroadcastStation, confirmBlock, confirmTimeout, 0).status == Status::Ok) {
        found.station = stored;
        found.stationInForce = false;
    } else {
        return std::nullopt;
    }
    session.setStation(found.stationInForce ? std::uint8_t(found.station) : module::kBroadcastStation);
    session.setTimeoutMs(confirmTimeout);
    if (!session.ReadId(found.id, 0).ok()) {
        return std::nullopt;
    }
    for (const Bytes& answer : otherAnswers) {
        if (answer.size() == probe.reply.size()) {
            if (auto other = confirmOther(session, line, answer, confirmTimeout)) {
                others.push_back(*other);
            }
        }
    }
    return found;
}

// One port from the first setting to a find, the end of the list, or the stop.
void sweepOn(Session& session, const std::vector<int>& speeds, const ProbeOptions& options,
             std::atomic<bool>& stop, PortSweep& result) {
    for (int baud : speeds) {
        for (int parity = 0; parity <= 2; ++parity) {
            for (int stopBits = 1; stopBits <= 2; ++stopBits) {
                if (stop.load()) {
                    return;
                }
                const Line line{result.port, baud, parity, stopBits};
                if (Result r = session.OpenAt(line); !r.ok()) {
                    result.opened = false; // no setting helps
                    result.openFailure = r;
                    return;
                }
                result.found = tryLine(session, line, options.latencyMs, result.others);
                if (result.found) {
                    session.Close();
                    if (!options.all) {
                        stop = true;
                    }
                    return;
                }
            }
        }
    }
    session.Close();
    result.finished = true;
}

void sweep(const PortMap& map, const std::vector<int>& speeds, const ProbeOptions& options,
           std::atomic<bool>& stop, PortSweep& result) {
    auto layer = std::make_shared<QtSerialLayer>(map);
    Session session(layer, Line{result.port}, module::kBroadcastStation, 0);
    session.master().SetEchoMode(options.echo);
    if (options.trace) {
        session.master().SetTrace(TraceOn(PortName(result.port)));
    }
    sweepOn(session, speeds, options, stop, result);
    result.seen = session.master().Seen().Totals();
}

} // namespace

std::vector<PortSweep> SweepPorts(const PortMap& map, const std::vector<int>& ports, const ProbeOptions& options) {
    // Filled here, before any worker reads the speed tables.
    const std::vector<int> speeds = FindSpeeds();
    std::vector<PortSweep> results(ports.size());
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<QThread>> workers;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        results[i].port = ports[i];
        PortSweep& result = results[i];
        workers.emplace_back(QThread::create([&map, &speeds, &options, &stop, &result] {
            sweep(map, speeds, options, stop, result);
        }));
        workers.back()->start();
    }
    for (auto& worker : workers) {
        worker->wait();
    }
    return results;
}

} // namespace tvk58::cli
