// Where the simulated module is attached: a pseudo-terminal it creates, or an existing serial
// device. Non-blocking; a write the line cannot take at once is dropped, as a line would.
#pragma once

#include "codec.h"
#include "sim_module.h"

#include <deque>
#include <optional>
#include <string>

namespace tvk58::sim {

class Port {
public:
    Port() = default;
    ~Port();
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // A new pseudo-terminal, raw and preset to line. The device path is its slave side.
    bool OpenPty(const LineSettings& line, std::string& error);
    // An existing serial device, set raw to line.
    bool OpenDevice(const std::string& path, const LineSettings& line, std::string& error);

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }
    bool isPty() const { return m_slave >= 0; }

    // A device is set to the line; a pseudo-terminal keeps what its other side sets.
    bool Configure(const LineSettings& line);
    // What the other side of the pseudo-terminal has set; nothing for a device.
    std::optional<ObservedLine> Observed() const;

    // Appends what has arrived; false when reading fails (the device has gone away).
    bool Read(Bytes& into);
    // Writes the bytes at nowUs; how many the line took.
    std::size_t Write(const Bytes& bytes, std::uint64_t nowUs);

    // A line keeps nothing for a listener who is not there, but a pseudo-terminal keeps what the
    // module sent until someone reads it. Bytes nobody has read for kStaleUs are dropped, so a
    // master that opens the port later does not get old automatic frames.
    static constexpr std::uint64_t kStaleUs = 1000000;
    void DropStale(std::uint64_t nowUs);
    // When DropStale has something to look at next, if ever.
    std::optional<std::uint64_t> NextStale() const;

private:
    int m_fd = -1;    // what the module reads and writes: the master side, or the device
    int m_slave = -1; // held open so the master never sees the far end hang up between clients
    std::string m_path;
    std::uint64_t m_written = 0;                                  // bytes written to the pty so far
    std::deque<std::pair<std::uint64_t, std::uint64_t>> m_writes; // (time, m_written after it), unread
};

} // namespace tvk58::sim
