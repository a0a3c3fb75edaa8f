// tvk58-cli as the scripts run it: a child process with arguments and an environment, its exit
// code and both outputs; and the simulated module it talks to.
#pragma once

#include "sim_peers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <functional>

namespace tvk58::test {

struct CliRun {
    int exit = -1;
    QString out;
    QString err;
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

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

// The same on a device, with the connection options first.
inline CliRun runOn(const QString& device, const QStringList& args, const QStringList& line = {}) {
    return runCli(QStringList{"--device", device} + line + args);
}

// Text in a Chinese script, to tell that an English run said nothing in Chinese.
inline bool hasCjk(const QString& text) {
    static const QRegularExpression cjk("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]");
    return cjk.match(text).hasMatch();
}

} // namespace tvk58::test
