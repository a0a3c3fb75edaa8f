/*
 * Attaches the simulator to a serial line and moves raw bytes over it without blocking. One of the
 * two open calls has to come first, and whether it left a descriptor in m_slave decides how the
 * later calls behave. On a pseudo-terminal, Write logs when bytes went out, DropStale compares
 * that log with what is still unread and flushes what is too old, and NextStale tells when to
 * check again.
 */
#include "sim_port.h"

#include "pty_settings.h"
#include "sim_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tvk58::sim {

namespace {

bool setLine(int fd, const LineSettings& line) {
    return tvk58_set_line_settings(fd, unsigned(line.baud), TwoStopBits(line) ? 1 : 0, int(line.parity)) == 0;
}

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

} // namespace

Port::~Port() {
    if (m_slave >= 0) {
        ::close(m_slave);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool Port::OpenPty(const LineSettings& line, std::string& error) {
    char name[256] = {};
    if (::openpty(&m_fd, &m_slave, name, nullptr, nullptr) != 0) {
        error = systemError(Say(txt::kNoPty));
        // With both at -1, isPty() stays false and the destructor closes nothing.
        m_fd = m_slave = -1;
        return false;
    }
    m_path = name;
    // A client that opens the terminal without setting it up (cat, a terminal program) then talks
    // to a raw line at the module's speed. PARENB does not survive on a pseudo-terminal.
    setLine(m_slave, line);
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    return true;
}

bool Port::OpenDevice(const std::string& path, const LineSettings& line, std::string& error) {
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        error = systemError(Say(txt::kCannotOpen, {path}));
        return false;
    }
    if (!::isatty(m_fd) || !setLine(m_fd, line)) {
        error = systemError(Say(txt::kCannotSet, {path, Describe(line)}));
        return false;
    }
    m_path = path;
    ::tcflush(m_fd, TCIOFLUSH);
    return true;
}

bool Port::Configure(const LineSettings& line) {
    if (isPty()) {
        return true;
    }
    ::tcdrain(m_fd); // the reply that confirmed the change goes out at the old settings
    return setLine(m_fd, line);
}

std::optional<ObservedLine> Port::Observed() const {
    tvk58_pty_settings seen{};
    if (!isPty() || tvk58_read_pty_settings(m_fd, &seen) != 0) {
        return std::nullopt;
    }
    return ObservedLine{seen.speed, seen.two_stop_bits != 0, seen.parity_odd != 0};
}

bool Port::Read(Bytes& into) {
    std::uint8_t buffer[512];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        // A read that returns data never ends the loop, so input longer than the buffer is
        // appended piece by piece until nothing is waiting.
        if (n > 0) {
            into.insert(into.end(), buffer, buffer + n);
        } else if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            return true; // a raw terminal without VMIN reads 0 when nothing is waiting
        } else if (errno != EINTR) {
            return false; // EIO: the device was unplugged, or the far end of a pty went away
        }
    }
}

std::size_t Port::Write(const Bytes& bytes, std::uint64_t nowUs) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += std::size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A full line (EAGAIN) ends up here too: the rest is not kept for later, and the
            // caller sees a count below bytes.size().
            break;
        }
    }
    if (isPty() && done > 0) {
        // The log holds running totals, not sizes: writes of 8 and then 5 bytes are logged as 8
        // and 13.
        m_written += done;
        m_writes.emplace_back(nowUs, m_written);
    }
    return done;
}

void Port::DropStale(std::uint64_t nowUs) {
    int unread = 0;
    if (m_writes.empty() || ::ioctl(m_slave, FIONREAD, &unread) != 0) {
        return;
    }
    // With 13 bytes written as 8 and 5, and 5 unread, consumed is 8: the first entry goes and the
    // second stays. With 7 unread it is 6, and both stay. The minimum keeps the unsigned
    // subtraction from wrapping.
    const std::uint64_t consumed = m_written - std::min<std::uint64_t>(m_written, std::uint64_t(unread));
    while (!m_writes.empty() && m_writes.front().second <= consumed) {
        m_writes.pop_front();
    }
    // The front entry is now the oldest write not fully read. Its age decides for the whole queue,
    // so newer unread bytes are flushed with it.
    if (!m_writes.empty() && nowUs - m_writes.front().first >= kStaleUs) {
        ::tcflush(m_slave, TCIFLUSH);
        m_writes.clear();
    }
}

// Only DropStale prunes the log, so this time may belong to bytes that have been read since.
std::optional<std::uint64_t> Port::NextStale() const {
    if (m_writes.empty()) {
        return std::nullopt;
    }
    return m_writes.front().first + kStaleUs;
}

} // namespace tvk58::sim
