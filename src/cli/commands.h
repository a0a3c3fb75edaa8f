// The commands of tvk58-cli, each on an open session or a port map, each giving an exit code.
#pragma once

#include "output.h"
#include "session.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tvk58::cli {

Result RunRead(Session& session, const QStringList& fields, bool all, Output& out);
Result RunWrite(Session& session, const QStringList& assignments, Output& out);
Result RunDump(Session& session, const QString& file, Output& out);
Result RunRestore(Session& session, const QString& file, bool dryRun, Output& out);

struct FindOptions {
    std::vector<int> ports; // swept at the same time, reported in this order
    bool all = false;
    int latencyMs = 100;
    EchoMode echo = EchoMode::Auto;
    bool trace = false; // --trace: every port's frames, each line naming its port
    bool stats = false; // --stats: the counters of every port's line added up
};
Result RunFind(std::shared_ptr<QtSerialLayer> layer, const FindOptions& options, Output& out);

// Every port asked, in order, with its device, its stable name and whether it opens now: "ok",
// "busy", "no-permission", "missing" or "failed". A port that opens is closed again at once.
// Always succeeds: the list is the answer, whatever it holds.
Result RunPorts(ISerialLayer& layer, const std::vector<int>& ports, Output& out);

struct NewLine {
    std::optional<int> station;
    std::optional<int> baud;
    std::optional<int> parity;   // 0 none, 1 odd, 2 even
    std::optional<int> stopBits; // 1 or 2
    int restartWaitMs = 5000;    // how long the module may take to answer again after its restart
};
// set-line as a command of its own stops between two exchanges at Ctrl+C, says what it wrote and
// where the module is (exit 130), and closes the port at the end; as a step of production it
// finishes whatever comes (the run stops after the module) and stays open at the new settings.
enum class SetLineAs { Command, ProductionStep };
// Enters the setting mode, writes the new values, restarts the module and reads its ID back at the
// new settings. On failure the port is closed, and the old and new settings are reported.
Result RunSetLine(Session& session, const NewLine& wanted, Output& out, SetLineAs as = SetLineAs::Command);

} // namespace tvk58::cli
