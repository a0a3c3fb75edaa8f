// set-line: a module's station and line settings changed, the module restarted and found again at
// the new settings; a command of tvk58-cli and a step of production.
#pragma once

#include "output.h"
#include "session.h"

#include <optional>

namespace tvk58::cli {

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
