// The search behind find: every port of the map swept at the same time, one worker thread per
// port, each with a serial layer and master of its own, so that silent ports cost the search no
// more than the slowest of them, and a module on the last port is found as soon as on the first.
#pragma once

#include "session.h"

#include <optional>
#include <vector>

namespace tvk58::cli {

// The speeds find tries, in order: the module's list minus what the port object cannot open; the
// common ones first, 300 to 1200 bit/s, whose every try takes longest, last.
std::vector<int> FindSpeeds();

// How long a try waits for the first byte of an answer before it ends as silent: a module that
// answers has begun to by the time the request has crossed the line, the 3.5-character silence
// after it, the latency allowance and its first character. An answer begun in time is given the
// time to finish (the exchange's grace), so only a silent try is cut short.
int FirstByteMs(const Line& line, int latencyMs);

// A module that answered and then confirmed: the line it answered at, the station it holds (in
// force, or stored and only the broadcast answers) and its ID.
struct FoundModule {
    Line line;
    int station = 0;
    bool stationInForce = true;
    std::uint16_t id = 0;
};

struct PortSweep {
    int port = 0;
    std::optional<FoundModule> found;
    // The other modules that answered the same probe at station 0 (a bus of several), each
    // confirmed at its own station.
    std::vector<FoundModule> others;
    bool opened = true; // false: no device, or one we may not open, so no setting was tried
    Result openFailure; // why it would not open
    bool finished = false; // every setting tried (a port cut short by another's find is not)
    Diagnostics::Counters seen; // what the port's line did during the sweep
};

struct ProbeOptions {
    bool all = false; // sweep every port to its end; otherwise the first find ends the others
    int latencyMs = 100;
    EchoMode echo = EchoMode::Auto;
    bool trace = false; // every frame on standard error, named by its port
};

// Sweeps the ports of the map, each in its own thread; one result per port, in the order given.
std::vector<PortSweep> SweepPorts(const PortMap& map, const std::vector<int>& ports, const ProbeOptions& options);

} // namespace tvk58::cli
