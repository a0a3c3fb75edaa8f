// Production mode: module after module on each of one or more lines at once, each module given the
// golden profile, optionally calibrated against a reference temperature, and logged as one CSV row
// with PASS or FAIL and what traces it (when, where, by whom, with which profile and tool).
#pragma once

#include "output.h"
#include "produce_options.h"
#include "session.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tvk58::cli {

// A port the run serves: its number in the port map and the name its rows and progress lines give
// it (the device path the user named, or COMn).
struct ProducePort {
    int port = 0;
    QString name;
};
// The lines of several ports: a worker's session, made in the worker's thread since a serial port
// belongs to the thread that made it, and what is said of the line when its port is done (--stats).
struct PortSessions {
    std::function<std::unique_ptr<Session>(const ProducePort& port)> make;
    std::function<void(Session& session, Output& out)> done;
};

// One port (or none, with --simulate-units: a free one) runs on session; several run at once, one
// worker thread each with a session of its own, into the one log.
Result RunProduce(Session& session, const std::vector<ProducePort>& ports, const PortSessions& sessions,
                  const ProduceOptions& options, Output& out);

} // namespace tvk58::cli
