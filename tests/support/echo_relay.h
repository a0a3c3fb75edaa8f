// tvk58-echo-relay as a child process: an RS-485 adapter between a test's master and a module
// that, unless told --no-echo, hands every byte the master sends straight back to it.
#pragma once

#include "sim_peers.h"

namespace tvk58::test {

// The relay in front of the module's device; path() is the device the master opens.
class EchoRelay : public PathPeer {
public:
    EchoRelay() : PathPeer(TVK58_ECHO_RELAY) {}
    bool start(const QString& module, bool echo = true) {
        QStringList args{"--module", module};
        if (!echo) {
            args << "--no-echo";
        }
        return PathPeer::start(args);
    }
};

// Several modules on one bus: what the master sends reaches every module, and what each module
// sends reaches the master; nothing is echoed. Each module's frame comes whole, one after another,
// unless overlap: then their bytes come as they come, and two answering at once garble each other.
class BusRelay : public PathPeer {
public:
    BusRelay() : PathPeer(TVK58_ECHO_RELAY) {}
    bool start(const QStringList& modules, bool overlap = false) {
        QStringList args{"--no-echo"};
        if (overlap) {
            args << "--overlap";
        }
        for (const QString& module : modules) {
            args << "--module" << module;
        }
        return PathPeer::start(args);
    }
};

} // namespace tvk58::test
