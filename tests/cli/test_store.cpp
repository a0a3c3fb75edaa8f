// The results store's contract, the same for its two back ends: an SQLite file, and a database of a
// PostgreSQL server of the test's own. Other benches are other store objects on the same address;
// another worker is another thread of the same store.
#include "messages.h"
#include "production_store.h"
#include "store_places.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace tvk58;
using namespace tvk58::cli;
using namespace tvk58::test;

Q_DECLARE_METATYPE(tvk58::cli::StoreQuery)

namespace {

enum class Case {
    Create,
    Record,
    AlreadyPassed,
    ClaimedElsewhere,
    Workers,
    History,
    SchemaVersion,
    NewerRefused
};

LogRow unit(std::uint16_t id, const char* time, const char* bench, bool pass) {
    LogRow row;
    row.id = id;
    row.time = QLatin1String(time);
    row.bench = QLatin1String(bench);
    row.pass = pass;
    row.reasonCode = pass ? QString() : QStringLiteral("no-reply");
    return row;
}

// Four units from benches in three time zones: in UTC, the last one is on 2 December.
const LogRow kSeed[] = {
    unit(15245, "2026-12-01T09:00:00+08:00", "bench-1", false), // 01:00Z
    unit(15245, "2026-12-01T17:30:00+01:00", "bench-2", true),  // 16:30Z
    unit(15518, "2026-12-02T08:00:00Z", "bench-1", true),
    unit(15791, "2026-12-03T01:00:00+08:00", "bench-2", false), // 12-02 17:00Z
};

QDateTime utc(const char* text) {
    return QDateTime::fromString(QLatin1String(text), Qt::ISODate);
}

// Every field as the store gives it back.
QVariantList fieldsOf(const LogRow& row) {
    QVariantList fields;
    for (const RowColumn& c : RowColumns()) {
        fields << c.get(row);
    }
    return fields;
}

// A claim on id taken in a thread of its own, as another worker of the same run takes it.
ProductionStore::Taken claimInAnotherThread(ProductionStore& store, std::uint16_t id) {
    ProductionStore::Taken taken = ProductionStore::Taken::Failed;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { taken = store.ClaimUnit(id, false).taken; }));
    worker->start();
    worker->wait();
    return taken;
}

} // namespace

class TestStore : public QObject {
    Q_OBJECT

    StorePlaces m_places;

    // One statement on the store's database past the store, as another program would run it;
    // the first value of its answer.
    QVariant raw(const QString& backend, const QString& where, const QString& statement) {
        QVariant value;
        {
            QSqlDatabase db = m_places.connect(backend, where, "raw");
            if (db.isOpen()) {
                QSqlQuery query(db);
                if (query.exec(statement) && query.next()) {
                    value = query.value(0);
                }
                if (query.lastError().isValid()) {
                    qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
                }
            }
        }
        QSqlDatabase::removeDatabase("raw");
        return value;
    }

    std::unique_ptr<ProductionStore> open(const QString& where, QString* error = nullptr) {
        QString why;
        auto store = ProductionStore::Open(where, ProductionStore::Missing::Create, &why);
        if (!store && !error) {
            qWarning("%s: %s", qPrintable(where), qPrintable(why));
        }
        if (error) {
            *error = why;
        }
        return store;
    }

  private slots:
    void initTestCase() {
        SetEnglish(true);
        QVERIFY(m_places.start());
    }

    void contract_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<Case>("which");
        QTest::addColumn<StoreQuery>("query");
        QTest::addColumn<QList<int>>("seedRows"); // the rows of kSeed a history query gives

        const auto since = [](const char* from, const char* until = nullptr) {
            StoreQuery q;
            q.since = utc(from);
            q.until = until ? utc(until) : QDateTime();
            return q;
        };
        StoreQuery byId;
        byId.id = 15245;
        StoreQuery byBench;
        byBench.bench = "bench-1";
        StoreQuery failed;
        failed.pass = false;
        StoreQuery passedAtBench2;
        passedAtBench2.pass = true;
        passedAtBench2.bench = "bench-2";
        const struct {
            const char* name;
            Case which;
            StoreQuery query;
            QList<int> rows;
        } cases[] = {
            {"create", Case::Create, {}, {}},
            {"record", Case::Record, {}, {}},
            {"already passed", Case::AlreadyPassed, {}, {}},
            {"claimed elsewhere", Case::ClaimedElsewhere, {}, {}},
            {"workers record at once", Case::Workers, {}, {}},
            {"history by id", Case::History, byId, {0, 1}},
            {"history since", Case::History, since("2026-12-01T12:00:00Z"), {1, 2, 3}},
            {"history of a UTC day",
             Case::History,
             since("2026-12-02T00:00:00Z", "2026-12-03T00:00:00Z"),
             {2, 3}},
            {"history by bench", Case::History, byBench, {0, 2}},
            {"history by result", Case::History, failed, {0, 3}},
            {"history by bench and result", Case::History, passedAtBench2, {1}},
            {"schema version", Case::SchemaVersion, {}, {}},
            {"a newer version refused", Case::NewerRefused, {}, {}},
        };
        for (const char* backend : {"sqlite", "postgresql"}) {
            for (const auto& c : cases) {
                QTest::addRow("%s: %s", backend, c.name)
                    << QString(backend) << c.which << c.query << c.rows;
            }
        }
    }

    void contract() {
        QFETCH(QString, backend);
        QFETCH(Case, which);
        QFETCH(StoreQuery, query);
        QFETCH(QList<int>, seedRows);
        const QString where = m_places.fresh(backend);
        QVERIFY(!where.isEmpty());
        QString error;

        if (which == Case::Create) {
            // A report does not make a store where there is none; production does.
            QVERIFY(!ProductionStore::Open(where, ProductionStore::Missing::Refuse, &error));
            QCOMPARE(error, QString("there is no results store"));
            auto store = open(where);
            QVERIFY(store);
            QList<LogRow> rows = {LogRow()};
            QVERIFY(store->History({}, &rows, &error));
            QVERIFY(rows.isEmpty());
            QVERIFY(ProductionStore::Open(where, ProductionStore::Missing::Refuse, &error));
            return;
        }
        auto store = open(where);
        QVERIFY(store);
        if (which == Case::Record) {
            LogRow row = unit(4242, "2026-12-31T10:15:00+08:00", "bench-7", false);
            int n = 0;
            for (const RowColumn& c : RowColumns()) {
                if (!c.whole && qstrcmp(c.name, "time") != 0 && qstrcmp(c.name, "result") != 0) {
                    c.set(row, QStringLiteral("%1 \"%2\", 校准")
                                   .arg(c.name)
                                   .arg(++n)); // quotes, commas, Chinese
                }
            }
            row.samples = 10;
            QVERIFY2(store->Record(row, &error), qPrintable(error));
            QList<LogRow> rows;
            QVERIFY(store->History({}, &rows, &error));
            QCOMPARE(rows.size(), 1);
            QCOMPARE(fieldsOf(rows[0]), fieldsOf(row));
            return;
        }
        if (which == Case::AlreadyPassed) {
            QVERIFY(store->Record(unit(100, "2026-12-01T08:00:00Z", "bench-1", false), &error));
            QCOMPARE(store->ClaimUnit(100, false).taken, ProductionStore::Taken::Mine);
            QVERIFY(store->Record(unit(100, "2026-12-01T08:05:00Z", "bench-1", true), &error));
            QCOMPARE(store->ClaimUnit(100, false).taken, ProductionStore::Taken::AlreadyDone);
            QCOMPARE(store->ClaimUnit(100, true).taken, ProductionStore::Taken::Mine);
            // Another bench sees it done too.
            auto other = open(where);
            QVERIFY(other);
            QCOMPARE(other->ClaimUnit(100, false).taken, ProductionStore::Taken::AlreadyDone);
            QCOMPARE(other->ClaimUnit(101, false).taken, ProductionStore::Taken::Mine);
            return;
        }
        if (which == Case::ClaimedElsewhere) {
            auto other = open(where);
            QVERIFY(other);
            {
                const ProductionStore::Claim mine = store->ClaimUnit(200, false);
                QCOMPARE(mine.taken, ProductionStore::Taken::Mine);
                QCOMPARE(other->ClaimUnit(200, false).taken, ProductionStore::Taken::Elsewhere);
                QCOMPARE(claimInAnotherThread(*store, 200), ProductionStore::Taken::Elsewhere);
                QCOMPARE(claimInAnotherThread(*store, 201), ProductionStore::Taken::Mine);
                // The bench that has it finishes: the next one to look finds the PASS.
                QVERIFY(store->Record(unit(200, "2026-12-01T08:00:00Z", "bench-1", true), &error));
            }
            QCOMPARE(other->ClaimUnit(200, false).taken, ProductionStore::Taken::AlreadyDone);
            QCOMPARE(other->ClaimUnit(200, true).taken, ProductionStore::Taken::Mine);
            return;
        }
        if (which == Case::Workers) {
            // Each worker of a run with several ports claims and records its own modules, all at
            // the same time.
            constexpr int kWorkers = 4;
            constexpr int kUnits = 5;
            std::atomic<int> recorded{0};
            std::vector<std::unique_ptr<QThread>> workers;
            for (int w = 0; w < kWorkers; ++w) {
                workers.emplace_back(QThread::create([&store, &recorded, w] {
                    for (int u = 0; u < kUnits; ++u) {
                        const auto id = std::uint16_t(1000 + w * kUnits + u);
                        const ProductionStore::Claim claim = store->ClaimUnit(id, false);
                        QString why;
                        if (claim.taken == ProductionStore::Taken::Mine &&
                            store->Record(unit(id, "2026-12-01T08:00:00Z", "bench-1", true),
                                          &why)) {
                            ++recorded;
                        } else {
                            qWarning("worker %d, unit %d: %s", w, u, qPrintable(claim.error + why));
                        }
                    }
                }));
            }
            for (auto& worker : workers) {
                worker->start();
            }
            for (auto& worker : workers) {
                worker->wait();
            }
            QCOMPARE(recorded.load(), kWorkers * kUnits);
            QList<LogRow> rows;
            QVERIFY(store->History({}, &rows, &error));
            QCOMPARE(rows.size(), kWorkers * kUnits);
            return;
        }
        for (const LogRow& row : kSeed) {
            QVERIFY2(store->Record(row, &error), qPrintable(error));
        }
        if (which == Case::History) {
            QList<LogRow> rows;
            QVERIFY2(store->History(query, &rows, &error), qPrintable(error));
            QList<QVariantList> got;
            for (const LogRow& row : rows) {
                got << fieldsOf(row);
            }
            QList<QVariantList> expected;
            for (const int i : seedRows) {
                expected << fieldsOf(kSeed[i]);
            }
            QCOMPARE(got, expected);
            return;
        }
        store.reset();
        QCOMPARE(raw(backend, where, "SELECT version FROM schema_version").toInt(),
                 ProductionStore::kSchemaVersion);
        if (which == Case::SchemaVersion) {
            store = open(where);
            QVERIFY(store);
            QList<LogRow> rows;
            QVERIFY(store->History({}, &rows, &error));
            QCOMPARE(rows.size(), qsizetype(std::size(kSeed)));
            return;
        }
        raw(backend, where, "UPDATE schema_version SET version = version + 1");
        QVERIFY(!open(where, &error));
        QVERIFY2(error.contains(QStringLiteral("made by a later version of this program (schema "
                                               "version %1, this one knows %2)")
                                    .arg(ProductionStore::kSchemaVersion + 1)
                                    .arg(ProductionStore::kSchemaVersion)),
                 qPrintable(error));
        QCOMPARE(raw(backend, where, "SELECT count(*) FROM results").toInt(),
                 int(std::size(kSeed)));
    }

    // The password stays with libpq: a URL that carries one is refused, and the refusal does not
    // repeat it.
    void aPasswordInTheAddressIsRefused_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("in the user part") << "postgresql://line:s3cret@db.plant/production";
        QTest::newRow("as a parameter")
            << "postgresql:///production?host=/run/postgresql&password=s3cret";
        QTest::newRow("as PASSWORD") << "postgresql:///production?host=/run/postgresql&PASSWORD=s3cret";
        QTest::newRow("as Password") << "postgresql:///production?Password=s3cret&host=/run/postgresql";
        QTest::newRow("percent-encoded") << "postgresql:///production?pass%77ord=s3cret";
    }
    void aPasswordInTheAddressIsRefused() {
        QFETCH(QString, url);
        QString error;
        QVERIFY(!ProductionStore::Open(url, ProductionStore::Missing::Create, &error));
        QVERIFY2(error.contains("PGPASSWORD or ~/.pgpass"), qPrintable(error));
        QVERIFY2(!error.contains("s3cret"), qPrintable(error));
        QVERIFY2(!ProductionStore::Shown(url).contains("s3cret"), qPrintable(ProductionStore::Shown(url)));
    }

    // The server restarts while a bench holds a claim: the session and its lock are gone. The
    // bench's record finds that out before it is written: the claim is taken again when no one
    // else has taken or recorded the module meanwhile, and otherwise nothing is written, so that
    // the module is never recorded as PASS by two benches.
    void aClaimLostWithTheServerIsFoundBeforeTheRecord_data() {
        QTest::addColumn<bool>("otherBenchPasses");
        QTest::newRow("no one else meanwhile") << false;
        QTest::newRow("another bench passed it meanwhile") << true;
    }
    void aClaimLostWithTheServerIsFoundBeforeTheRecord() {
        QFETCH(bool, otherBenchPasses);
        const QString where = m_places.fresh("postgresql");
        QVERIFY(!where.isEmpty());
        const auto store = open(where);
        QVERIFY(store);
        QString error;
        ProductionStore::Claim mine = store->ClaimUnit(300, false);
        QCOMPARE(mine.taken, ProductionStore::Taken::Mine);
        QVERIFY(m_places.pg().restart());
        if (otherBenchPasses) {
            const auto other = open(where);
            QVERIFY(other);
            const ProductionStore::Claim theirs = other->ClaimUnit(300, false);
            QCOMPARE(theirs.taken, ProductionStore::Taken::Mine);
            QVERIFY2(other->Record(unit(300, "2026-12-31T08:00:00Z", "bench-2", true), &error), qPrintable(error));
        }
        QStringList said;
        const ProductionStore::Recorded recorded =
            store->Record(unit(300, "2026-12-31T08:01:00Z", "bench-1", true), mine.hold.get(), &error,
                          [&said](const QString& text) { said << text; });
        QCOMPARE(recorded, otherBenchPasses ? ProductionStore::Recorded::ClaimLost : ProductionStore::Recorded::Yes);
        QCOMPARE(raw("postgresql", where, "SELECT count(*) FROM results WHERE result = 'PASS'").toInt(), 1);
        QVERIFY2(said.join('\n').contains("connecting again"), qPrintable(said.join('\n')));
    }

    // Another program holds the store's write lock for longer than a record waits: the record
    // is given up within its bound, said while it waits, and nothing is half written.
    void aBusyStoreIsWaitedForWithinABound_data() { StorePlaces::backends(); }
    void aBusyStoreIsWaitedForWithinABound() {
        QFETCH(QString, backend);
        const QString where = m_places.fresh(backend);
        QVERIFY(!where.isEmpty());
        const auto store = open(where);
        QVERIFY(store);
        QSqlDatabase db = m_places.connect(backend, where, "holder");
        QVERIFY(db.isOpen());
        QVERIFY(QSqlQuery(db).exec(backend == "postgresql" ? "BEGIN; LOCK TABLE results IN EXCLUSIVE MODE"
                                                           : "BEGIN IMMEDIATE"));
        if (backend == "postgresql") {
            QVERIFY(QSqlQuery(db).exec("LOCK TABLE results IN EXCLUSIVE MODE"));
        }
        QStringList said;
        QString error;
        QElapsedTimer waited;
        waited.start();
        const ProductionStore::Recorded recorded =
            store->Record(unit(400, "2026-12-31T08:00:00Z", "bench-1", true), nullptr, &error,
                          [&said](const QString& text) { said << text; });
        const qint64 ms = waited.elapsed();
        QSqlQuery(db).exec("ROLLBACK");
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
        QCOMPARE(recorded, ProductionStore::Recorded::Failed);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains("held by another writer"), qPrintable(said[0]));
        QVERIFY2(ms < 30000, qPrintable(QString::number(ms)));
        QCOMPARE(raw(backend, where, "SELECT count(*) FROM results").toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
