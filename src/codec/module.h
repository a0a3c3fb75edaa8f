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

// The value a temperature register holds when the sensor is broken or missing (F8 00).
inline constexpr std::int16_t kSensorErrorMark = -2048;

// Lists whose positions the registers hold. Entries are the module's own values, shown as data.
inline constexpr std::array<std::string_view, 12> kBaudEntries = {
    "300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000", "56000", "57600",
    "115200"};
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
    std::int32_t value = 0;
    if (position < 0 || position >= int(kBaudEntries.size())) {
        return 0;
    }
    for (char c : kBaudEntries[std::size_t(position)]) {
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace tvk58::module
