// One unit of production, from its ID to its row: the golden profile, the calibration, the new
// station, the settings as the module holds them at the end, and the row as the log and the
// document have it.
#pragma once

#include "output.h"
#include "produce_options.h"
#include "production_log.h"
#include "profile.h"
#include "session.h"

#include <QJsonObject>

#include <optional>

namespace tvk58::cli {

// What became of a unit: its outcome, its row, and the row as the document has it.
struct UnitRun {
    Result result;
    LogRow row;
    QJsonObject json;
};

// The line and station each module is first reached at.
struct Connection {
    Line line;
    std::uint8_t station = 0;
};

// One module, from its ID to its row; traced holds the fields every row of its port has.
UnitRun RunUnit(Session& session, const Connection& line, std::uint16_t id, const LogRow& traced,
                const ProduceOptions& options, const std::optional<Profile>& profile, Output& out);

} // namespace tvk58::cli
