// How the exchange tests' simulated module hands its answers to the line. By default paced
// (tvk58-sim --line-time): every character crosses the line in its own time, so an answer
// arrives byte by byte as from a real module. TVK58_TEST_PACE=one-write runs the same tests
// with each answer in one write (the simulator without --line-time), as the second case: CTest
// registers such a suite twice (tvk58_add_one_write_case in tests/CMakeLists.txt).
#pragma once

#include "sim_peers.h"

#include <QStringList>
#include <QtGlobal>

namespace tvk58::test {

// Whether this run's simulator paces its answers.
inline bool PacedLine() { return qEnvironmentVariable("TVK58_TEST_PACE") != QLatin1String("one-write"); }

// The simulator's arguments with this run's pacing.
inline QStringList Paced(QStringList args) {
    if (PacedLine() && !args.contains(QLatin1String("--line-time"))) {
        args << QStringLiteral("--line-time");
    }
    return args;
}

// tvk58-sim at this run's pacing.
class LineSim : public SimProcess {
public:
    bool start(const QStringList& args) { return SimProcess::start(Paced(args)); }
};

} // namespace tvk58::test
