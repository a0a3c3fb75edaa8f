// The memory tvk58-cli report takes against the number of records: an SQLite store of 100,000 and
// 400,000 records, reported as a table, as the JSON document and as a CSV file; the peak resident
// memory of each report, from the kernel's count for the finished child. Run by hand, never by
// CTest: `build/bench/bench_report [RECORDS...]`.
#include "production_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace tvk58::cli;

namespace {

// records rows in a new store at path, in one transaction.
bool fill(const QString& path, int records) {
    QString error;
    if (!ProductionStore::Open(path, ProductionStore::Missing::Create, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
        db.setDatabaseName(path);
        ok = db.open() && QSqlQuery(db).exec("BEGIN");
        QSqlQuery insert(db);
        insert.prepare("INSERT INTO results (time_utc, time, id, station, baud, parity, stop, temperature, "
                       "offset_before, offset_after, result, reason, reason_code, temperature_before, reference, "
                       "samples, sensor, profile, profile_sha256, tool_version, bench, operator, port) VALUES "
                       "(?, ?, ?, '1', '9600', 'NONE', '1.0', '23.50', '0', '0.2', 'PASS', '', '', '23.80', '23.5', "
                       "10, 'PT100', 'golden.json', "
                       "'9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08', '1.1.0', "
                       "'线体2-工位1', 'Zhang', '/dev/ttyUSB0')");
        const QDateTime start = QDateTime::fromString("2026-01-01T00:00:00Z", Qt::ISODate);
        for (int i = 0; ok && i < records; ++i) {
            const QDateTime t = start.addSecs(i * 20);
            insert.addBindValue(StoreTime(t));
            insert.addBindValue(t.toString(Qt::ISODate));
            insert.addBindValue(i % 65536);
            ok = insert.exec();
        }
        ok = ok && QSqlQuery(db).exec("COMMIT");
    }
    QSqlDatabase::removeDatabase("fill");
    return ok;
}

struct Figure {
    long peakKiB = -1;
    double seconds = 0;
    bool ok = false;
};

// The report as a child of its own, its peak resident memory from wait4.
Figure report(const QStringList& args) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(TVK58_CLI, args);
    Figure figure;
    if (!p.waitForStarted()) {
        return figure;
    }
    // Reaped here, before QProcess does, for its resource usage.
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid_t(p.processId()), &status, 0, &usage) > 0) {
        figure.peakKiB = usage.ru_maxrss;
        figure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    figure.seconds = double(t.nsecsElapsed()) / 1e9;
    p.waitForFinished(1000);
    return figure;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i) {
        counts << QString(argv[i]).toInt();
    }
    if (counts.isEmpty()) {
        counts = {100000, 400000};
    }
    QTemporaryDir dir;
    for (const int records : counts) {
        const QString store = dir.filePath(QStringLiteral("store%1.sqlite").arg(records));
        if (!fill(store, records)) {
            std::fprintf(stderr, "cannot fill %s\n", qPrintable(store));
            return 1;
        }
        const struct {
            const char* name;
            QStringList args;
        } forms[] = {
            {"table", {"report", "--db", store}},
            {"--json", {"report", "--db", store, "--json"}},
            {"--csv", {"report", "--db", store, "--csv", dir.filePath("saved.csv")}},
        };
        for (const auto& form : forms) {
            const Figure figure = report(form.args);
            std::printf("%7d records, %-6s: peak %6.1f MB, %6.1f s%s\n", records, form.name, figure.peakKiB / 1024.0,
                        figure.seconds, figure.ok ? "" : "  FAILED");
        }
    }
    return 0;
}
