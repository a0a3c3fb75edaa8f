// Real peers for serial tests: a pseudo-terminal pair joined by socat, and a libmodbus slave on
// one end. Each is waited for by its own output, never by sleeping, and stopped by its handle.
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace tvk58::test {

// Reads lines from a process until the count-th one that contains marker; false on time-out or
// exit. The lines read are added to seen when it is given.
inline bool waitForLine(QProcess& p, QProcess::ProcessChannel channel, const QByteArray& marker,
                        int timeoutMs = 10000, int count = 1, QByteArray* seenOut = nullptr) {
    p.setReadChannel(channel);
    QByteArray seen;
    QDeadlineTimer deadline(timeoutMs);
    int found = 0;
    const auto keep = [&] {
        if (seenOut) {
            *seenOut += seen;
        }
    };
    while (!deadline.hasExpired()) {
        while (p.canReadLine()) {
            const QByteArray line = p.readLine();
            seen += line;
            if (line.contains(marker) && ++found == count) {
                keep();
                return true;
            }
        }
        if (p.state() == QProcess::NotRunning) {
            break;
        }
        p.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    keep();
    qWarning("no \"%s\" from %s; it said: %s", marker.constData(), qPrintable(p.program()),
             seen.constData());
    return false;
}

inline void stopProcess(QProcess& p) {
    if (p.state() != QProcess::NotRunning) {
        p.terminate();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(3000);
        }
    }
}

// A peer held still (SIGSTOP) from construction until release() or the end of the scope
// (SIGCONT): what is written to it meanwhile waits in its device, so that what it does comes
// after what the test did first, by order rather than by its timing.
class HeldProcess {
public:
    explicit HeldProcess(QProcess& p) : m_pid(pid_t(p.processId())) {
        m_held = m_pid > 0 && ::kill(m_pid, SIGSTOP) == 0;
        // The signal takes a moment to reach a peer running on another core: held once the
        // kernel lists it as stopped.
        QDeadlineTimer deadline(10000);
        while (m_held && !stopped() && !deadline.hasExpired()) {
            QThread::yieldCurrentThread();
        }
    }
    ~HeldProcess() { release(); }
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;
    // True when the peer had been held and now runs again.
    bool release() {
        const bool was = m_held;
        m_held = false;
        return was && ::kill(m_pid, SIGCONT) == 0;
    }

private:
    bool stopped() const {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            return false;
        }
        // "pid (name) state ...": the state follows the name's closing parenthesis.
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        return close >= 0 && text.mid(close + 2, 1) == "T";
    }

    pid_t m_pid;
    bool m_held = false;
};

// Two linked pseudo-terminals: bytes written to one end come out of the other.
class PtyPair {
public:
    bool start() {
        if (!m_dir.isValid()) {
            return false;
        }
        m_socat.setProgram("socat");
        m_socat.setArguments({"-d", "-d", "pty,raw,echo=0,link=" + a(), "pty,raw,echo=0,link=" + b()});
        m_socat.start();
        return m_socat.waitForStarted() &&
               waitForLine(m_socat, QProcess::StandardError, "starting data transfer loop");
    }
    ~PtyPair() { stopProcess(m_socat); }
    // Both ends go away, as when a USB adapter is pulled; start() brings them back at the same paths.
    void stop() { stopProcess(m_socat); }
    QString a() const { return m_dir.filePath("a"); }
    QString b() const { return m_dir.filePath("b"); }

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
};

// The libmodbus slave of the tests, serving on a device.
class ModbusSlave {
public:
    bool start(const QString& device, int station, int baud) {
        m_p.setProgram(TVK58_TEST_SLAVE);
        m_p.setArguments({device, QString::number(station), QString::number(baud)});
        m_p.setProcessChannelMode(QProcess::SeparateChannels);
        m_p.start();
        return m_p.waitForStarted() && waitForLine(m_p, QProcess::StandardOutput, "ready");
    }
    ~ModbusSlave() { stopProcess(m_p); }

private:
    QProcess m_p;
};

} // namespace tvk58::test
