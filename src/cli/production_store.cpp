/*
 * Keeps the rows of production in one results table, in a SQLite file or a PostgreSQL database,
 * and runs the SQL that both share. Open picks the driver, makes the store and lets setUp create
 * or check the tables. Each thread then works through its own connection, which connection() opens
 * on first use. ClaimUnit hands out a module and Record stores its row, while History reads rows
 * back; Record, History and setUp take their columns from RowColumns.
 */
#include "production_store.h"

#include "messages.h"
#include "postgres_store.h"
#include "sqlite_store.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>

namespace tvk58::cli {

namespace {

template <QString LogRow::*Member> RowColumn textColumn(const char* name) {
    // Never a null text: the columns hold an empty one where a field is empty.
    return {name,
            [](const LogRow& r) {
                // Qt binds a null QString as SQL NULL, which a NOT NULL column refuses.
                return QVariant((r.*Member).isNull() ? QString::fromLatin1("") : r.*Member);
            },
            [](LogRow& r, const QVariant& v) { r.*Member = v.toString(); }};
}

// A query that reports its own failure.
struct Sql {
    explicit Sql(QSqlDatabase& db) : query(db) {}
    // A statement without values is run as it is: PostgreSQL prepares no BEGIN and no CREATE.
    bool run(const QString& statement, const QVariantList& values, QString* error) {
        bool ok = values.isEmpty() ? query.exec(statement) : query.prepare(statement);
        for (const QVariant& value : values) {
            // Values fill the question marks in order, so the list must match them one for one.
            query.addBindValue(value);
        }
        ok = ok && (values.isEmpty() || query.exec());
        if (!ok) {
            *error = StoreFailure(query.lastError());
        }
        return ok;
    }
    QSqlQuery query;
};

// Column names such as operator or time can be keywords in SQL; the quotes make them plain
// identifiers.
QString quoted(const char* name) {
    return '"' + QLatin1String(name) + '"';
}

// The moment as the store compares it: UTC, so that rows from benches in other time zones sort.
QString utcText(const QDateTime& time) {
    // The texts have one width, so comparing texts compares times: 14:30 at UTC+2 is stored as
    // 12:30 with a Z.
    return time.toUTC().toString("yyyy-MM-ddTHH:mm:ssZ");
}

std::atomic<int> g_stores{0};

bool isUrl(const QString& where) {
    return where.startsWith("postgresql:") || where.startsWith("postgres:");
}

} // namespace

QString StoreFailure(const QSqlError& error) {
    return Tr(msg::kStoreFailed).arg(error.text().trimmed());
}

bool RunStatements(QSqlDatabase& db, std::initializer_list<const char*> statements,
                   QString* error) {
    for (const char* statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(QLatin1String(statement))) {
            *error = StoreFailure(query.lastError());
            return false;
        }
    }
    return true;
}

// The order here is the order of columns in CREATE, INSERT and SELECT, and each setter must undo
// its getter. setUp uses the list only for a store without tables, so a new entry does not reach
// the tables of an existing one.
const std::vector<RowColumn>& RowColumns() {
    static const std::vector<RowColumn> columns = {
        textColumn<&LogRow::time>("time"),
        {"id", [](const LogRow& r) { return QVariant(int(r.id)); },
         [](LogRow& r, const QVariant& v) { r.id = std::uint16_t(v.toUInt()); }, true},
        textColumn<&LogRow::station>("station"),
        textColumn<&LogRow::baud>("baud"),
        textColumn<&LogRow::parity>("parity"),
        textColumn<&LogRow::stop>("stop"),
        textColumn<&LogRow::temperature>("temperature"),
        textColumn<&LogRow::offsetBefore>("offset_before"),
        textColumn<&LogRow::offsetAfter>("offset_after"),
        {"result",
         [](const LogRow& r) { return QVariant(QString::fromLatin1(r.pass ? "PASS" : "FAIL")); },
         [](LogRow& r, const QVariant& v) { r.pass = v.toString() == QLatin1String("PASS"); }},
        textColumn<&LogRow::reason>("reason"),
        textColumn<&LogRow::reasonCode>("reason_code"),
        textColumn<&LogRow::temperatureBefore>("temperature_before"),
        textColumn<&LogRow::reference>("reference"),
        {"samples", [](const LogRow& r) { return QVariant(r.samples); },
         [](LogRow& r, const QVariant& v) { r.samples = v.toInt(); }, true},
        textColumn<&LogRow::sensor>("sensor"),
        textColumn<&LogRow::profile>("profile"),
        textColumn<&LogRow::profileSha256>("profile_sha256"),
        textColumn<&LogRow::toolVersion>("tool_version"),
        textColumn<&LogRow::bench>("bench"),
        textColumn<&LogRow::operator_>("operator"),
        textColumn<&LogRow::port>("port"),
    };
    return columns;
}

ProductionStore::ProductionStore(QString driver)
    : m_driver(std::move(driver)), m_name(QStringLiteral("tvk58-store-%1").arg(++g_stores)) {}

ProductionStore::~ProductionStore() {
    // Each connection is closed here, from whichever thread; the threads that used them are done.
    for (const QString& name : std::as_const(m_connections)) {
        QSqlDatabase::removeDatabase(name);
    }
}

QString ProductionStore::Shown(const QString& where) {
    if (!isUrl(where)) {
        return where;
    }
    QUrl url(where);
    QUrlQuery query(url);
    // The password can also be a parameter after the question mark, which RemovePassword does not
    // touch.
    query.removeAllQueryItems("password");
    url.setQuery(query);
    return url.toString(QUrl::RemovePassword);
}

std::unique_ptr<ProductionStore> ProductionStore::Open(const QString& where, Missing missing,
                                                       QString* error) {
    // The drivers are plugins of packages of their own, which a system may lack.
    const auto [driver, package] = isUrl(where) ? std::pair("QPSQL", "libqt6sql6-psql")
                                                : std::pair("QSQLITE", "libqt6sql6-sqlite");
    if (!QSqlDatabase::isDriverAvailable(QLatin1String(driver))) {
        *error = Tr(msg::kNoDriver).arg(QLatin1String(driver), QLatin1String(package));
        return nullptr;
    }
    std::unique_ptr<ProductionStore> store;
    if (isUrl(where)) {
        store = PostgresStore::Make(where, error);
    } else {
        store = SqliteStore::Make(where, missing, error);
    }
    // A store whose tables could not be set up is dropped, so the caller gets either a usable
    // store or null.
    if (store && !store->setUp(missing, error)) {
        store.reset();
    }
    return store;
}

// logs/run.csv gives logs/run.sqlite, and a.b.csv gives a.b.sqlite. A bare name stays bare, with
// no directory put in front.
QString ProductionStore::BesideLog(const QString& logPath) {
    const QFileInfo log(logPath);
    const QString base = log.suffix().isEmpty() ? log.fileName() : log.completeBaseName();
    return logPath.contains('/') ? log.dir().filePath(base + ".sqlite") : base + ".sqlite";
}

// Qt ties a connection to the thread that made it, so each thread gets one under its own name,
// such as tvk58-store-1/2. On failure the result is not open, which callers test with isOpen.
QSqlDatabase ProductionStore::connection(QString* error) {
    // A number no other thread of the process ever has, unlike a thread's address.
    static std::atomic<quint64> threads{0};
    thread_local const quint64 thread = ++threads;
    const QString name = m_name + '/' + QString::number(thread);
    if (QSqlDatabase::contains(name)) {
        // false keeps Qt from opening the connection itself; a closed one is opened below, where a
        // failure is reported and prepare runs.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen()) {
            return db;
        }
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_driver, name);
        configure(db);
        const QMutexLocker lock(&m_mutex);
        m_connections << name;
    }
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.open()) {
        *error = StoreFailure(db.lastError());
        return {};
    }
    if (!prepare(db, error)) {
        // Closed again, or the next call would find it open and return it unprepared.
        db.close();
        return {};
    }
    return db;
}

// Looks for the tables and creates them inside one write transaction, so a failure part way leaves
// none behind.
bool ProductionStore::setUp(Missing missing, QString* error) {
    QSqlDatabase db = connection(error);
    if (!db.isOpen()) {
        return false;
    }
    Sql sql(db);
    // Uses a query of its own and leaves error alone, so the message of the first failure
    // survives.
    const auto rollBack = [&db] {
        QSqlQuery(db).exec("ROLLBACK");
        return false;
    };
    if (!sql.run(beginWrite(), {}, error) || !serialiseSetUp(db, error)) {
        return rollBack();
    }
    const bool fresh = !db.tables().contains("schema_version");
    if (fresh && missing == Missing::Refuse) {
        *error = Tr(msg::kNoStoreHere);
        return rollBack();
    }
    if (fresh) {
        QString columns = "seq " + keyColumn() + ", time_utc TEXT NOT NULL";
        for (const RowColumn& c : RowColumns()) {
            columns += ", " + quoted(c.name) + (c.whole ? " INTEGER NOT NULL" : " TEXT NOT NULL");
        }
        const QStringList statements = {
            "CREATE TABLE schema_version (version INTEGER NOT NULL)",
            "INSERT INTO schema_version (version) VALUES (" + QString::number(kSchemaVersion) + ")",
            "CREATE TABLE results (" + columns + ")",
            "CREATE INDEX results_by_id ON results (id)",
            "CREATE INDEX results_by_time ON results (time_utc)",
        };
        for (const QString& statement : statements) {
            if (!sql.run(statement, {}, error)) {
                return rollBack();
            }
        }
    } else {
        if (!sql.run("SELECT max(version) FROM schema_version", {}, error)) {
            return rollBack();
        }
        // An empty table gives NULL, which reads as version 0.
        const int version = sql.query.next() ? sql.query.value(0).toInt() : 0;
        sql.query.finish();
        // Only a higher version is refused; with an equal or lower one the tables stay as they
        // are.
        if (version > kSchemaVersion) {
            *error = Tr(msg::kStoreNewer).arg(version).arg(kSchemaVersion);
            return rollBack();
        }
    }
    // After a failed COMMIT the rollback frees the connection from the transaction, and its false
    // becomes the result.
    return sql.run("COMMIT", {}, error) || rollBack();
}

bool ProductionStore::passed(QSqlDatabase& db, std::uint16_t id, bool* done, QString* error) {
    Sql sql(db);
    if (!sql.run("SELECT count(*) FROM results WHERE id = ? AND result = 'PASS'", {int(id)},
                 error)) {
        return false;
    }
    *done = sql.query.next() && sql.query.value(0).toInt() > 0;
    return true;
}

ProductionStore::Claim ProductionStore::ClaimUnit(std::uint16_t id, bool again) {
    Claim result;
    QSqlDatabase db = connection(&result.error);
    if (!db.isOpen()) {
        return result;
    }
    // The claim comes first and the look for a PASS after it: a bench that finishes the module
    // commits its row before it lets the claim go, so whoever gets the claim next sees that row.
    result.hold = claim(db, id, &result.error);
    if (!result.hold) {
        // No hold and no error means that someone else has the module.
        result.taken = result.error.isEmpty() ? Taken::Elsewhere : Taken::Failed;
        return result;
    }
    bool done = false;
    // again skips the look for a PASS but not the claim, so a repeat still cannot run beside
    // another bench on the same module.
    if (!again && !passed(db, id, &done, &result.error)) {
        result.hold.reset();
        return result;
    }
    if (done) {
        result.hold.reset();
        result.taken = Taken::AlreadyDone;
        return result;
    }
    result.taken = Taken::Mine;
    return result;
}

bool ProductionStore::Record(const LogRow& row, QString* error) {
    QSqlDatabase db = connection(error);
    if (!db.isOpen()) {
        return false;
    }
    QString names = "time_utc";
    QString marks = "?";
    QVariantList values = {utcText(QDateTime::fromString(row.time, Qt::ISODate))};
    // Names, marks and values grow together, so the value at each position belongs to its column.
    for (const RowColumn& c : RowColumns()) {
        names += ", " + quoted(c.name);
        marks += ", ?";
        values << c.get(row);
    }
    Sql sql(db);
    if (sql.run(beginWrite(), {}, error) &&
        sql.run("INSERT INTO results (" + names + ") VALUES (" + marks + ")", values, error) &&
        sql.run("COMMIT", {}, error)) {
        return true;
    }
    // The error already holds the step that failed; the rollback leaves the connection ready for
    // the next call.
    QSqlQuery(db).exec("ROLLBACK");
    return false;
}

bool ProductionStore::History(const StoreQuery& query, QList<LogRow>* rows, QString* error) {
    QSqlDatabase db = connection(error);
    if (!db.isOpen()) {
        return false;
    }
    QStringList names;
    for (const RowColumn& c : RowColumns()) {
        names << quoted(c.name);
    }
    QStringList conditions;
    QVariantList values;
    // Adds a condition and its value as a pair, which keeps the question marks and the bound
    // values in the same order.
    const auto where = [&](const char* condition, const QVariant& value) {
        conditions << QLatin1String(condition);
        values << value;
    };
    if (query.id) {
        where("id = ?", int(*query.id));
    }
    if (query.since.isValid()) {
        where("time_utc >= ?", utcText(query.since));
    }
    // The end is exclusive, so a row at the border of two adjoining periods is counted in one of
    // them only.
    if (query.until.isValid()) {
        where("time_utc < ?", utcText(query.until));
    }
    if (!query.bench.isEmpty()) {
        where("bench = ?", query.bench);
    }
    if (query.pass) {
        where("result = ?", QLatin1String(*query.pass ? "PASS" : "FAIL"));
    }
    Sql sql(db);
    const QString filter = conditions.isEmpty() ? QString() : " WHERE " + conditions.join(" AND ");
    // seq settles the order of rows from the same second.
    if (!sql.run("SELECT " + names.join(", ") + " FROM results" + filter +
                     " ORDER BY time_utc, seq",
                 values, error)) {
        return false;
    }
    // Cleared only after the query succeeded, so a failure leaves the caller's list as it was.
    rows->clear();
    while (sql.query.next()) {
        LogRow row;
        for (int i = 0; i < int(RowColumns().size()); ++i) {
            // The SELECT names its columns in the order of RowColumns, so the index i serves both.
            RowColumns()[std::size_t(i)].set(row, sql.query.value(i));
        }
        rows->append(row);
    }
    return true;
}

} // namespace tvk58::cli
