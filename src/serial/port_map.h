// Port numbers as the user sees them (COM1, COM2, ...) and the devices behind them.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tvk58 {

class PortMap {
public:
    static constexpr int kMaxPort = 100;

    // The map the environment variable TVK58_PORTS gives ("1=/tmp/ttyV0,3=/dev/ttyUSB2"), which
    // replaces every other whole; without it the platform's map with the [Ports] section of the
    // window's settings file over it. Either may name a stable name (/dev/serial/by-id/...), so
    // that a number stays with one adapter whatever device it gets after a replug.
    static PortMap FromEnvironment();

    // The [Ports] section of a program's settings store (keys 1-100, values device paths) over
    // base. Entries with another key or no path are skipped, each with a line in *warnings.
    static PortMap WithSettings(PortMap base, const std::string& store, std::string* warnings);
    // The store whose [Ports] section FromEnvironment reads: the window's, for every program.
    static constexpr const char* kSettingsStore = "tvk58";

    // On Linux COM1-8 are /dev/ttyUSB0-7, COM9-16 /dev/ttyACM0-7 (so a scan of COM1-16 covers USB
    // adapters) and COM17-48 /dev/ttyS0-31; on Windows COMn is COMn.
    static PortMap PlatformDefault();

    // Parses the TVK58_PORTS form. Entries with a number outside 1-100 or that do not read as
    // number=device are skipped, each with a line in *warnings.
    static PortMap Parse(std::string_view text, std::string* warnings);

    std::string Device(int port) const;
    void Set(int port, std::string device);
    // The lowest number with no device, or 0 when all are taken.
    int FirstFree() const;
    const std::map<int, std::string>& Entries() const { return m_entries; }

    // A word for the user on what is behind a port ("模拟模块"), untranslated: the one who shows
    // it says it in its language. Empty for an ordinary device.
    void SetNote(int port, std::string note);
    std::string Note(int port) const;

private:
    std::map<int, std::string> m_entries;
    std::map<int, std::string> m_notes;
};

} // namespace tvk58
