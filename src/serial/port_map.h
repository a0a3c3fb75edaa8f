// Port numbers as the user sees them (COM1, COM2, ...) and the devices behind them.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tvk58 {

class PortMap {
public:
    static constexpr int kMaxPort = 100;

    // The platform's map, or the one the environment variable TVK58_PORTS gives
    // ("1=/tmp/ttyV0,3=/dev/ttyUSB2"), which then replaces it whole.
    static PortMap FromEnvironment();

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

    // A word for the user on what is behind a port ("模拟模块"); empty for an ordinary device.
    void SetNote(int port, std::string note);
    std::string Note(int port) const;

private:
    std::map<int, std::string> m_entries;
    std::map<int, std::string> m_notes;
};

} // namespace tvk58
