// The commands of tvk58-cli, each on an open session or a port map, each giving an exit code.
#pragma once

#include "output.h"
#include "session.h"
#include "set_line.h"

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

} // namespace tvk58::cli
