// find --stations: the bus scan on the command line. Every station of a range is asked, at the
// port's given settings, the bus scan's reads (bus_scan.h) through the session's master, and each
// one that answers is listed with its ID and speed, a collision said as such.
#pragma once

#include "bus_scan.h"
#include "output.h"
#include "session.h"

namespace tvk58::cli {

struct StationsOptions {
    scan::StationRange range;
    int latencyMs = 100; // the module's allowance in the wait for an answer's first byte
};

// Opens the session's port, asks each station in turn and closes the port. 0 when a module
// answered, 2 when none did, 130 when a signal stopped the scan (what was found is said first).
Result RunFindStations(Session& session, const StationsOptions& options, Output& out);

} // namespace tvk58::cli
