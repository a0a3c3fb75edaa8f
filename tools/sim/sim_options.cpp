/*
 * Turns the command line into an Options value, or into an error text for the user. ParseOptions
 * lets getopt_long find each option, deals with help, version and getopt's own errors itself, and
 * passes the rest to takeOption, which checks and stores the value. Options apply in the order
 * given: a repeated one replaces the earlier value, except that refused blocks add up. After an
 * error the options can be half filled, even with the rejected value, so they are meant for use
 * only after Parsed::Run.
 */
#include "sim_options.h"

#include "sim_text.h"
#include "values.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <getopt.h>
#include <string_view>
#include <unistd.h>

namespace tvk58::sim {

namespace {

// The whole text must be the number: an empty text, a leading space or plus sign, and trailing
// characters as in "12x" all fail. out is written only on success.
bool readInt(std::string_view text, long min, long max, long& out, int base = 10) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        return false;
    }
    out = value;
    return true;
}

// A temperature in degrees with at most one decimal, as tenths. The range keeps the reading, its
// drift and any calibration inside the register's word and clear of the error mark (-204.8).
bool readTemperature(std::string_view text, std::int16_t& tenths) {
    const auto value = ReadNumber(text);
    if (!value) {
        return false;
    }
    const double scaled = *value * 10;
    // The limits are in tenths, like scaled. The small tolerance absorbs binary rounding: 23.5
    // becomes 235 and passes, while 23.55 becomes 235.5 and is refused.
    if (std::abs(scaled - std::round(scaled)) > 1e-6 || scaled < kMinTemperature || scaled > kMaxTemperature) {
        return false;
    }
    tenths = std::int16_t(std::lround(scaled));
    return true;
}

// FIRST:COUNT, each decimal or 0x hex: a read the module refuses.
bool readBlock(std::string_view text, std::vector<std::pair<std::uint16_t, std::uint16_t>>& out) {
    const auto number = [](std::string_view t, long max, long& n) {
        // std::from_chars does not accept a 0x prefix, so it is cut off here and the base is
        // passed instead.
        const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
        return readInt(hex ? t.substr(2) : t, 0, max, n, hex ? 16 : 10);
    };
    const auto colon = text.find(':');
    long first = 0;
    long count = 0;
    // "0x10:5" gives the pair (16, 5). The count is held to 1 to 125, the range Module::read
    // accepts, since a block outside it would be refused there before the list is searched.
    if (colon == std::string_view::npos || !number(text.substr(0, colon), 0xFFFF, first) ||
        !number(text.substr(colon + 1), 125, count) || count == 0) {
        return false;
    }
    out.emplace_back(std::uint16_t(first), std::uint16_t(count));
    return true;
}

// The module's baudPosition() falls back to 9600 for a speed that is not in the list, so a speed
// has to pass this test before a module is built with it.
bool isModuleSpeed(long baud) {
    for (std::size_t i = 0; i < module::kBaudEntries.size(); ++i) {
        if (module::BaudOfPosition(int(i)) == baud) {
            return true;
        }
    }
    return false;
}

// The keys start above every character code, so they cannot collide with 'v' and 'h' or with the
// ':' and '?' that getopt_long returns. A new option needs a key, a row in kLong and a case in
// takeOption or ParseOptions.
enum Key : int {
    kBaud = 1000,
    kParity,
    kStop,
    kStation,
    kLink,
    kDevice,
    kLatency,
    kSplit,
    kBadCrcEvery,
    kDropEvery,
    kGarbage,
    kGarbageEvery,
    kSilent,
    kSensorFault,
    kSeed,
    kId,
    kTemperature,
    kSteady,
    kSettleAfter,
    kIgnoreRestart,
    kRefuseRead,
    kLineTime,
    kStrictMap,
    kVersion,
    kLang,
};

// The null in the third column makes getopt_long return the key itself. The row of nulls must stay
// last, as both getopt_long and nameOf stop there.
const option kLong[] = {
    {"baud", required_argument, nullptr, kBaud},
    {"parity", required_argument, nullptr, kParity},
    {"stop", required_argument, nullptr, kStop},
    {"station", required_argument, nullptr, kStation},
    {"link", required_argument, nullptr, kLink},
    {"device", required_argument, nullptr, kDevice},
    {"latency", required_argument, nullptr, kLatency},
    {"split", required_argument, nullptr, kSplit},
    {"bad-crc-every", required_argument, nullptr, kBadCrcEvery},
    {"drop-every", required_argument, nullptr, kDropEvery},
    {"garbage", required_argument, nullptr, kGarbage},
    {"garbage-every", required_argument, nullptr, kGarbageEvery},
    {"silent", no_argument, nullptr, kSilent},
    {"sensor-fault", no_argument, nullptr, kSensorFault},
    {"seed", required_argument, nullptr, kSeed},
    {"id", required_argument, nullptr, kId},
    {"temperature", required_argument, nullptr, kTemperature},
    {"steady", no_argument, nullptr, kSteady},
    {"settle-after", required_argument, nullptr, kSettleAfter},
    {"ignore-restart", no_argument, nullptr, kIgnoreRestart},
    {"refuse-read", required_argument, nullptr, kRefuseRead},
    {"line-time", no_argument, nullptr, kLineTime},
    {"strict-map", no_argument, nullptr, kStrictMap},
    {"verbose", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"lang", required_argument, nullptr, kLang},
    {nullptr, 0, nullptr, 0},
};

// The long name of an option's key, for a message about its value.
const char* nameOf(int key) {
    const option* named = kLong;
    while (named->name && named->val != key) {
        ++named;
    }
    return named->name ? named->name : "?";
}

// One option and its value into options; false for a value it does not take.
bool takeOption(int key, std::string_view arg, Options& options) {
    // The cast to the target's own type checks nothing, so the limits given in each case below
    // must fit that type.
    const auto number = [arg](long min, long max, auto& out) {
        long n = 0;
        if (!readInt(arg, min, max, n)) {
            return false;
        }
        out = static_cast<std::remove_reference_t<decltype(out)>>(n);
        return true;
    };
    switch (key) {
    case kBaud: {
        long n = 0;
        const bool ok = readInt(arg, 1, 115200, n) && isModuleSpeed(n);
        options.module.line.baud = std::int32_t(n);
        return ok;
    }
    case kParity:
        // An unknown word is stored as None, but the return value below still reports it as an
        // error.
        options.module.line.parity =
            arg == "odd" ? Parity::Odd : arg == "even" ? Parity::Even : Parity::None;
        return arg == "none" || arg == "odd" || arg == "even";
    case kStop:
        // This is a position in the module's stop-bit list and not a number of bits: "1" is
        // position 0 and "2" is position 2. Position 1, for 1.5, cannot be chosen here.
        options.module.line.stopPosition = arg == "2" ? 2 : 0;
        return arg == "1" || arg == "2";
    case kStation: return number(0, 255, options.module.station);
    case kLink: options.link = arg; return !arg.empty();
    case kDevice: options.device = arg; return !arg.empty();
    case kLatency: return number(0, 60000, options.latencyMs);
    case kSplit: return number(0, 60000, options.splitMs);
    case kBadCrcEvery: return number(1, 1000000, options.badCrcEvery);
    case kDropEvery: return number(1, 1000000, options.dropEvery);
    case kGarbage: return number(1, 4096, options.garbageBytes);
    case kGarbageEvery: return number(10, 3600000, options.garbageEveryMs);
    case kSilent: options.silent = true; return true;
    case kSensorFault: options.module.sensorFault = true; return true;
    case kSeed: return number(0, 0xFFFFFFFFL, options.module.seed);
    case kId: return number(0, 0xFFFF, options.module.id);
    case kTemperature: return readTemperature(arg, options.module.temperature);
    case kSteady: options.module.steady = true; return true;
    // The lower limit is 0, so endless drift (-1) is had only by leaving the option out.
    case kSettleAfter: return number(0, 1000000, options.module.settleAfter);
    case kIgnoreRestart: options.module.ignoreRestart = true; return true;
    case kRefuseRead: return readBlock(arg, options.module.refusedReads);
    case kLineTime: options.lineTime = true; return true;
    case kLang: return arg == "zh" || arg == "en"; // chosen already, before any text
    case kStrictMap: options.module.strictMap = true; return true;
    case 'v': options.verbose = true; return true;
    default: return false;
    }
}

} // namespace

std::string Usage(const std::string& program) {
    return Say(txt::kUsage, {program});
}

Parsed ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    // Set before the options are read, so that a seed given by the user replaces it. Without one,
    // the clock and the process id make the drift differ between runs.
    options.module.seed = std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          std::uint32_t(::getpid());
    // getopt keeps its state in globals: this turns off its own messages, and the next line starts
    // the scan at the first argument.
    opterr = 0;
    optind = 1;
    for (;;) {
        // The leading colon makes getopt_long return ':' for a missing value, which can then be
        // told from the '?' of an unknown option.
        const int key = getopt_long(argc, argv, ":vh", kLong, nullptr);
        if (key == -1) {
            break;
        }
        // optarg is null for an option without a value, and a string_view must not be built from a
        // null pointer.
        const std::string_view arg = optarg ? optarg : "";
        switch (key) {
        // Returns at once, so options after it are not looked at, while a bad one before it has
        // already ended in an error.
        case 'h': return Parsed::Help;
        case kVersion: return Parsed::Version;
        case ':': error = Say(txt::kMissingValue, {argv[optind - 1]}); return Parsed::Error;
        case '?': error = Say(txt::kUnknownOption, {argv[optind - 1]}); return Parsed::Error;
        default: break;
        }
        if (!takeOption(key, arg, options)) {
            error = Say(txt::kBadValue, {std::string(arg), nameOf(key)});
            return Parsed::Error;
        }
    }
    // Whatever is left after the options is a plain word, and the program takes none.
    if (optind < argc) {
        error = Say(txt::kUnexpected, {argv[optind]});
        return Parsed::Error;
    }
    return Parsed::Run;
}

} // namespace tvk58::sim
