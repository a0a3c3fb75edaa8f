// A PostgreSQL server of the test's own: a cluster made by initdb in a temporary folder, listening
// on a Unix socket in that folder only (never on the network), stopped and removed with this
// object. Its superuser needs no password, any other role its own. PostgreSQL refuses to run as
// root, so under root it runs as nobody. The server is told to stop when the test program ends
// however it ends (a crash, a time-out's kill), so none is ever left behind.
#pragma once

#include "pty_pair.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

namespace tvk58::test {

class PgServer {
  public:
    bool start() {
        if (!m_dir.isValid()) {
            return false;
        }
        if (::geteuid() == 0 &&
            ::chown(QFile::encodeName(m_dir.path()).constData(), kNobody, kNobody) != 0) {
            qWarning("cannot give %s to nobody", qPrintable(m_dir.path()));
            return false;
        }
        QProcess initdb;
        initdb.setProcessChannelMode(QProcess::MergedChannels);
        initdb.start("setpriv",
                     asServer(TVK58_PG_BIN "/initdb", {"-D", data(), "-U", kUser, "--auth=trust",
                                                       "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"}));
        if (!initdb.waitForFinished(60000) || initdb.exitCode() != 0) {
            qWarning("initdb failed: %s", initdb.readAll().constData());
            return false;
        }
        // The superuser comes in without a password; every other role needs its own, so that a
        // test can give a role a password and see where a client takes it from.
        QFile hba(data() + "/pg_hba.conf");
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            hba.write(QByteArray("local all ") + kUser + " trust\nlocal all all scram-sha-256\n") < 0) {
            qWarning("cannot write %s", qPrintable(hba.fileName()));
            return false;
        }
        hba.close();
        return run();
    }
    ~PgServer() { stop(); }

    // A fast shutdown (every client cut off, its session and locks gone) and the server started
    // again on the same cluster, as a plant's server restarts under its benches.
    bool restart() {
        stop();
        return run();
    }

    QString socketDir() const { return m_dir.path(); }
    // The cluster's superuser, which every local connection may be without a password.
    QString user() const { return kUser; }
    // The URL tvk58-cli takes for a database of this server.
    QString url(const QString& database) const {
        return "postgresql:///" + database + "?host=" + socketDir() + "&user=" + kUser;
    }
    // Runs one statement with psql on the server's first database; false with its words on failure.
    bool sql(const QString& statement, const QString& database = "postgres") const {
        QProcess psql;
        psql.setProcessChannelMode(QProcess::MergedChannels);
        psql.start(TVK58_PG_BIN "/psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", socketDir(),
                                          "-U", kUser, "-d", database, "-c", statement});
        if (!psql.waitForFinished(30000) || psql.exitCode() != 0) {
            qWarning("psql %s: %s", qPrintable(statement), psql.readAll().constData());
            return false;
        }
        return true;
    }
    // One value that a query gives, as psql prints it.
    QString value(const QString& query, const QString& database) const {
        QProcess psql;
        psql.start(TVK58_PG_BIN "/psql",
                   {"-X", "-A", "-t", "-h", socketDir(), "-U", kUser, "-d", database, "-c", query});
        psql.waitForFinished(30000);
        return QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
    }

  private:
    bool run() {
        // fsync off: a test's cluster is thrown away, and a commit's sync is the slow part.
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start("setpriv",
                       asServer(TVK58_PG_BIN "/postgres",
                                {"-D", data(), "-k", socketDir(), "-c", "listen_addresses=", "-c",
                                 "fsync=off", "-c", "max_connections=50"}));
        return m_server.waitForStarted() &&
               waitForLine(m_server, QProcess::StandardOutput,
                           "database system is ready to accept connections", 30000);
    }
    void stop() {
        if (m_server.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_server.processId()), SIGINT); // a fast shutdown: clients are cut off
            if (!m_server.waitForFinished(10000)) {
                m_server.kill();
                m_server.waitForFinished(3000);
            }
        }
    }

    static constexpr uid_t kNobody = 65534;
    static constexpr const char* kUser = "tvk58";

    QString data() const { return m_dir.filePath("data"); }
    // setpriv's arguments that run program with args as the server's user; the server is sent a
    // fast shutdown when the test program ends.
    static QStringList asServer(const QString& program, const QStringList& args) {
        QStringList wrapped = {"--pdeathsig", "INT"};
        if (::geteuid() == 0) {
            wrapped += {"--reuid", QString::number(kNobody), "--regid", QString::number(kNobody),
                        "--clear-groups"};
        }
        return wrapped + QStringList{program} + args;
    }

    QTemporaryDir m_dir;
    QProcess m_server;
};

} // namespace tvk58::test
