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

#include <csignal>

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

  private slots:
    void initTestCase() { QVERIFY(m_places.start()); }

    // Two benches start the same simulated modules at the same moment: each ID is claimed by one of
    // them, the other finds it in progress or done.
    void twoBenchesNeverPassOneIdTwice_data() { StorePlaces::backends(); }
    void twoBenchesNeverPassOneIdTwice() {
        QFETCH(QString, backend);
        const QString store = m_places.fresh(backend);
        QVERIFY(!store.isEmpty());
        constexpr int kUnits = 4;
        QProcess benches[2];
        for (int b = 0; b < 2; ++b) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TVK58_PORTS", "");
            benches[b].setProcessEnvironment(env);
            benches[b].start(
                TVK58_CLI,
                {"produce", "--simulate-units", QString::number(kUnits), "--poll", "50", "--log",
                 m_places.file(m_places.database() + QStringLiteral("-bench%1.csv").arg(b)), "--db",
                 store, "--json", "--lang", "en"});
        }
        int passes = 0;
        for (QProcess& bench : benches) {
            QVERIFY(bench.waitForFinished(60000));
            const QJsonObject summary =
                QJsonDocument::fromJson(bench.readAllStandardOutput()).object();
            QCOMPARE(summary["exit"].toInt(), 0);
            passes += summary["pass"].toInt();
        }
        QCOMPARE(passes, kUnits);
        QMap<int, int> passed;
        for (const QJsonValue record : records(store, {"--result", "PASS"})) {
            ++passed[record["id"].toInt()];
        }
        QCOMPARE(passed.size(), kUnits);
        for (auto it = passed.cbegin(); it != passed.cend(); ++it) {
            QVERIFY2(it.value() == 1, qPrintable(QString::number(it.key())));
        }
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
};

QTEST_GUILESS_MAIN(TestStoreCli)
#include "test_store_cli.moc"
