// The simulated TVK58 module: its register bank (one value per row of the shared register table),
// its Modbus-RTU slave and its own behaviour (restart, reset window, automatic sending, drifting
// temperatures). Plain C++ on an injected millisecond clock, so every rule runs without a line.
#pragma once

#include "codec.h"
#include "module.h"
#include "register_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tvk58::sim {

// Positions in the module's parity list.
enum class Parity : std::uint8_t { None = 0, Odd = 1, Even = 2 };

// The line as the module uses it. stopPosition is the position in the module's stop-bit list:
// 0 "1.0", 1 "1.5", 2 "2.0".
struct LineSettings {
    std::int32_t baud = 9600;
    Parity parity = Parity::None;
    std::uint8_t stopPosition = 0;

    bool operator==(const LineSettings&) const = default;
};

// A PC cannot set 1.5 stop bits; the module's 1.5 pairs with a master at 2 (as its list's tool tip
// tells the user).
constexpr bool TwoStopBits(const LineSettings& line) { return line.stopPosition != 0; }

// "9600 8N1", "19200 8O2" for logs.
std::string Describe(const LineSettings& line);

// Bits per character on the line: start, eight data bits, the parity bit if any, the stop bits.
int BitsPerCharacter(const LineSettings& line);

// The silence that ends a frame: 3.5 character times, and a fixed 1750 us above 19200 bit/s as
// the Modbus-RTU rules fix it, in microseconds.
std::uint32_t FrameSilenceUs(const LineSettings& line);

// What a pseudo-terminal keeps of the settings its other side set: the speed, the stop bits and
// PARODD. PARENB is always cleared, so "none" and "even" look alike; odd is told by PARODD.
struct ObservedLine {
    std::uint32_t speed = 0;
    bool twoStopBits = false;
    bool parityOdd = false;
};

// Whether a master with these settings would be understood by a module on line.
bool Understands(const LineSettings& line, const ObservedLine& master);

// How long the module is deaf after the restart code, and how long after a (re)start it accepts
// the reset code.
inline constexpr std::uint64_t kRestartSilenceMs = 500;
inline constexpr std::uint64_t kResetWindowMs = 2000;

// Where the simulated temperatures drift by default: around 23.5 and 25.0, by a tenth per sample.
inline constexpr std::int16_t kProcessTemperatureStart = 235;
inline constexpr std::int16_t kModuleTemperatureStart = 250;
inline constexpr std::int16_t kDriftSpan = 5;
inline constexpr std::uint16_t kHardwareId = 0x3A7C;

struct ModuleConfig {
    std::uint8_t station = 1;
    LineSettings line;
    std::uint16_t id = kHardwareId;                      // register 0x0021
    std::int16_t temperature = kProcessTemperatureStart; // the sensor's reading, in tenths
    bool steady = false;        // no drift: every sample is the start value
    // The process temperature drifts for this many samples after the first, then holds where it
    // is, as a sensor does once it has come to the temperature of its bath; -1: it drifts for ever.
    int settleAfter = -1;
    bool sensorFault = false;   // the process temperature reads the error mark F8 00
    bool ignoreRestart = false; // the restart code is echoed and then nothing happens
    // Reads of exactly these (first register, count) blocks are refused with an illegal address,
    // as a firmware does that serves only some runs of its map in one request.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> refusedReads;
    // A read that touches any address outside the map is refused with an illegal address, as
    // many slaves do, instead of reading the gaps as 0.
    bool strictMap = false;
    std::uint32_t seed = 1;     // for the drift of the temperatures
};

// The standard Modbus exception codes the module answers with.
enum class Exception : std::uint8_t { IllegalFunction = 0x01, IllegalAddress = 0x02, IllegalValue = 0x03 };

// What became of a frame heard on the line.
struct Heard {
    std::optional<Bytes> reply; // the reply to send, CRC included; nothing: the module stays silent
    std::string note;           // why it stays silent, or what the request did, for the log
};

class Module {
public:
    Module(const ModuleConfig& config, std::uint64_t nowMs);

    // A complete frame (ended by the line's silence) heard at nowMs.
    Heard Hear(const Bytes& frame, std::uint64_t nowMs);

    // Work that falls due on its own: the end of a restart, and the automatic sending. Returns the
    // frame the module sends unasked at nowMs, if one is due.
    std::optional<Bytes> Poll(std::uint64_t nowMs);

    // The next time Poll has something to do, if any.
    std::optional<std::uint64_t> NextDue() const;

    // The line and station the module listens with now.
    const LineSettings& Line() const { return m_line; }
    std::uint8_t Station() const { return m_station; }
    bool Restarting(std::uint64_t nowMs) const { return m_restartUntil && nowMs < *m_restartUntil; }

    // The value of a register of the map as a read would give it, without a drift step: the
    // temperatures with their calibration added, as the module reports them.
    std::optional<std::uint16_t> Value(std::uint16_t reg) const;

private:
    std::size_t indexOf(const regs::RegisterRow& row) const { return std::size_t(&row - regs::kRegisters.data()); }
    std::uint16_t& slot(std::uint16_t reg);
    std::uint16_t stored(std::uint16_t reg) const;
    // A sensor's reading as the module reports it: plus the calibration offset held in reg.
    std::uint16_t calibrated(std::int16_t reading, std::uint16_t calibrationReg) const;
    std::uint16_t readRegister(std::uint16_t reg);
    Heard read(const Bytes& frame);
    Heard write(const Bytes& frame, std::uint64_t nowMs);
    std::optional<Exception> refuseWrite(const regs::RegisterRow& row, std::uint16_t value,
                                         std::uint64_t nowMs) const;
    Bytes reply(Bytes body) const;
    // Replies carry the station byte of the request: a master that asked station 0 (libmodbus
    // among them) takes only a reply from station 0.
    Bytes exception(const Bytes& request, Exception code) const;
    Bytes autoSendFrame();
    void advance(std::uint64_t nowMs);
    void started(std::uint64_t nowMs);
    void schedule(std::uint64_t nowMs);
    std::uint64_t intervalMs() const;
    // A temperature that moves by a tenth at every sample, staying near its centre (unless the
    // module is steady); its first sample is the centre itself.
    struct Drifting {
        std::int16_t centre;
        std::int16_t value;
        bool fresh = true;
        int driftsLeft = -1; // samples that still move; -1: no end
    };
    std::int16_t sample(Drifting& t);

    std::array<std::uint16_t, regs::kRegisters.size()> m_bank{};
    std::uint8_t m_station;
    LineSettings m_line;
    bool m_sensorFault;
    bool m_steady;
    bool m_ignoreRestart;
    Drifting m_temperature;
    Drifting m_moduleTemperature{kModuleTemperatureStart, kModuleTemperatureStart};
    std::minstd_rand m_random;
    std::uint64_t m_startedAt = 0;
    std::optional<std::uint64_t> m_restartUntil;
    std::optional<std::uint64_t> m_nextAutoSend;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> m_refusedReads;
    bool m_strictMap;
};

} // namespace tvk58::sim
