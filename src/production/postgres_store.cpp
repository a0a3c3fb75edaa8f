#include "postgres_store.h"

#include "messages.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

namespace tvk58::cli {

namespace {

// The first key of this program's advisory locks ("TV58"); the second is the module's ID, or -1
// for setting up the tables.
constexpr int kLockClass = 0x54563538;
constexpr int kSetUpLock = -1;

bool lockQuery(QSqlDatabase& db, const char* function, int key, QString* error,
               bool* got = nullptr) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT %1(?, ?)").arg(QLatin1String(function)));
    query.addBindValue(kLockClass);
    query.addBindValue(key);
    if (!query.exec() || !query.next()) {
        *error = StoreFailure(query.lastError());
        return false;
    }
    if (got) {
        *got = query.value(0).toBool();
    }
    return true;
}

// A claim is a session advisory lock on the ID, taken without waiting. A lock rather than a claim
// row: the server drops it with the connection, so a bench that is killed, loses power or loses
// the network mid-unit leaves nothing claimed, and no open transaction is held for the length of a
// unit. The bench that has it commits the unit's record before it lets go.
class AdvisoryLock : public StoreClaim {
  public:
    AdvisoryLock(QSqlDatabase db, std::uint16_t id, qint64 since)
        : m_db(std::move(db)), m_id(id), m_since(since) {}
    ~AdvisoryLock() override {
        QString ignored; // a lost connection has dropped it already
        lockQuery(m_db, "pg_advisory_unlock", int(m_id), &ignored);
    }
    std::uint16_t id() const { return m_id; }
    // The last record in the store when it was first taken.
    qint64 since() const { return m_since; }

  private:
    QSqlDatabase m_db;
    std::uint16_t m_id;
    qint64 m_since;
};

// A value the query gives, or an invalid one with error saying why.
QVariant valueOf(QSqlDatabase& db, const QString& statement, const QVariantList& values,
                 QString* error) {
    QSqlQuery query(db);
    query.prepare(statement);
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    if (!query.exec() || !query.next()) {
        *error = StoreFailure(query.lastError());
        return {};
    }
    return query.value(0);
}

} // namespace

std::unique_ptr<ProductionStore> PostgresStore::Make(const QString& text, QString* error) {
    const QUrl url(text, QUrl::StrictMode);
    const QString shown = Shown(text);
    if (!url.isValid() || !url.fragment().isEmpty()) {
        *error = Tr(msg::kBadStoreUrl).arg(shown);
        return nullptr;
    }
    QUrlQuery query(url);
    // A password in the address, in the user part or as a setting in any case, however encoded.
    bool password = !url.password().isEmpty();
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        password = password || key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
    }
    if (password) {
        *error = Tr(msg::kPasswordInUrl).arg(shown);
        return nullptr;
    }
    std::unique_ptr<PostgresStore> store(new PostgresStore);
    store->m_host = url.host();
    store->m_port = url.port(-1);
    store->m_user = url.userName();
    store->m_database = url.path().mid(1);
    QStringList options = {"application_name=tvk58-cli"};
    // Each further setting goes to libpq as key=value; one with a space or a quote could carry
    // another setting in with it.
    static const QRegularExpression plain("^[A-Za-z0-9_./:@+-]*$");
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (!plain.match(key).hasMatch() || !plain.match(value).hasMatch()) {
            *error = Tr(msg::kBadStoreUrl).arg(shown);
            return nullptr;
        }
        if (key == "host") {
            store->m_host = value;
        } else if (key == "port") {
            bool ok = false;
            store->m_port = value.toInt(&ok);
            if (!ok) {
                *error = Tr(msg::kBadStoreUrl).arg(shown);
                return nullptr;
            }
        } else if (key == "dbname") {
            store->m_database = value;
        } else if (key == "user") {
            store->m_user = value;
        } else {
            options << key + '=' + value;
        }
    }
    store->m_options = options.join(';');
    return store;
}

void PostgresStore::configure(QSqlDatabase& db) const {
    db.setHostName(m_host);
    db.setPort(m_port);
    db.setUserName(m_user);
    db.setDatabaseName(m_database);
    db.setConnectOptions(m_options);
}

bool PostgresStore::prepare(QSqlDatabase& db, QString* error) {
    // A bench that vanishes from the network without closing its connection (power, cable) would
    // keep its claim until the server's TCP keepalive gives up on it, two hours by default: this
    // session asks the server to find out within a minute. A Unix socket ignores them.
    // No statement waits without end: a lock another session holds is waited for a second at a
    // time (the caller tries again within its bound and says so), any statement ten at most.
    return RunStatements(db,
                         {"SET tcp_keepalives_idle = 30", "SET tcp_keepalives_interval = 10",
                          "SET tcp_keepalives_count = 3", "SET lock_timeout = 1000",
                          "SET statement_timeout = 10000",
                          // the server's own notices (a lock let go twice) are no words for the user
                          "SET client_min_messages = error"},
                         error);
}

bool PostgresStore::busy(const QSqlError& error) const {
    // lock_not_available, or a statement cancelled by its time-out
    return error.nativeErrorCode() == QLatin1String("55P03") ||
           error.nativeErrorCode() == QLatin1String("57014");
}

bool PostgresStore::stillHeld(QSqlDatabase& db, StoreClaim& held, QString* error) {
    auto& lock = static_cast<AdvisoryLock&>(held);
    const QVariant mine = valueOf(db,
                                  "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND "
                                  "pid = pg_backend_pid() AND classid::bigint = ? AND "
                                  "objid::bigint = ? AND objsubid = 2 AND granted",
                                  {kLockClass, int(lock.id())}, error);
    if (!mine.isValid()) {
        return false;
    }
    if (mine.toInt() > 0) {
        return true;
    }
    // The session that held it is gone and this one is new: taken again, unless another bench
    // has it now or has recorded the module since it was first taken.
    bool got = false;
    if (!lockQuery(db, "pg_try_advisory_lock", int(lock.id()), error, &got) || !got) {
        return false;
    }
    const QVariant since = valueOf(
        db, "SELECT count(*) FROM results WHERE id = ? AND result = 'PASS' AND seq > ?",
        {int(lock.id()), lock.since()}, error);
    if (since.isValid() && since.toInt() == 0) {
        return true;
    }
    QString ignored;
    lockQuery(db, "pg_advisory_unlock", int(lock.id()), &ignored);
    return false;
}

bool PostgresStore::serialiseSetUp(QSqlDatabase& db, QString* error) {
    return lockQuery(db, "pg_advisory_xact_lock", kSetUpLock, error);
}

std::unique_ptr<StoreClaim> PostgresStore::claim(QSqlDatabase& db, std::uint16_t id,
                                                 QString* error) {
    bool got = false;
    if (!lockQuery(db, "pg_try_advisory_lock", int(id), error, &got) || !got) {
        return nullptr;
    }
    const QVariant last = valueOf(db, "SELECT coalesce(max(seq), 0) FROM results", {}, error);
    if (!last.isValid()) {
        QString ignored;
        lockQuery(db, "pg_advisory_unlock", int(id), &ignored);
        return nullptr;
    }
    return std::make_unique<AdvisoryLock>(db, id, last.toLongLong());
}

} // namespace tvk58::cli
