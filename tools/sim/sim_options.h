// The command line of tvk58-sim: the module's line and station, where it serves, and the faults
// it injects for tests.
#pragma once

#include "sim_module.h"

#include <string>

namespace tvk58::sim {

// What --temperature takes, in tenths.
inline constexpr int kMinTemperature = -1900;
inline constexpr int kMaxTemperature = 18000;

struct Options {
    ModuleConfig module;
    std::string link;   // also make this symbolic link to the device; removed on exit
    std::string device; // serve this existing serial device instead of a new pseudo-terminal
    int latencyMs = 20;
    int splitMs = 0;     // 0: replies go out in one piece
    int badCrcEvery = 0; // 0: every reply's CRC is right
    int dropEvery = 0;   // 0: every reply goes out
    int garbageBytes = 0;
    int garbageEveryMs = 2000;
    bool silent = false;
    bool lineTime = false; // requests and replies take their character time on the line
    bool verbose = false;
};

enum class Parsed { Run, Help, Version, Error };

// Reads argv into options. On Error, error says what was wrong.
Parsed ParseOptions(int argc, char** argv, Options& options, std::string& error);

std::string Usage(const std::string& program);

} // namespace tvk58::sim
