// The simulator as a child process, and the two masters we did not write that talk to it:
// mbpoll (a process) and libmodbus (a few calls).
#pragma once

#include "pty_pair.h"

#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <modbus.h>
#include <poll.h>
#include <unistd.h>

namespace tvk58::test {

// A peer program that creates a device and prints its path as its first line (tvk58-sim, the echo
// relay); started with args, stopped by its own handle.
class PathPeer {
public:
    explicit PathPeer(QString program) { m_p.setProgram(std::move(program)); }
    bool start(const QStringList& args) {
        m_p.setArguments(args);
        m_p.setProcessChannelMode(QProcess::SeparateChannels);
        m_p.start();
        if (!m_p.waitForStarted()) {
            return false;
        }
        m_p.setReadChannel(QProcess::StandardOutput);
        QDeadlineTimer deadline(10000);
        while (!m_p.canReadLine() && m_p.state() == QProcess::Running && !deadline.hasExpired()) {
            m_p.waitForReadyRead(int(deadline.remainingTime()));
        }
        m_path = QString::fromLocal8Bit(m_p.readLine()).trimmed();
        if (m_path.isEmpty()) {
            qWarning("%s printed no path; it said: %s", qPrintable(m_p.program()),
                     m_p.readAllStandardError().constData());
        }
        return !m_path.isEmpty();
    }
    ~PathPeer() { stopProcess(m_p); }
    PathPeer(const PathPeer&) = delete;
    PathPeer& operator=(const PathPeer&) = delete;
    QString path() const { return m_path; }
    QProcess& process() { return m_p; }

private:
    QProcess m_p;
    QString m_path;
};

// tvk58-sim started with args; its device path is the first line it prints.
class SimProcess : public PathPeer {
public:
    SimProcess() : PathPeer(TVK58_SIM) {}
};

// Bytes a master's device receives, until count have come or nothing comes for 2 s.
inline std::vector<std::uint8_t> receive(int fd, std::size_t count) {
    std::vector<std::uint8_t> got;
    pollfd pfd{fd, POLLIN, 0};
    while (got.size() < count && ::poll(&pfd, 1, 2000) > 0) {
        std::uint8_t buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

// A libmodbus RTU master on a device. Results are a register value, or -errno (ETIMEDOUT for no
// reply, EMBXILADD and friends for an exception reply).
class Master {
public:
    Master(const QString& device, int baud, char parity = 'N', int stopBits = 1, int timeoutMs = 200)
        : m_ctx(modbus_new_rtu(device.toLocal8Bit().constData(), baud, parity, 8, stopBits)) {
        if (m_ctx && modbus_connect(m_ctx) == 0) {
            modbus_set_response_timeout(m_ctx, 0, std::uint32_t(timeoutMs) * 1000);
            m_connected = true;
        }
    }
    ~Master() {
        if (m_ctx) {
            if (m_connected) {
                modbus_close(m_ctx);
            }
            modbus_free(m_ctx);
        }
    }
    Master(const Master&) = delete;
    Master& operator=(const Master&) = delete;

    bool ok() const { return m_connected; }
    int fd() const { return modbus_get_socket(m_ctx); }

    int read(int station, int reg) {
        std::uint16_t value = 0;
        modbus_set_slave(m_ctx, station);
        return modbus_read_registers(m_ctx, reg, 1, &value) == 1 ? value : -errno;
    }
    int write(int station, int reg, int value) {
        modbus_set_slave(m_ctx, station);
        return modbus_write_register(m_ctx, reg, std::uint16_t(value)) == 1 ? 0 : -errno;
    }
    int readInput(int station, int reg) { // function 0x04, which the module does not have
        std::uint16_t value = 0;
        modbus_set_slave(m_ctx, station);
        return modbus_read_input_registers(m_ctx, reg, 1, &value) == 1 ? value : -errno;
    }

private:
    modbus_t* m_ctx;
    bool m_connected = false;
};

// One mbpoll run in RTU mode with 0-based register numbers (-0): for a read, the value mbpoll
// printed (-1 when it printed none); for a write (value given), 0 when it reports it written.
inline int mbpoll(const QString& device, int station, int baud, int stopBits, int reg,
                  std::optional<int> value = std::nullopt) {
    QStringList args{"-m", "rtu", "-a", QString::number(station), "-b", QString::number(baud), "-P", "none",
                     "-s", QString::number(stopBits), "-t", "4", "-r", QString::number(reg), "-0", "-o", "0.3"};
    if (value) {
        args << device << QString::number(*value);
    } else {
        args << "-c" << "1" << "-1" << device;
    }
    QProcess p;
    p.start("mbpoll", args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (value) {
        return p.exitCode() == 0 && out.contains("Written 1 references") ? 0 : -1;
    }
    const auto match = QRegularExpression(QStringLiteral("\\[%1\\]:\\s+(\\d+)").arg(reg)).match(out);
    return p.exitCode() == 0 && match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace tvk58::test
