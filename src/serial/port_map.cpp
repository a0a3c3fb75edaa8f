/*
 * Builds and keeps the table from port numbers to devices, with a note for some of them.
 * FromEnvironment takes either the parsed variable alone or the platform's table with the settings
 * over it, and prints what was skipped to stderr. Set and SetNote ignore numbers outside 1 to
 * kMaxPort, so neither map holds such a key.
 */
#include "port_map.h"

#include <charconv>
#include <cstdlib>
#include <iostream>

namespace tvk58 {

PortMap PortMap::PlatformDefault() {
    PortMap map;
#ifdef _WIN32
    for (int n = 1; n <= kMaxPort; ++n) {
        map.Set(n, "COM" + std::to_string(n));
    }
#else
    for (int i = 0; i < 8; ++i) {
        map.Set(1 + i, "/dev/ttyUSB" + std::to_string(i));
        map.Set(9 + i, "/dev/ttyACM" + std::to_string(i));
    }
    for (int i = 0; i < 32; ++i) {
        map.Set(17 + i, "/dev/ttyS" + std::to_string(i));
    }
#endif
    return map;
}

PortMap PortMap::Parse(std::string_view text, std::string* warnings) {
    PortMap map;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view entry = text.substr(0, comma);
        // After the last entry text becomes empty, which ends the loop; npos + 1 would be 0 and
        // start it over.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        // Empty entries, as in "1=a,,3=b", are passed over without a warning.
        if (entry.empty()) {
            continue;
        }
        const auto eq = entry.find('=');
        int number = 0;
        const std::string_view numberText = entry.substr(0, eq);
        const auto [end, ec] =
            std::from_chars(numberText.data(), numberText.data() + numberText.size(), number);
        // The whole text before the first '=' must be digits: "3x" parses as 3 but stops short of
        // the end, so it is refused.
        const bool numberOk = ec == std::errc{} && end == numberText.data() + numberText.size();
        if (eq == std::string_view::npos || eq + 1 >= entry.size() || !numberOk || number < 1 ||
            number > kMaxPort) {
            if (warnings) {
                *warnings += "TVK58_PORTS: ignoring \"" + std::string(entry) +
                             "\" (expected number=device with a number from 1 to 100)\n";
            }
            continue;
        }
        // A later entry for the same number replaces the earlier one.
        map.Set(number, std::string(entry.substr(eq + 1)));
    }
    return map;
}

PortMap PortMap::FromEnvironment() {
    const char* text = std::getenv("TVK58_PORTS");
    std::string warnings;
    // A variable that is set but empty still counts as set and gives a map with no devices.
    PortMap map = text ? Parse(text, &warnings) : WithSettings(PlatformDefault(), kSettingsStore, &warnings);
    if (!warnings.empty()) {
        std::cerr << warnings;
    }
    return map;
}

std::string PortMap::Device(int port) const {
    const auto it = m_entries.find(port);
    return it == m_entries.end() ? std::string{} : it->second;
}

void PortMap::Set(int port, std::string device) {
    if (port >= 1 && port <= kMaxPort) {
        m_entries[port] = std::move(device);
    }
}

void PortMap::SetNote(int port, std::string note) {
    if (port >= 1 && port <= kMaxPort) {
        m_notes[port] = std::move(note);
    }
}

std::string PortMap::Note(int port) const {
    const auto it = m_notes.find(port);
    return it == m_notes.end() ? std::string{} : it->second;
}

int PortMap::FirstFree() const {
    for (int n = 1; n <= kMaxPort; ++n) {
        if (!m_entries.contains(n)) {
            return n;
        }
    }
    return 0;
}

} // namespace tvk58
