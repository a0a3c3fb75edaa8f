// Names of serial devices that stay the same across replugs: the links udev makes in
// /dev/serial/by-id from an adapter's maker, model and serial number, whatever ttyUSB number the
// adapter gets today.
#pragma once

#include <string>

namespace tvk58 {

inline constexpr const char* kSerialById = "/dev/serial/by-id";

// The name in byIdFolder whose link leads to the same device as path (a device, or itself a link
// such as a by-id path); empty when there is none or the device does not exist.
std::string StableNameOf(const std::string& path, const std::string& byIdFolder = kSerialById);

// The device a stable name (or any path) stands for today, every link resolved; empty when it
// does not exist.
std::string DeviceBehind(const std::string& path);

} // namespace tvk58
