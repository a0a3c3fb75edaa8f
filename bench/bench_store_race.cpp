// Benches racing for the same modules on one results store: 2, 4 and 8 runs of tvk58-cli produce at
// once, 4 ports each, every port's simulated modules with the same IDs, on an SQLite file (named
// as it is, and by some benches through a symbolic link) and on a database of a PostgreSQL server
// of the program's own. Counts the modules passed more than once and the rows in the logs against
// the records in the store. Run by hand, never by CTest: `build/bench/bench_store_race [ROUNDS]`.
#include "production_run.h"
#include "store_places.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QMap>

#include <cstdio>
#include <memory>

using namespace tvk58::test;

namespace {

struct Count {
    int runs = 0;
    int failedRuns = 0;
    int passedTwice = 0; // IDs with more than one PASS record
    int logged = 0;      // rows in every bench's log
    int stored = 0;      // records in the store
};

void race(StorePlaces& places, const QString& backend, bool linked, int benches, Count& count) {
    const QString store = places.fresh(backend);
    const QString link = places.file(places.database() + "-link.sqlite");
    if (linked) {
        QFile::link(store, link);
    }
    std::vector<std::unique_ptr<QProcess>> runs;
    QStringList logs;
    for (int b = 0; b < benches; ++b) {
        logs << places.file(places.database() + QStringLiteral("-bench%1.csv").arg(b));
        auto run = std::make_unique<QProcess>();
        startCli(*run, {"produce", "--simulate-units", "2", "--simulate-same-ids", "--port", "1", "--port", "2",
                        "--port", "3", "--port", "4", "--poll", "50", "--log", logs.last(), "--db",
                        linked && b % 2 == 1 ? link : store, "--bench", QStringLiteral("bench-%1").arg(b)});
        runs.push_back(std::move(run));
    }
    for (auto& run : runs) {
        ++count.runs;
        if (!run->waitForFinished(300000) || run->exitCode() != 0) {
            ++count.failedRuns;
            std::fprintf(stderr, "%s\n", run->readAllStandardError().constData());
        }
    }
    for (const QString& log : logs) {
        count.logged += int(logRows(log).size());
    }
    const CliRun report = runCli({"report", "--db", store, "--json"});
    QMap<int, int> passes;
    for (const QJsonValue record : report.json()["records"].toArray()) {
        ++count.stored;
        passes[record["id"].toInt()] += record["result"].toString() == "PASS";
    }
    for (const int n : passes) {
        count.passedTwice += n > 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QString(argv[1]).toInt() : 2;
    StorePlaces places;
    if (!places.start()) {
        std::fprintf(stderr, "no PostgreSQL server\n");
        return 1;
    }
    const struct {
        const char* name;
        QString backend;
        bool linked;
    } stores[] = {{"SQLite", "sqlite", false}, {"SQLite, half through a link", "sqlite", true},
                  {"PostgreSQL", "postgresql", false}};
    for (const auto& kind : stores) {
        for (const int benches : {2, 4, 8}) {
            Count count;
            for (int r = 0; r < rounds; ++r) {
                race(places, kind.backend, kind.linked, benches, count);
            }
            std::printf("%-28s %d benches x 4 ports, %d rounds: %3d runs (%d failed), %d IDs passed twice, "
                        "%4d rows logged, %4d records stored\n",
                        kind.name, benches, rounds, count.runs, count.failedRuns, count.passedTwice, count.logged,
                        count.stored);
        }
    }
    return 0;
}
