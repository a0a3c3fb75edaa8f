// tvk58-cli as the scripts run it: a child process with arguments and an environment, its exit
// code and both outputs; and the simulated module it talks to.
#pragma once

#include "sim_peers.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include <csignal>

#include <functional>

namespace tvk58::test {

struct CliRun {
    int exit = -1;
    QString out;
    QString err;
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

// find's allowance for what the module and the adapters take (--latency): how long a try waits
// beyond the line time before it gives up on a setting or a station. The simulated modules answer
// well inside it, with room for a run on a loaded machine where a peer is scheduled late; each
// silent setting or station costs it once.
inline const QStringList kFindAllowance = {"--latency", "100"};

// The requests of a --trace, without their CRC: "01 03 00 00 00 02".
inline QStringList requestsOf(const QString& trace) {
    static const QRegularExpression tx("^\\[ *\\d+\\.\\d{3}\\] tx ((?:[0-9A-F]{2} )+)[0-9A-F]{2} [0-9A-F]{2} request$",
                                       QRegularExpression::MultilineOption);
    QStringList requests;
    for (auto it = tx.globalMatch(trace); it.hasNext();) {
        requests << it.next().captured(1).trimmed();
    }
    return requests;
}

// Runs tvk58-cli to its end. ports replaces the port map (TVK58_PORTS) when given; inChild runs
// in the child between fork and exec (a resource limit, a signal disposition).
inline CliRun runCli(const QStringList& args, const QString& ports = QString(), int timeoutMs = 60000,
                     const std::function<void()>& inChild = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TVK58_PORTS", ports);
    p.setProcessEnvironment(env);
    if (inChild) {
        p.setChildProcessModifier(inChild);
    }
    p.start(TVK58_CLI, args);
    CliRun run;
    if (!p.waitForStarted() || !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        run.err = "tvk58-cli did not finish: " + args.join(' ') + ": " + p.errorString();
        return run;
    }
    run.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    if (run.exit == -1) {
        run.err += "\ntvk58-cli ended by a signal: " + p.errorString();
    }
    return run;
}

// Starts tvk58-cli in the background with an empty port map, its two outputs apart unless merged,
// to be read and signalled while it runs.
inline void startCli(QProcess& p, const QStringList& args,
                     QProcess::ProcessChannelMode channels = QProcess::SeparateChannels) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TVK58_PORTS", "");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(channels);
    p.start(TVK58_CLI, args);
}

// The same on a device, with the connection options first.
inline CliRun runOn(const QString& device, const QStringList& args, const QStringList& line = {}) {
    return runCli(QStringList{"--device", device} + line + args);
}

// tvk58-cli started in the background, to be signalled while it runs.
class Running {
public:
    explicit Running(const QStringList& args) {
        startCli(m_p, args);
        m_p.waitForStarted();
    }
    ~Running() { stopProcess(m_p); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    void signal(int number) { ::kill(pid_t(m_p.processId()), number); }
    bool waitForError(const QByteArray& marker) {
        return waitForLine(m_p, QProcess::StandardError, marker, 30000, 1, &m_err);
    }
    // The count-th line of standard output holding marker has come.
    bool waitForOutput(const QByteArray& marker, int count = 1) {
        return waitForLine(m_p, QProcess::StandardOutput, marker, 30000, count, &m_out);
    }
    CliRun finish() {
        CliRun run;
        if (!m_p.waitForFinished(30000)) {
            return run;
        }
        run.exit = m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
        run.out = QString::fromUtf8(m_out + m_p.readAllStandardOutput());
        run.err = QString::fromUtf8(m_err + m_p.readAllStandardError());
        return run;
    }

private:
    QProcess m_p;
    QByteArray m_out;
    QByteArray m_err;
};

// A profile in the tool's format, version 1, of the fields (a JSON object's text), written to
// path; the path, or empty when it could not be written.
inline QString writeProfile(const QString& path, const QByteArray& fields) {
    const QByteArray text = R"({"format": "tvk58-profile", "version": 1, "fields": )" + fields + "}";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() ? path : QString();
}

// Text in a Chinese script, to tell that an English run said nothing in Chinese.
inline bool hasCjk(const QString& text) {
    static const QRegularExpression cjk("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]");
    return cjk.match(text).hasMatch();
}

} // namespace tvk58::test
