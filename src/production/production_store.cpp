#include "production_store.h"

#include "messages.h"
#include "postgres_store.h"
#include "sqlite_store.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <mutex>

namespace tvk58::cli {

namespace {

template <QString LogRow::*Member> RowColumn textColumn(const char* name) {
    // Never a null text: the columns hold an empty one where a field is empty.
    return {name,
            [](const LogRow& r) {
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

QString quoted(const char* name) {
    return '"' + QLatin1String(name) + '"';
}

std::atomic<int> g_stores{0};

// How long a record waits for a store another writer holds, and for a store that cannot be
// reached (a server restarting, a network gone) to come back.
constexpr int kBusyBoundMs = 10000;
constexpr int kReachBoundMs = 30000;
constexpr int kRetryMs = 50;
constexpr int kReconnectRetryMs = 500;

// The last failure of the database said in this thread, for the caller that tries again.
thread_local QSqlError t_lastFailure;

// The drivers' own complaints ("QSqlQuery::prepare: database not open") are no words for the
// user: each failure reaches them as a result, said in their language. Every other message goes
// where it went.
QtMessageHandler g_previousHandler = nullptr;
void quietSqlMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("QSql")) || text.startsWith(QLatin1String("QPSQL")) ||
        text.startsWith(QLatin1String("QSQLITE"))) {
        return;
    }
    if (g_previousHandler) {
        g_previousHandler(type, context, text);
    }
}

bool isUrl(const QString& where) {
    return where.startsWith("postgresql:") || where.startsWith("postgres:");
}

} // namespace

QString StoreFailure(const QSqlError& error) {
    t_lastFailure = error;
    // The database's own words, on one line; the driver's ("QPSQL: Unable to send query") only
    // where the database said nothing.
    const QString said = error.databaseText().simplified();
    return Tr(msg::kStoreFailed).arg(said.isEmpty() ? error.text().simplified() : said);
}

QString StoreTime(const QDateTime& time) {
    return time.toUTC().toString("yyyy-MM-ddTHH:mm:ssZ");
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
    // libpq takes its keys as written, but a password in any case is one the user meant.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0) {
            query.removeAllQueryItems(QUrl::toPercentEncoding(key));
            query.removeAllQueryItems(key);
        }
    }
    url.setQuery(query);
    return url.toString(QUrl::RemovePassword);
}

std::unique_ptr<ProductionStore> ProductionStore::Open(const QString& where, Missing missing,
                                                       QString* error) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { g_previousHandler = qInstallMessageHandler(quietSqlMessages); });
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
    if (store && !store->setUp(missing, error)) {
        store.reset();
    }
    return store;
}

QString ProductionStore::BesideLog(const QString& logPath) {
    const QFileInfo log(logPath);
    const QString base = log.suffix().isEmpty() ? log.fileName() : log.completeBaseName();
    return logPath.contains('/') ? log.dir().filePath(base + ".sqlite") : base + ".sqlite";
}

QSqlDatabase ProductionStore::connection(QString* error) {
    // A number no other thread of the process ever has, unlike a thread's address.
    static std::atomic<quint64> threads{0};
    thread_local const quint64 thread = ++threads;
    const QString name = m_name + '/' + QString::number(thread);
    if (QSqlDatabase::contains(name)) {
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
        db.close();
        return {};
    }
    return db;
}

namespace {

// Begins a transaction that will write. Another bench's record holds the file for a moment:
// waited for, within the bound.
template <typename Busy>
bool beginWithin(Sql& sql, const QString& statement, const Busy& busy, QString* error) {
    for (const QDeadlineTimer bound(kBusyBoundMs);; QThread::msleep(kRetryMs)) {
        t_lastFailure = QSqlError();
        if (sql.run(statement, {}, error)) {
            return true;
        }
        if (!busy(t_lastFailure) || bound.hasExpired()) {
            return false;
        }
    }
}

// The tables' version is one this program knows: not made by a newer one.
bool versionKnown(Sql& sql, QString* error) {
    if (!sql.run("SELECT max(version) FROM schema_version", {}, error)) {
        return false;
    }
    const int version = sql.query.next() ? sql.query.value(0).toInt() : 0;
    sql.query.finish();
    if (version > ProductionStore::kSchemaVersion) {
        *error = Tr(msg::kStoreNewer).arg(version).arg(ProductionStore::kSchemaVersion);
        return false;
    }
    return true;
}

} // namespace

QStringList ProductionStore::schemaStatements() const {
    QString columns = "seq " + keyColumn() + ", time_utc TEXT NOT NULL";
    for (const RowColumn& c : RowColumns()) {
        columns += ", " + quoted(c.name) + (c.whole ? " INTEGER NOT NULL" : " TEXT NOT NULL");
    }
    return {
        "CREATE TABLE schema_version (version INTEGER NOT NULL)",
        "INSERT INTO schema_version (version) VALUES (" + QString::number(kSchemaVersion) + ")",
        "CREATE TABLE results (" + columns + ")",
        "CREATE INDEX results_by_id ON results (id)",
        "CREATE INDEX results_by_time ON results (time_utc)",
    };
}

bool ProductionStore::setUp(Missing missing, QString* error) {
    QSqlDatabase db = connection(error);
    if (!db.isOpen()) {
        return false;
    }
    Sql sql(db);
    const auto rollBack = [&db] {
        QSqlQuery(db).exec("ROLLBACK");
        return false;
    };
    const auto begin = [&] {
        return beginWithin(sql, beginWrite(), [this](const QSqlError& e) { return busy(e); }, error);
    };
    if (!begin() || !serialiseSetUp(db, error)) {
        return rollBack();
    }
    const QStringList tables = db.tables();
    const bool fresh = !tables.contains("schema_version");
    if (fresh && tables.contains("results")) {
        *error = Tr(msg::kNotAStore);
        return rollBack();
    }
    if (fresh && missing == Missing::Refuse) {
        *error = Tr(msg::kNoStoreHere);
        return rollBack();
    }
    if (fresh) {
        for (const QString& statement : schemaStatements()) {
            if (!sql.run(statement, {}, error)) {
                return rollBack();
            }
        }
    } else if (!versionKnown(sql, error)) {
        return rollBack();
    }
    if (!sql.run("COMMIT", {}, error)) {
        return rollBack();
    }
    if (missing == Missing::Refuse) {
        return true;
    }
    // A store that can be read but not written (a read-only file, a role that may only SELECT)
    // is found out now, before any module is touched: a record is written and taken back.
    LogRow probe;
    probe.time = QDateTime::currentDateTime().toString(Qt::ISODate);
    if (!begin() || !sql.run(insertStatement(), insertValues(probe), error)) {
        *error = Tr(msg::kStoreReadOnly).arg(*error);
        return rollBack();
    }
    return sql.run("ROLLBACK", {}, error);
}

QString ProductionStore::insertStatement() {
    QString names = "time_utc";
    QString marks = "?";
    for (const RowColumn& c : RowColumns()) {
        names += ", " + quoted(c.name);
        marks += ", ?";
    }
    return "INSERT INTO results (" + names + ") VALUES (" + marks + ")";
}

QVariantList ProductionStore::insertValues(const LogRow& row) {
    QVariantList values = {StoreTime(QDateTime::fromString(row.time, Qt::ISODate))};
    for (const RowColumn& c : RowColumns()) {
        values << c.get(row);
    }
    return values;
}

bool ProductionStore::persist(const std::function<bool(QSqlDatabase&, QString*)>& step,
                              QString* error, const StoreWaiting& waiting) {
    const QDeadlineTimer busyBound(kBusyBoundMs);
    QDeadlineTimer reachBound;
    bool saidBusy = false;
    bool away = false;
    for (;;) {
        t_lastFailure = QSqlError();
        QSqlDatabase db = connection(error);
        if (db.isOpen() && step(db, error)) {
            if (away && waiting) {
                waiting(Tr(msg::kStoreBack));
            }
            return true;
        }
        const QSqlError failure = t_lastFailure;
        if (db.isOpen() && busy(failure)) {
            if (busyBound.hasExpired()) {
                return false;
            }
            if (!saidBusy && waiting) {
                waiting(Tr(msg::kStoreBusy).arg(kBusyBoundMs / 1000));
            }
            saidBusy = true;
            QThread::msleep(kRetryMs);
            continue;
        }
        // A connection that cannot run the plainest statement is gone (the server restarted, the
        // network went): it is opened again, for a while.
        if (db.isOpen() && QSqlQuery(db).exec(QStringLiteral("SELECT 1"))) {
            return false; // the store refused the step itself
        }
        if (db.isValid()) {
            db.close();
        }
        if (!away) {
            away = true;
            reachBound.setRemainingTime(kReachBoundMs);
            if (waiting) {
                waiting(Tr(msg::kStoreAway).arg(error->isEmpty() ? StoreFailure(failure) : *error)
                            .arg(kReachBoundMs / 1000));
            }
        }
        if (reachBound.hasExpired()) {
            return false;
        }
        QThread::msleep(kReconnectRetryMs);
    }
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

ProductionStore::Claim ProductionStore::ClaimUnit(std::uint16_t id, bool again,
                                                  const StoreWaiting& waiting) {
    Claim result;
    const bool reached = persist(
        [&](QSqlDatabase& db, QString* error) {
            // The claim comes first and the look for a PASS after it: a bench that finishes the
            // module commits its row before it lets the claim go, so whoever gets the claim next
            // sees that row.
            error->clear();
            result.hold = claim(db, id, error);
            if (!result.hold) {
                result.taken = Taken::Elsewhere;
                return error->isEmpty();
            }
            bool done = false;
            if (!again && !passed(db, id, &done, error)) {
                result.hold.reset();
                return false;
            }
            result.taken = done ? Taken::AlreadyDone : Taken::Mine;
            if (done) {
                result.hold.reset();
            }
            return true;
        },
        &result.error, waiting);
    if (!reached) {
        result.hold.reset();
        result.taken = Taken::Failed;
    }
    return result;
}

ProductionStore::Recorded ProductionStore::Record(const LogRow& row, StoreClaim* held,
                                                  QString* error, const StoreWaiting& waiting) {
    bool lost = false;
    const bool written = persist(
        [&](QSqlDatabase& db, QString* why) {
            Sql sql(db);
            if (!sql.run(beginWrite(), {}, why)) {
                return false;
            }
            why->clear();
            if (held && !stillHeld(db, *held, why)) {
                QSqlQuery(db).exec("ROLLBACK");
                lost = why->isEmpty();
                return lost; // a lost claim is not tried again
            }
            if (sql.run(insertStatement(), insertValues(row), why) &&
                sql.run("COMMIT", {}, why)) {
                return true;
            }
            QSqlQuery(db).exec("ROLLBACK");
            return false;
        },
        error, waiting);
    return lost ? Recorded::ClaimLost : written ? Recorded::Yes : Recorded::Failed;
}

bool ProductionStore::History(const StoreQuery& query, QList<LogRow>* rows, QString* error) {
    rows->clear();
    return History(
        query,
        [rows](const LogRow& row) {
            rows->append(row);
            return true;
        },
        error);
}

bool ProductionStore::History(const StoreQuery& query,
                              const std::function<bool(const LogRow&)>& each, QString* error) {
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
    const auto where = [&](const char* condition, const QVariant& value) {
        conditions << QLatin1String(condition);
        values << value;
    };
    if (query.id) {
        where("id = ?", int(*query.id));
    }
    if (query.since.isValid()) {
        where("time_utc >= ?", StoreTime(query.since));
    }
    if (query.until.isValid()) {
        where("time_utc < ?", StoreTime(query.until));
    }
    if (!query.bench.isEmpty()) {
        where("bench = ?", query.bench);
    }
    if (query.pass) {
        where("result = ?", QLatin1String(*query.pass ? "PASS" : "FAIL"));
    }
    Sql sql(db);
    // Row by row from the database: the drivers keep no copy of the rows already read.
    sql.query.setForwardOnly(true);
    const QString filter = conditions.isEmpty() ? QString() : " WHERE " + conditions.join(" AND ");
    if (!sql.run("SELECT " + names.join(", ") + " FROM results" + filter +
                     " ORDER BY time_utc, seq",
                 values, error)) {
        return false;
    }
    while (sql.query.next()) {
        LogRow row;
        for (int i = 0; i < int(RowColumns().size()); ++i) {
            RowColumns()[std::size_t(i)].set(row, sql.query.value(i));
        }
        if (!each(row)) {
            break;
        }
    }
    if (sql.query.lastError().isValid()) {
        *error = StoreFailure(sql.query.lastError());
        return false;
    }
    return true;
}

} // namespace tvk58::cli
