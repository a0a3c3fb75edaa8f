// tvk58-cli produce and report on the results store: two benches on one store, a run killed in the
// middle of a unit, and the records read back as a report, on the SQLite file beside the log and
// on a database of a PostgreSQL server of the test's own.
#include "production_run.h"
#include "production_store.h"
#include "store_places.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace tvk58;
using namespace tvk58::test;

namespace {

// The CSV log's columns, which the store's records begin with.
const QStringList kLogColumns = {"time",         "id",          "station",       "baud",
                                 "parity",       "stop",        "temperature",   "offset-before",
                                 "offset-after", "result",      "reason",        "reason-code",
                                 "temperature-before", "reference", "samples",   "sensor",
                                 "profile",      "profile-sha256", "tool-version", "bench",
                                 "operator",     "port"};

QString text(const QJsonValue& value) {
    return value.isDouble() ? QString::number(value.toInt()) : value.toString();
}

// A record's value against the log's text of it: the readings and settings are numbers in the
// document ("1.0" in the log is 1, "23.50" is 23.5), and null where the log's cell is empty.
bool sameAsLogged(const QJsonValue& value, const QString& logged) {
    if (value.isDouble()) {
        return logged.toDouble() == value.toDouble();
    }
    return value.isNull() ? logged.isEmpty() : value.toString() == logged;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One connection to a store past the program, as another program holds it.
class Holder {
  public:
    Holder(const QString& backend, const QString& where, const StorePlaces& places) {
        m_open = places.connect(backend, where, kName).isOpen();
        m_postgres = backend == "postgresql";
    }
    ~Holder() {
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            QSqlQuery(db).exec("ROLLBACK");
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
    }
    bool exec(const QString& statement) {
        QSqlQuery query(QSqlDatabase::database(kName, false));
        if (!m_open || !query.exec(statement)) {
            qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
            return false;
        }
        return true;
    }
    // Takes the store's write lock and keeps it until release or the end.
    bool hold() {
        return m_postgres ? exec("BEGIN") && exec("LOCK TABLE results IN EXCLUSIVE MODE") : exec("BEGIN IMMEDIATE");
    }
    void release() { exec("ROLLBACK"); }

  private:
    static constexpr const char* kName = "holder";
    bool m_open = false;
    bool m_postgres = false;
};

// The records given, written to the store at where as produce would.
bool seed(const QString& where, const QList<cli::LogRow>& rows) {
    QString error;
    const auto store = cli::ProductionStore::Open(where, cli::ProductionStore::Missing::Create, &error);
    for (const cli::LogRow& row : rows) {
        if (!store || !store->Record(row, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
    }
    return true;
}

cli::LogRow recordAt(const char* time, std::uint16_t id, const QString& operator_ = {}) {
    cli::LogRow row;
    row.time = QLatin1String(time);
    row.id = id;
    row.pass = true;
    row.operator_ = operator_;
    return row;
}

} // namespace

class TestStoreCli : public QObject {
    Q_OBJECT

    StorePlaces m_places;

    QJsonArray records(const QString& store, const QStringList& filter = {}) {
        const CliRun run = runCli(QStringList{"report", "--db", store, "--json"} + filter);
        if (run.exit != 0) {
            qWarning("report: %s", qPrintable(run.err + run.out));
        }
        return run.json()["records"].toArray();
    }

    // Two benches on the same simulated modules at the same moment, on the store by the names
    // given, logging to logs0.csv and logs1.csv: each ID is passed by one of them, once.
    void twoBenchesPassEachIdOnce(const std::array<QString, 2>& stores, const QString& logs) {
        constexpr int kUnits = 4;
        QProcess benches[2];
        for (int b = 0; b < 2; ++b) {
            startCli(benches[b], {"produce", "--simulate-units", QString::number(kUnits), "--poll", "50", "--log",
                                  logs + QStringLiteral("%1.csv").arg(b), "--db", stores[std::size_t(b)], "--json",
                                  "--lang", "en"});
        }
        int passes = 0;
        for (QProcess& bench : benches) {
            QVERIFY(bench.waitForFinished(60000));
            const QJsonObject summary = QJsonDocument::fromJson(bench.readAllStandardOutput()).object();
            QCOMPARE(summary["exit"].toInt(), 0);
            passes += summary["pass"].toInt();
        }
        QCOMPARE(passes, kUnits);
        QMap<int, int> passed;
        for (const QJsonValue record : records(stores[0], {"--result", "PASS"})) {
            ++passed[record["id"].toInt()];
        }
        QCOMPARE(passed.size(), kUnits);
        for (auto it = passed.cbegin(); it != passed.cend(); ++it) {
            QVERIFY2(it.value() == 1, qPrintable(QString::number(it.key())));
        }
    }

    // The run was refused on its store, for cause, before it looked for a module, and left no log.
    static void refusedFirst(const CliRun& run, const QString& store, const QString& cause, const QString& log) {
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains("cannot open the results store: " + store + ": ") && run.err.contains(cause),
                 qPrintable(run.err));
        QVERIFY2(!run.err.contains("simulated module"), qPrintable(run.err));
        QVERIFY(!QFile::exists(log));
    }

  private slots:
    void initTestCase() { QVERIFY(m_places.start()); }

    // Two benches start the same simulated modules at the same moment: each ID is claimed by one of
    // them, the other finds it in progress or done.
    void twoBenchesNeverPassOneIdTwice_data() { StorePlaces::backends(); }
    void twoBenchesNeverPassOneIdTwice() {
        QFETCH(QString, backend);
        const QString store = m_places.fresh(backend);
        QVERIFY(!store.isEmpty());
        twoBenchesPassEachIdOnce({store, store}, m_places.file(m_places.database() + "-bench"));
    }

    // A kill in the middle of a unit: neither the log nor the store holds any part of it, and the
    // module is not left claimed; the next run does it.
    void aRunKilledMidUnitLeavesOnlyCompleteRows_data() { StorePlaces::backends(); }
    void aRunKilledMidUnitLeavesOnlyCompleteRows() {
        QFETCH(QString, backend);
        const QString store = m_places.fresh(backend);
        QVERIFY(!store.isEmpty());
        const QString log = m_places.file(m_places.database() + "-killed.csv");
        SimProcess sim;
        QVERIFY(sim.start(
            {"--temperature", "23.8", "--steady"})); // the default latency: a unit takes a while
        const QStringList produce = {
            "produce", "--device", sim.path(), "--log", log,
            "--db",    store,      "--poll",   "50",    "--reference-temperature",
            "23.5",    "--lang",   "en"};
        {
            QProcess killed;
            killed.start(TVK58_CLI, produce);
            QVERIFY(waitForLine(killed, QProcess::StandardError, "calibration:", 20000));
            killed.kill();
            QVERIFY(killed.waitForFinished(5000));
        }
        QCOMPARE(logRows(log).size(), 0);
        QCOMPARE(records(store).size(), 0);
        if (backend == "postgresql") {
            // The server drops the dead run's session, and its claim with it, as it notices the
            // end.
            QVERIFY(QTest::qWaitFor([&] {
                return m_places.pg().value(
                           "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory'",
                           m_places.database()) == "0";
            }));
        }
        QProcess again;
        again.start(TVK58_CLI, produce);
        QVERIFY(waitForLine(again, QProcess::StandardOutput, "PASS  id", 20000));
        ::kill(pid_t(again.processId()), SIGINT);
        QVERIFY(again.waitForFinished(10000));
        QCOMPARE(again.exitCode(), 0);
        QCOMPARE(logRows(log).size(), 1);
        QCOMPARE(records(store, {"--result", "PASS"}).size(), 1);
    }

    // The password of a role that needs one reaches the server from the environment or from
    // ~/.pgpass, read by libpq, and from nowhere else: without them the run cannot start.
    void thePasswordComesFromTheEnvironmentOrPgpass_data() {
        QTest::addColumn<bool>("inEnvironment");
        QTest::addColumn<bool>("inPgpass");
        QTest::addColumn<int>("exit");
        QTest::newRow("PGPASSWORD") << true << false << 0;
        QTest::newRow("~/.pgpass") << false << true << 0;
        QTest::newRow("neither") << false << false << 1;
    }
    void thePasswordComesFromTheEnvironmentOrPgpass() {
        QFETCH(bool, inEnvironment);
        QFETCH(bool, inPgpass);
        QFETCH(int, exit);
        QVERIFY(m_places.pg().sql("DO $$ BEGIN CREATE ROLE bench LOGIN PASSWORD 's3cret'; "
                                  "EXCEPTION WHEN duplicate_object THEN NULL; END $$"));
        QVERIFY(!m_places.fresh("postgresql").isEmpty());
        const QString database = m_places.database();
        QVERIFY(m_places.pg().sql("ALTER DATABASE " + database + " OWNER TO bench"));
        const QString url =
            "postgresql:///" + database + "?host=" + m_places.pg().socketDir() + "&user=bench";
        // Only what the case gives: none from the environment the tests run in.
        qunsetenv("PGPASSWORD");
        qunsetenv("PGPASSFILE");
        QFile pgpass(QDir::home().filePath(".pgpass"));
        if (inPgpass) {
            QVERIFY(pgpass.open(QIODevice::WriteOnly | QIODevice::Truncate));
            pgpass.write("*:*:*:bench:s3cret\n");
            pgpass.close();
            // libpq ignores a file that others may read.
            QVERIFY(pgpass.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }
        const auto cleanUp = qScopeGuard([&] {
            qunsetenv("PGPASSWORD");
            pgpass.remove();
        });
        if (inEnvironment) {
            qputenv("PGPASSWORD", "s3cret");
        }
        const QString log = m_places.file(database + ".csv");
        const CliRun run = runCli({"produce", "--simulate-units", "1", "--log", log, "--db", url,
                                   "--poll", "50", "--lang", "en"});
        QCOMPARE(run.exit, exit);
        if (exit != 0) {
            QVERIFY2(run.err.contains("cannot open the results store: " + url +
                                      ": the results store failed:") &&
                         run.err.contains("password"),
                     qPrintable(run.err));
        }
        QVERIFY2(!run.out.contains("s3cret") && !run.err.contains("s3cret"),
                 qPrintable(run.out + run.err));
    }

    // The store refuses the second unit's record (a trigger of its own): the run stops before the
    // third, and the log and the store hold the same: the store is written first, so the refused
    // row is in neither.
    void aRecordTheStoreRefusesStopsTheRun() {
        const QString log = m_places.file("refused.csv");
        const QString store = m_places.file("refused.sqlite");
        {
            QString error;
            QVERIFY2(
                cli::ProductionStore::Open(store, cli::ProductionStore::Missing::Create, &error),
                qPrintable(error));
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "trigger");
            db.setDatabaseName(store);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(
                "CREATE TRIGGER refuse BEFORE INSERT ON results WHEN NEW.id = 15518 "
                "BEGIN SELECT RAISE(ABORT, 'no more room for this one'); END"));
        }
        QSqlDatabase::removeDatabase("trigger");
        const CliRun run = runCli({"produce", "--simulate-units", "3", "--log", log, "--db", store,
                                   "--poll", "50", "--lang", "en"});
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains("module id 15518 (PASS) is not logged: " + store +
                                  ": the results store failed: no more room for this one"),
                 qPrintable(run.err));
        QVERIFY2(!run.err.contains("simulated module 3/3"), qPrintable(run.err));
        const QList<QStringList> logged = logRows(log);
        QCOMPARE(logged.size(), 1);
        const QJsonArray stored = records(store);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(text(stored[0]["id"]), logged[0][1]);
    }

    // What production wrote comes back from report as the log has it, in each of its forms, and
    // chosen by its filters.
    void theReportGivesBackWhatProductionRecorded() {
        const QString log = m_places.file("line.csv");
        const CliRun produced =
            runCli({"produce", "--simulate-units", "3", "--log", log, "--poll", "50",
                    "--reference-temperature", "23.5", "--samples", "2", "--json"});
        QCOMPARE(produced.exit, 0);
        QVERIFY(QFile::exists(m_places.file("line.sqlite"))); // the store's default place
        const QList<QStringList> logged = logRows(log);
        QCOMPARE(logged.size(), 3);

        const CliRun json = runCli({"report", "--log", log, "--json"});
        QCOMPARE(json.exit, 0);
        const QJsonArray all = json.json()["records"].toArray();
        QCOMPARE(all.size(), logged.size());
        for (qsizetype i = 0; i < all.size(); ++i) {
            for (qsizetype c = 0; c < kLogColumns.size(); ++c) {
                const QJsonValue value = all[i][kLogColumns[c]];
                QVERIFY2(sameAsLogged(value, logged[i][c]), qPrintable(kLogColumns[c] + ": " + logged[i][c]));
            }
        }

        const QString saved = m_places.file("report.csv");
        QCOMPARE(runCli({"report", "--log", log, "--csv", saved}).exit, 0);
        // The report's CSV: the log's columns first, then the store's own.
        const QList<QStringList> savedRows = logRows(saved, int(all[0].toObject().size()));
        QCOMPARE(savedRows.size(), logged.size());
        for (qsizetype i = 0; i < savedRows.size(); ++i) {
            QCOMPARE(savedRows[i].mid(0, kLogColumns.size()), logged[i]);
            QCOMPARE(savedRows[i].size(), all[i].toObject().size());
        }

        const CliRun table = runCli({"report", "--log", log, "--lang", "en"});
        QCOMPARE(table.exit, 0);
        const QStringList lines = table.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1 + logged.size());
        QVERIFY2(lines[0].startsWith("time ") && lines[0].contains(" offset-after "),
                 qPrintable(lines[0]));
        for (qsizetype i = 0; i < logged.size(); ++i) {
            QVERIFY2(lines[i + 1].contains(' ' + logged[i][1] + ' ') &&
                         lines[i + 1].contains(" PASS "),
                     qPrintable(lines[i + 1]));
        }
        QCOMPARE(table.err, QString("3 records\n"));

        const QString store = m_places.file("line.sqlite");
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(records(store, {"--id", logged[1][1]}).size(), 1);
        QCOMPARE(records(store, {"--result", "FAIL"}).size(), 0);
        QCOMPARE(records(store, {"--since", today, "--until", today}).size(), 3);
        QCOMPARE(records(store, {"--since", QDate::currentDate().addDays(1).toString(Qt::ISODate)})
                     .size(),
                 0);
    }

    void aReportRefuses_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::newRow("no store named")
            << QStringList{} << "name the results store with --db or --log";
        QTest::newRow("a store that is not there")
            << QStringList{"--db", "nowhere.sqlite"}
            << "cannot open the results store: nowhere.sqlite: there is no results store";
        QTest::newRow("a result that is neither") << QStringList{"--db", "x", "--result", "MAYBE"}
                                                  << "--result must be PASS or FAIL: MAYBE";
        QTest::newRow("a date that is none")
            << QStringList{"--db", "x", "--since", "31/12/2026"} << "--since must be a date";
        QTest::newRow("an id too large") << QStringList{"--db", "x", "--id", "65536"}
                                         << "--id must be a whole number from 0 to 65535: 65536";
    }
    void aReportRefuses() {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        QDir::setCurrent(m_places.file(QString()));
        const CliRun run = runCli(QStringList{"report", "--lang", "en"} + args);
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        QVERIFY(!QFile::exists(m_places.file("nowhere.sqlite")));
    }

    // A password given on the command line would be visible to every user of the PC: the run
    // refuses it before it touches anything, and does not repeat it.
    void aPasswordOnTheCommandLineIsRefused() {
        const QString log = m_places.file("secret.csv");
        const CliRun run = runCli({"produce", "--simulate-units", "1", "--log", log, "--db",
                                   "postgresql://line:s3cret@db.plant/production", "--lang", "en"});
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains("the address holds a password, refused") &&
                     !run.err.contains("s3cret"),
                 qPrintable(run.err));
        QVERIFY(!QFile::exists(log));
    }

    // One SQLite file under two names is one store: a bench on a symbolic link to it and a bench
    // on the file itself never pass one module twice. A second hard link, which SQLite would take
    // for another database with a journal of its own, is refused and the store left as it is.
    void oneStoreUnderTwoNames_data() {
        QTest::addColumn<bool>("hard");
        QTest::addColumn<bool>("made"); // the store is there before the benches start
        QTest::newRow("a symbolic link") << false << true;
        QTest::newRow("a symbolic link before its store") << false << false;
        QTest::newRow("a hard link") << true << true;
    }
    void oneStoreUnderTwoNames() {
        QFETCH(bool, hard);
        QFETCH(bool, made);
        const QString base = m_places.file(QString(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(QDir().mkpath(base + "/srv") && QDir().mkpath(base + "/home"));
        const QString real = base + "/srv/line.sqlite";
        const QString other = base + "/home/line.sqlite";
        QVERIFY(!made || seed(real, {}));
        if (hard) {
            QCOMPARE(::link(QFile::encodeName(real).constData(), QFile::encodeName(other).constData()), 0);
            const QByteArray before = bytesOf(real);
            const CliRun run = runCli({"produce", "--simulate-units", "1", "--log", base + "/home/line.csv", "--db",
                                       other, "--poll", "50", "--lang", "en"});
            QCOMPARE(run.exit, 1);
            QVERIFY2(run.err.contains("cannot open the results store: " + other + ": the file has 2 hard links"),
                     qPrintable(run.err));
            QVERIFY(!run.err.contains("simulated module"));
            QCOMPARE(bytesOf(real), before);
            QVERIFY(!QFile::exists(base + "/home/line.csv"));
            return;
        }
        QVERIFY(QFile::link(real, other));
        twoBenchesPassEachIdOnce({real, other}, base + "/bench");
    }

    // A day is from its first moment on the local clock to the next day's first, also where the
    // clocks skip midnight; a moment the clocks skip is refused as such, one they show twice is
    // the first and said so, and a fraction of a second counts.
    void aReportDayFollowsTheLocalClock_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("count"); // -1: refused
        QTest::addColumn<QString>("says");
        QTest::newRow("Santiago, the day midnight is skipped")
            << "America/Santiago" << QStringList{"--since", "2026-09-06", "--until", "2026-09-06"} << 2 << "";
        QTest::newRow("Santiago, since that day")
            << "America/Santiago" << QStringList{"--since", "2026-09-06"} << 4 << "";
        QTest::newRow("Havana, the day midnight is skipped")
            << "America/Havana" << QStringList{"--since", "2026-03-08", "--until", "2026-03-08"} << 2 << "";
        QTest::newRow("a moment the clocks skip")
            << "America/Santiago" << QStringList{"--since", "2026-09-06T00:30:00"} << -1
            << "--since: 2026-09-06T00:30:00 does not exist here (the clocks skip it)";
        QTest::newRow("a moment the clocks show twice")
            << "America/Santiago" << QStringList{"--until", "2026-04-04T23:30:00"} << 5
            << "--until: 2026-04-04T23:30:00 happens twice here (the clocks go back); the first is taken: "
               "2026-04-04T23:30:00-03:00";
        QTest::newRow("a fraction of a second")
            << "UTC" << QStringList{"--since", "2026-09-06T04:00:00.500Z"} << 3 << "";
    }
    void aReportDayFollowsTheLocalClock() {
        QFETCH(QString, zone);
        QFETCH(QStringList, args);
        QFETCH(int, count);
        QFETCH(QString, says);
        const QString store = m_places.fresh("sqlite");
        QVERIFY(seed(store, {recordAt("2026-04-05T02:00:00Z", 1),   // Santiago 23:00 -03, before the overlap's first 23:30
                             recordAt("2026-09-06T03:59:59Z", 2),   // Santiago 09-05 23:59:59
                             recordAt("2026-09-06T04:00:00Z", 3),   // Santiago 09-06 01:00, its first moment
                             recordAt("2026-09-07T02:59:59Z", 4),   // Santiago 09-06 23:59:59
                             recordAt("2026-09-07T03:00:00Z", 5),   // Santiago 09-07 00:00
                             recordAt("2026-09-08T03:00:00Z", 6),
                             recordAt("2026-03-08T04:59:59Z", 7),   // Havana 03-07 23:59:59
                             recordAt("2026-03-08T05:00:00Z", 8),   // Havana 03-08 01:00
                             recordAt("2026-03-09T03:59:59Z", 9),   // Havana 03-08 23:59:59
                             recordAt("2026-03-09T04:00:00Z", 10)}));
        const QByteArray previous = qgetenv("TZ");
        qputenv("TZ", zone.toUtf8());
        const auto restore = qScopeGuard([&] {
            if (previous.isNull()) {
                qunsetenv("TZ");
            } else {
                qputenv("TZ", previous);
            }
        });
        const CliRun run = runCli(QStringList{"report", "--db", store, "--json", "--lang", "en"} + args);
        if (count < 0) {
            QCOMPARE(run.exit, 1);
            QVERIFY2(run.json()["messages"].toArray().last()["text"].toString() == says, qPrintable(run.out));
            return;
        }
        QVERIFY2(run.exit == 0, qPrintable(run.out + run.err));
        QVERIFY2(run.json()["records"].toArray().size() == count, qPrintable(run.out));
        QVERIFY2(says.isEmpty() || run.err.contains(says), qPrintable(run.err));
    }

    // A line break in a field of the log is part of the field, not a row: a reason that holds
    // what looks like a PASS row makes no module done.
    void aLineBreakInAFieldMakesNoRow() {
        const QString log = m_places.file("forged.csv");
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A log of the eleven columns, whose PASS rows count as done.
        file.write("\xEF\xBB\xBF\"time\",\"id\",\"station\",\"baud\",\"parity\",\"stop\",\"temperature\","
                   "\"offset-before\",\"offset-after\",\"result\",\"reason\"\r\n"
                   "\"2026-12-31T08:00:00Z\",\"15245\",\"1\",\"9600\",\"NONE\",\"1.0\",\"\",\"0\",\"0\",\"FAIL\","
                   "\"no reply\n\"\"2026-12-31T08:00:01Z\"\",\"\"15518\"\",\"\"1\"\",\"\"9600\"\",\"\"NONE\"\",\"\"1.0\"\","
                   "\"\"\"\",\"\"0\"\",\"\"0\"\",\"\"PASS\"\",\"\"\"\"\"\r\n");
        file.close();
        const CliRun run = runCli({"produce", "--simulate-units", "2", "--log", log, "--db", m_places.fresh("sqlite"),
                                   "--poll", "50", "--lang", "en"});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains("PASS  id 15518"), qPrintable(run.out + run.err));
        QVERIFY2(!run.err.contains("already done"), qPrintable(run.err));
    }

    // Free text with a control character would break the log's rows or a terminal: refused before
    // anything is opened.
    void controlCharactersInFreeTextAreRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::newRow("operator with a line break")
            << QStringList{"--operator", "Zhang\n\"2026-12-31T08:00:01Z\",\"15518\",\"PASS\""}
            << "--operator holds a control character (a line break, a tab, ...), refused: Zhang\\n\"2026";
        QTest::newRow("bench with a tab") << QStringList{"--bench", "line\t2"} << "--bench holds a control character";
        QTest::newRow("bench with an escape") << QStringList{"--bench", "line\x1b[2J"} << "line\\x1b[2J";
    }
    void controlCharactersInFreeTextAreRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        const QString log = m_places.file("control.csv");
        const CliRun run = runCli(QStringList{"produce", "--simulate-units", "1", "--log", log, "--poll", "50",
                                              "--lang", "en"} + args);
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        QVERIFY(!QFile::exists(log));
        QVERIFY(!QFile::exists(m_places.file("control.sqlite")));
    }

    // A profile whose file name holds a line break is refused the same way.
    void aProfileNamedWithALineBreakIsRefused() {
        const QString profile = writeProfile(m_places.file("golden\n,\"15518\",\"PASS\".json"), R"({"sensor": "PT100"})");
        QVERIFY(!profile.isEmpty());
        const CliRun run = runCli({"produce", "--simulate-units", "1", "--log", m_places.file("named.csv"), "--profile",
                                   profile, "--poll", "50", "--lang", "en"});
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains("--profile holds a control character"), qPrintable(run.err));
    }

    // Several ports, and the store stops taking records in the middle of the run: held by
    // another program past the wait (SQLite), or restarted (PostgreSQL, connected again). Every
    // port's unlogged module is said, the document still counts the run, and no line of the
    // database drivers' own reaches the user.
    void aStoreFailingUnderSeveralPorts_data() { StorePlaces::backends(); }
    void aStoreFailingUnderSeveralPorts() {
        QFETCH(QString, backend);
        const QString store = m_places.fresh(backend);
        QVERIFY(!store.isEmpty());
        QVERIFY(seed(store, {}));
        const QString log = m_places.file(m_places.database() + "-ports.csv");
        QProcess run;
        startCli(run, {"produce", "--simulate-units", "3", "--port", "COM1", "--port", "COM2", "--log", log, "--db",
                       store, "--poll", "50", "--json", "--lang", "en"});
        QByteArray err;
        QVERIFY(waitForLine(run, QProcess::StandardError, "simulated module 2/3", 30000, 2, &err));
        std::optional<Holder> holder;
        if (backend == "sqlite") {
            holder.emplace(backend, store, m_places);
            QVERIFY(holder->hold());
        } else {
            QVERIFY(m_places.pg().restart());
        }
        QVERIFY(run.waitForFinished(90000));
        err += run.readAllStandardError();
        holder.reset();
        const QJsonObject document = QJsonDocument::fromJson(run.readAllStandardOutput()).object();
        const QString said = QString::fromUtf8(err);
        // Every line is the program's own, each message on one line of its port.
        for (const QString& line : said.split('\n', Qt::SkipEmptyParts)) {
            QVERIFY2(line.startsWith("[COM") || line.startsWith("module id"), qPrintable(said));
        }
        QVERIFY2(!said.contains("QSql"), qPrintable(said));
        QVERIFY(document.contains("units") && document.contains("pass") && document.contains("fail"));
        const QList<QStringList> logged = logRows(log);
        QCOMPARE(records(store).size(), logged.size());
        if (backend == "postgresql") {
            QVERIFY2(document["exit"].toInt() == 0, qPrintable(said));
            QVERIFY2(said.contains("the results store cannot be reached"), qPrintable(said));
            QCOMPARE(logged.size(), 6);
            QCOMPARE(document["pass"].toInt(), 6);
            return;
        }
        QCOMPARE(document["exit"].toInt(), 1);
        for (const QString port : {"COM1", "COM2"}) {
            QVERIFY2(QRegularExpression("\\[" + port + "\\] [^\n]*module id \\d+ \\(PASS\\) is not logged: ")
                         .match(said)
                         .hasMatch(),
                     qPrintable(said));
        }
        QCOMPARE(document["pass"].toInt(), logged.size());
    }

    // The record waits on a store another program holds: said at once; a kill meanwhile leaves the
    // unit in neither the log nor the store, and the next run does it; a first signal is
    // acknowledged while the wait goes on, and a second ends the run with what it did.
    void aWaitOnTheStore_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("kill");
        for (const char* backend : {"sqlite", "postgresql"}) {
            QTest::addRow("%s, killed", backend) << QString(backend) << true;
            QTest::addRow("%s, two signals", backend) << QString(backend) << false;
        }
    }
    void aWaitOnTheStore() {
        QFETCH(QString, backend);
        QFETCH(bool, kill);
        const QString store = m_places.fresh(backend);
        QVERIFY(!store.isEmpty());
        QVERIFY(seed(store, {}));
        const QString log = m_places.file(m_places.database() + "-wait.csv");
        const QStringList produce = {"produce", "--simulate-units", "1", "--log", log, "--db", store,
                                     "--reference-temperature", "23.5", "--poll", "50", "--lang", "en"};
        {
            Holder holder(backend, store, m_places);
            QProcess run;
            startCli(run, produce);
            QByteArray err;
            QVERIFY(waitForLine(run, QProcess::StandardError, "module id", 30000, 1, &err));
            QVERIFY(holder.hold());
            QVERIFY(waitForLine(run, QProcess::StandardError, "held by another writer", 30000, 1, &err));
            if (kill) {
                run.kill();
                QVERIFY(run.waitForFinished(5000));
            } else {
                ::kill(pid_t(run.processId()), SIGTERM);
                QVERIFY(waitForLine(run, QProcess::StandardError, "interrupt: ending after the current module", 3000,
                                    1, &err));
                QCOMPARE(run.state(), QProcess::Running); // still waiting on the store
                ::kill(pid_t(run.processId()), SIGTERM);
                QVERIFY(run.waitForFinished(5000));
                QCOMPARE(run.exitCode(), 128 + SIGTERM);
                err += run.readAllStandardError();
                QVERIFY2(err.contains("0 modules: 0 PASS, 0 FAIL"), err.constData());
            }
        }
        QCOMPARE(logRows(log).size(), 0);
        QCOMPARE(records(store).size(), 0);
        const CliRun again = runCli(produce);
        QVERIFY2(again.exit == 0, qPrintable(again.err));
        QCOMPARE(logRows(log).size(), 1);
        QCOMPARE(records(store, {"--result", "PASS"}).size(), 1);
    }

    // A store of a later version, or a file of another program, is looked at and not touched.
    void aStoreOfAnotherKindIsLeftAsItIs_data() {
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QString>("says");
        QTest::newRow("a later version")
            << QStringList{"CREATE TABLE schema_version (version INTEGER NOT NULL)",
                           "INSERT INTO schema_version VALUES (2)", "CREATE TABLE results (seq INTEGER)"}
            << "made by a later version of this program (schema version 2, this one knows 1); left as it is";
        QTest::newRow("another program's") << QStringList{"CREATE TABLE parts (name TEXT)"}
                                           << "holds tables of another program: not a results store; left as it is";
    }
    void aStoreOfAnotherKindIsLeftAsItIs() {
        QFETCH(QStringList, tables);
        QFETCH(QString, says);
        const QString store = m_places.fresh("sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
            db.setDatabaseName(store);
            QVERIFY(db.open());
            for (const QString& statement : tables) {
                QVERIFY(QSqlQuery(db).exec(statement));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("other");
        const QByteArray before = bytesOf(store);
        const QString log = m_places.file(m_places.database() + "-other.csv");
        for (const QString command : {"produce", "report"}) {
            const CliRun run = runCli(command == "produce"
                                          ? QStringList{"produce", "--simulate-units", "1", "--log", log, "--db", store,
                                                        "--poll", "50", "--lang", "en"}
                                          : QStringList{"report", "--db", store, "--lang", "en"});
            QCOMPARE(run.exit, 1);
            QVERIFY2(run.err.contains("cannot open the results store: " + store + ": " + says), qPrintable(run.err));
            QCOMPARE(bytesOf(store), before);
            QVERIFY(!QFile::exists(store + "-wal"));
        }
        QVERIFY(!QFile::exists(log));
    }

    // A log that is refused leaves no store behind it, and a store named as the log is refused
    // before either is touched.
    void aRefusedLogLeavesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("a link") << "link" << "a symbolic link";
        QTest::newRow("a pipe") << "fifo" << "not a regular file";
        QTest::newRow("--db the log") << "same" << "--db and --log name the same file";
    }
    void aRefusedLogLeavesNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        const QString log = m_places.file(kind + ".csv");
        const QString besides = m_places.file(kind + ".sqlite");
        QStringList db;
        if (kind == "link") {
            QVERIFY(QFile::link(m_places.file("elsewhere.csv"), log));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
        } else {
            QVERIFY(runCli({"produce", "--simulate-units", "1", "--log", log, "--poll", "50"}).exit == 0);
            QVERIFY(QFile::remove(besides));
            db = QStringList{"--db", log};
        }
        const QByteArray before = kind == "same" ? bytesOf(log) : QByteArray();
        const CliRun run = runCli(QStringList{"produce", "--simulate-units", "1", "--log", log, "--poll", "50",
                                              "--lang", "en"} + db);
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        QVERIFY(!QFile::exists(besides));
        if (kind == "same") {
            QCOMPARE(bytesOf(log), before);
        }
    }

    // Text a spreadsheet would take for a formula goes into the log behind an apostrophe, which
    // the spreadsheet does not show; the store keeps it exactly.
    void formulaTextIsNoFormulaInTheLog_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("=") << "=HYPERLINK(\"http://example.com\",\"open\")";
        QTest::newRow("+") << "+1";
        QTest::newRow("-") << "-1";
        QTest::newRow("@") << "@SUM(A1:A9)";
        QTest::newRow("an apostrophe before =") << "'=1";
    }
    void formulaTextIsNoFormulaInTheLog() {
        QFETCH(QString, text);
        const QString store = m_places.fresh("sqlite");
        const QString log = m_places.file(m_places.database() + "-formula.csv");
        const CliRun run = runCli({"produce", "--simulate-units", "1", "--log", log, "--db", store, "--operator", text,
                                   "--bench", text, "--poll", "50", "--lang", "en"});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        const QList<QStringList> logged = logRows(log);
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged[0][kOperator], "'" + text);
        QCOMPARE(logged[0][kBench], "'" + text);
        QCOMPARE(logged[0][kOffsetBefore], QString("0")); // numbers stay numbers
        const QJsonArray stored = records(store);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0]["operator"].toString(), text);
        QCOMPARE(stored[0]["bench"].toString(), text);
    }

    // A record's text never reaches the terminal raw: its control characters are shown escaped,
    // each record on one line of the table.
    void theReportShowsControlCharactersEscaped() {
        const QString store = m_places.fresh("sqlite");
        QVERIFY(seed(store, {recordAt("2026-12-31T08:00:00Z", 7, "a\x1b[2Jb\nc\td")}));
        const CliRun run = runCli({"report", "--db", store, "--lang", "en"});
        QCOMPARE(run.exit, 0);
        QVERIFY2(!run.out.contains('\x1b') && !run.out.contains('\t'), qPrintable(run.out));
        QCOMPARE(run.out.count('\n'), 2);
        QVERIFY2(run.out.contains("a\\x1b[2Jb\\nc\\td"), qPrintable(run.out));
    }

    // A store that can be read but not written is refused before the first module is looked for.
    void aStoreThatCannotTakeRecordsIsRefusedFirst() {
        const QString store = m_places.fresh("postgresql");
        QVERIFY(!store.isEmpty());
        QVERIFY(seed(store, {}));
        const QString database = m_places.database();
        QVERIFY(m_places.pg().sql("DO $$ BEGIN CREATE ROLE reader LOGIN PASSWORD 'r3ad'; "
                                  "EXCEPTION WHEN duplicate_object THEN NULL; END $$"));
        QVERIFY(m_places.pg().sql("GRANT SELECT ON results, schema_version TO reader", database));
        qputenv("PGPASSWORD", "r3ad");
        const auto cleanUp = qScopeGuard([] { qunsetenv("PGPASSWORD"); });
        const QString url = "postgresql:///" + database + "?host=" + m_places.pg().socketDir() + "&user=reader";
        const QString log = m_places.file(database + "-reader.csv");
        const CliRun run = runCli({"produce", "--simulate-units", "1", "--log", log, "--db", url, "--poll", "50",
                                   "--lang", "en"});
        refusedFirst(run, url, "cannot take records: the results store failed: ERROR: permission denied for table results", log);
    }

    // The log and the store disagree (a run killed between the store's commit and the log's
    // row; a log written by a version that wrote the log first and lost the store's record):
    // the next run says which rows differ and mends them, so that the two agree again.
    void theNextRunMendsWhatTheLogAndTheStoreDisagreeOn() {
        const QString store = m_places.fresh("sqlite");
        const QString log = m_places.file(m_places.database() + "-mend.csv");
        const QStringList produce = {"produce", "--simulate-units", "2", "--log", log, "--db", store,
                                     "--bench", "line-2", "--poll", "50", "--lang", "en"};
        QCOMPARE(runCli(produce).exit, 0);
        const QList<QStringList> logged = logRows(log);
        QCOMPARE(logged.size(), 2);
        {
            // The first row's record gone from the store; a record of the bench's port that the
            // log never got.
            QSqlDatabase db = m_places.connect("sqlite", store, "mend");
            QVERIFY(QSqlQuery(db).exec("DELETE FROM results WHERE id = " + logged[0][kId]));
            db.close();
        }
        QSqlDatabase::removeDatabase("mend");
        cli::LogRow lost = recordAt("2099-01-01T00:00:00Z", 17000);
        lost.bench = "line-2";
        lost.port = logged[1][kPort];
        QVERIFY(seed(store, {lost}));
        const CliRun run = runCli(produce);
        QCOMPARE(run.exit, 0);
        QVERIFY2(run.err.contains("1 rows of the log were not in the results store; added to it: id " + logged[0][kId]),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains("1 records of this bench in the results store were not in the log; added to it: "
                                  "id 17000"),
                 qPrintable(run.err));
        const QList<QStringList> now = logRows(log);
        QCOMPARE(now.size(), 3);
        QCOMPARE(now[2][kId], QString("17000"));
        QCOMPARE(records(store).size(), 3);
        // Mended once: the run after says nothing of it.
        QVERIFY(!runCli(produce).err.contains("were not in"));
    }

    // The same for an SQLite file the run may read but not write (run as another user where the
    // test is root, whom no file mode stops).
    void aReadOnlyStoreFileIsRefusedFirst() {
        const QString folder = m_places.file("readonly");
        QVERIFY(QDir().mkpath(folder));
        const QString store = folder + "/line.sqlite";
        const QString log = folder + "/line.csv";
        QVERIFY(seed(store, {}));
        QCOMPARE(::chmod(QFile::encodeName(store).constData(), 0444), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        QCOMPARE(::chmod(QFile::encodeName(m_places.file(QString())).constData(), 0711), 0);
        const auto back = qScopeGuard([&] { ::chmod(QFile::encodeName(m_places.file(QString())).constData(), 0700); });
        const bool root = ::geteuid() == 0;
        const CliRun run = runCli({"produce", "--simulate-units", "1", "--log", log, "--db", store, "--poll", "50",
                                   "--lang", "en"},
                                  QString(), 60000, [root] {
                                      if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                                          ::_exit(99);
                                      }
                                  });
        refusedFirst(run, store, "readonly database", log);
    }

    // The summary counts the modules skipped as done before.
    void skippedModulesAreCounted() {
        const QString log = m_places.file("skipped.csv");
        QCOMPARE(runCli({"produce", "--simulate-units", "1", "--log", log, "--poll", "50"}).exit, 0);
        const CliRun run = runCli({"produce", "--simulate-units", "1", "--log", log, "--poll", "50", "--json",
                                   "--lang", "en"});
        QCOMPARE(run.exit, 0);
        QCOMPARE(run.json()["skipped"].toInt(), 1);
        QVERIFY2(run.err.contains("1 modules skipped"), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestStoreCli)
#include "test_store_cli.moc"
