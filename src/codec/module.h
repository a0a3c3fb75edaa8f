// What the TVK58 module itself defines: its register map, the lists whose positions its registers
// hold, its sensor-type codes and its two command codes. The tool, the command-line program and
// the simulated module all read it from here, so they cannot disagree about the module.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tvk58::module {

// Writing kRestartCode to kRegRestart restarts the module; writing kResetCode to kRegReset within
// two seconds of power-up resets its line settings to 9600 8N1 and its station to 1, and the module
// echoes the reset code.
inline constexpr std::uint16_t kRestartCode = 0xA55A;
inline constexpr std::uint16_t kResetCode = 0x5AA5;

inline constexpr std::uint8_t kFnReadHolding = 0x03;
inline constexpr std::uint8_t kFnWriteSingle = 0x06;
inline constexpr std::uint8_t kBroadcastStation = 0;

// Registers by what they hold.
inline constexpr std::uint16_t kRegTemperature = 0x0000;
inline constexpr std::uint16_t kRegStation = 0x0001;
inline constexpr std::uint16_t kRegBaud = 0x0003;
inline constexpr std::uint16_t kRegSensorCalibration = 0x0004;
inline constexpr std::uint16_t kRegModuleTemperature = 0x0005;
inline constexpr std::uint16_t kRegColdJunctionCalibration = 0x0006;
inline constexpr std::uint16_t kRegSensorType = 0x0007;
inline constexpr std::uint16_t kRegStopBits = 0x0008;
inline constexpr std::uint16_t kRegParity = 0x0009;
inline constexpr std::uint16_t kRegAutoSend = 0x000E;
inline constexpr std::uint16_t kRegAutoSendInterval = 0x000F;
inline constexpr std::uint16_t kRegAutoSendProtocol = 0x0010;
inline constexpr std::uint16_t kRegId = 0x0021;
inline constexpr std::uint16_t kRegRestart = 0x0025;
inline constexpr std::uint16_t kRegResistance = 0x0050;
inline constexpr std::uint16_t kRegReset = 0x0109;
inline constexpr std::uint16_t kRegSettingMode = 0x010A;
inline constexpr std::uint16_t kRegDeLevel = 0x010B;
inline constexpr std::uint16_t kRegDeAdvance = 0x010C;
inline constexpr std::uint16_t kRegDeDelay = 0x010D;
inline constexpr std::uint16_t kRegPwmPrescaler = 0x010E;
inline constexpr std::uint16_t kRegPwmValue = 0x01A4;
inline constexpr std::uint16_t kRegPwmUpperTemperature = 0x021C;
inline constexpr std::uint16_t kRegPwmLowerTemperature = 0x0230;

// The measurements, in the order the module's three-register automatic frame carries them.
inline constexpr std::array<std::uint16_t, 3> kMeasurements = {kRegTemperature, kRegModuleTemperature, kRegResistance};

// The auto-find probe: a read of the first five registers sent to station 0, which the module
// answers like its own address. The reply holds station, function and byte count, two bytes a
// register, and the CRC.
inline constexpr std::uint8_t kProbeRegisterCount = 5;
inline constexpr std::array<std::uint8_t, 6> kProbeRequest = {
    kBroadcastStation, kFnReadHolding, kRegTemperature >> 8, kRegTemperature & 0xFF, 0, kProbeRegisterCount};
inline constexpr int kProbeReplyBytes = 3 + 2 * kProbeRegisterCount + 2;

// The value a temperature register holds when the sensor is broken or missing (F8 00).
inline constexpr std::int16_t kSensorErrorMark = -2048;

// Every line speed the product names, in bit/s and rising order, with the lists that hold it:
// the module's speed list (kRegBaud holds a position in it; the port panel offers the same list),
// the speeds the scanner tries (the module's list but 43000, which this tool does not run), and the
// serial layer's speed table (the speeds it has a speed code for).
enum SpeedList : unsigned { kModuleSpeeds = 1, kScannedSpeeds = 2, kSpeedTable = 4 };

struct LineSpeed {
    std::string_view text;
    unsigned lists;
};

// clang-format off
inline constexpr LineSpeed kLineSpeeds[] = {
    {"50", kSpeedTable}, {"75", kSpeedTable}, {"110", kSpeedTable}, {"134", kSpeedTable},
    {"150", kSpeedTable},
    {"300", kModuleSpeeds | kScannedSpeeds | kSpeedTable}, {"600", kModuleSpeeds | kScannedSpeeds | kSpeedTable},
    {"1200", kModuleSpeeds | kScannedSpeeds | kSpeedTable}, {"1800", kSpeedTable},
    {"2400", kModuleSpeeds | kScannedSpeeds | kSpeedTable}, {"4800", kModuleSpeeds | kScannedSpeeds | kSpeedTable},
    {"7200", kSpeedTable}, {"9600", kModuleSpeeds | kScannedSpeeds | kSpeedTable},
    {"19200", kModuleSpeeds | kScannedSpeeds | kSpeedTable}, {"38400", kModuleSpeeds | kScannedSpeeds | kSpeedTable},
    {"43000", kModuleSpeeds}, {"56000", kModuleSpeeds | kScannedSpeeds},
    {"57600", kModuleSpeeds | kScannedSpeeds | kSpeedTable}, {"115200", kModuleSpeeds | kScannedSpeeds | kSpeedTable},
    {"230400", kSpeedTable}, {"460800", kSpeedTable}, {"921600", kSpeedTable},
};
// clang-format on

// A speed's text in bit/s, as a number.
constexpr std::int32_t BaudOfText(std::string_view text) {
    std::int32_t value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
    }
    return value;
}

constexpr std::size_t SpeedCount(unsigned list) {
    std::size_t n = 0;
    for (const LineSpeed& s : kLineSpeeds) {
        n += (s.lists & list) != 0 ? 1 : 0;
    }
    return n;
}

// The texts of one list's speeds, in rising order.
template <unsigned List>
constexpr std::array<std::string_view, SpeedCount(List)> SpeedTexts() {
    std::array<std::string_view, SpeedCount(List)> texts{};
    std::size_t n = 0;
    for (const LineSpeed& s : kLineSpeeds) {
        if ((s.lists & List) != 0) {
            texts[n++] = s.text;
        }
    }
    return texts;
}

template <unsigned List>
constexpr std::array<std::int32_t, SpeedCount(List)> SpeedValues() {
    std::array<std::int32_t, SpeedCount(List)> values{};
    const auto texts = SpeedTexts<List>();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        values[i] = BaudOfText(texts[i]);
    }
    return values;
}

// Lists whose positions the registers hold. Entries are the module's own values, shown as data.
inline constexpr auto kBaudEntries = SpeedTexts<kModuleSpeeds>();
// Its positions are what the module stores, so they never move.
static_assert(kBaudEntries.size() == 12 && kBaudEntries[8] == "43000");
inline constexpr std::array<std::string_view, 11> kSensorEntries = {
    "PT100", "PT1000", "K", "J", "R", "S", "T", "E", "B", "N", "RES"};
inline constexpr std::array<std::string_view, 3> kStopEntries = {"1.0", "1.5", "2.0"};
inline constexpr std::array<std::string_view, 3> kParityEntries = {"NONE", "ODD", "EVEN"};
inline constexpr std::array<std::string_view, 5> kDeLevelEntries = {
    "RS485_DE低电平", "RS485_DE高电平", "温控PWM（0-20）", "温控PWM（4-20）", "PWM远程控制"};
inline constexpr std::array<std::string_view, 2> kProtocolEntries = {"协议1", "协议2"};

// Sensor-type codes by list position. Position 11 (code 31) exists in the module but has no
// entry in the list.
inline constexpr std::array<std::uint8_t, 12> kSensorTypeCodes = {0x00, 0x01, 0x10, 0x11, 0x12, 0x13,
                                                                  0x14, 0x15, 0x16, 0x17, 0x1E, 0x1F};

// Position of a sensor-type code, or -1 for a code the module does not define.
constexpr std::int16_t SensorPositionOfCode(std::uint8_t code) {
    for (std::size_t i = 0; i < kSensorTypeCodes.size(); ++i) {
        if (kSensorTypeCodes[i] == code) {
            return static_cast<std::int16_t>(i);
        }
    }
    return -1;
}

// Code of a list position, or nullopt outside 0 to 11.
constexpr std::optional<std::uint8_t> SensorCodeOfPosition(int position) {
    if (position < 0 || position >= int(kSensorTypeCodes.size())) {
        return std::nullopt;
    }
    return kSensorTypeCodes[std::size_t(position)];
}

// Line speed in bit/s for a speed-list position the module holds in kRegBaud, or 0.
constexpr std::int32_t BaudOfPosition(int position) {
    if (position < 0 || position >= int(kBaudEntries.size())) {
        return 0;
    }
    return BaudOfText(kBaudEntries[std::size_t(position)]);
}

// The speeds the scanner tries, in that order.
inline constexpr auto kScannedBauds = SpeedValues<kScannedSpeeds>();
// The serial layer's speed table: a speed's code is its position here.
inline constexpr auto kSpeedTableTexts = SpeedTexts<kSpeedTable>();

} // namespace tvk58::module
