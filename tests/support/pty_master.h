// A pseudo-terminal whose master side the test holds: the slave path stands in for a serial
// device, and the master sees what the program writes and can answer.
#pragma once

#include "pty_settings.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace tvk58::test {

// The line settings the program at the slave side set on its terminal, read on the master side.
// The reader is the simulated module's own (tools/sim, tvk58_ptyinfo), which needs it to refuse a
// wrong speed; the tests reach that one reader through here rather than keeping a second.
inline std::optional<tvk58_pty_settings> FarEndSettings(int masterFd) {
    tvk58_pty_settings seen{};
    if (tvk58_read_pty_settings(masterFd, &seen) != 0) {
        return std::nullopt;
    }
    return seen;
}

class PtyMaster {
public:
    PtyMaster() {
        m_fd = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_fd >= 0 && (::grantpt(m_fd) != 0 || ::unlockpt(m_fd) != 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0) {
            m_path = QString::fromLocal8Bit(::ptsname(m_fd));
        }
    }
    ~PtyMaster() { close(); }
    PtyMaster(const PtyMaster&) = delete;
    PtyMaster& operator=(const PtyMaster&) = delete;

    bool ok() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    QString path() const { return m_path; }
    void close() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    bool write(const QByteArray& bytes) { return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size(); }
    // Reads what has arrived, waiting at most ms for the first byte.
    QByteArray read(int ms = 2000) {
        QByteArray got;
        pollfd pfd{m_fd, POLLIN, 0};
        while (::poll(&pfd, 1, got.isEmpty() ? ms : 20) > 0 && (pfd.revents & POLLIN)) {
            char buf[256];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            got.append(buf, n);
        }
        return got;
    }

private:
    int m_fd = -1;
    QString m_path;
};

// The same pseudo-terminal by a second name, a symlink in a temporary directory: one device that
// two programs may reach by two paths.
class LinkedPty : public PtyMaster {
public:
    LinkedPty() : m_link(m_dir.filePath("tty-module")) {
        m_linked = PtyMaster::ok() && m_dir.isValid() && QFile::link(path(), m_link);
    }
    bool ok() const { return m_linked; }
    QString link() const { return m_link; }

private:
    QTemporaryDir m_dir;
    QString m_link;
    bool m_linked = false;
};

} // namespace tvk58::test
