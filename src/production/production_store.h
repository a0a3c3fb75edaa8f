// The production results store: every module's record in a database that several benches can
// share, so that "was module 15245 done, where, when, against what, by whom?" has one answer and a
// module done on one bench is refused on the others. An SQLite file on one PC, or a PostgreSQL
// database for the plant; the same tables in both.
#pragma once

#include "production_log.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace tvk58::cli {

// One field of LogRow as a column of the store, a column of the report's CSV and a key of its JSON.
struct RowColumn {
    const char* name; // snake_case; the JSON key has '-' for '_'
    QVariant (*get)(const LogRow&);
    void (*set)(LogRow&, const QVariant&);
    bool whole = false; // an integer column; the others are text
};
const std::vector<RowColumn>& RowColumns();

// A failure of the database, said in the user's language.
QString StoreFailure(const QSqlError& error);
// The moment as the store compares it: UTC in whole seconds, so that rows from benches in other
// time zones sort.
QString StoreTime(const QDateTime& time);
// Runs each statement in turn until one fails, which error then names.
bool RunStatements(QSqlDatabase& db, std::initializer_list<const char*> statements, QString* error);

// Which records a report asks for; an empty field asks nothing of them.
struct StoreQuery {
    std::optional<std::uint16_t> id;
    QDateTime since; // from this moment on
    QDateTime until; // before this moment
    QString bench;
    std::optional<bool> pass;
};

// An ID taken for the unit in progress, so that no other bench or worker starts on the same
// module meanwhile; let go when it is destroyed, and by the system when the process ends however
// it ends. Used in the thread that took it.
class StoreClaim {
  public:
    virtual ~StoreClaim() = default;
};

// Says, in the user's language, why a store call is taking long (a busy store, a lost
// connection), so that the bench is not left looking at a silent line.
using StoreWaiting = std::function<void(const QString& said)>;

// The store is called from several threads at once (the workers of one run): each thread gets a
// connection of its own, since a connection may be used only in the thread that made it, kept
// until the store goes. The store outlives the threads that use it.
class ProductionStore {
  public:
    // The version of the tables this program writes; a store of a later one is refused.
    static constexpr int kSchemaVersion = 1;

    enum class Taken { Mine, AlreadyDone, Elsewhere, Failed };
    enum class Recorded { Yes, Failed, ClaimLost };
    struct Claim {
        Taken taken = Taken::Failed;
        std::unique_ptr<StoreClaim> hold; // while Mine
        QString error;                    // when Failed, in the user's language
    };

    virtual ~ProductionStore();
    ProductionStore(const ProductionStore&) = delete;
    ProductionStore& operator=(const ProductionStore&) = delete;

    // "postgresql://user@host/db" (or postgres://) is a PostgreSQL database, anything else an
    // SQLite file. Creates the tables when there are none (Missing::Refuse: says there is no
    // store); refuses a store of a later version, one with tables of another program, a URL with a
    // password, a database that cannot be reached and (Missing::Create) one that cannot take a
    // record, with error saying why. A store that is refused is left as it was: it is looked at
    // read-only before anything is written to it.
    enum class Missing { Create, Refuse };
    static std::unique_ptr<ProductionStore> Open(const QString& where, Missing missing,
                                                 QString* error);
    // where as messages name it: a URL without its password.
    static QString Shown(const QString& where);
    // The store beside a production log: its name with .sqlite for its suffix.
    static QString BesideLog(const QString& logPath);

    // Takes id for one unit: Mine, unless another bench or worker has it now (Elsewhere) or, unless
    // again, it has a PASS record (AlreadyDone).
    Claim ClaimUnit(std::uint16_t id, bool again, const StoreWaiting& waiting = {});
    // The unit's record, in one transaction of its own: committed, or not there at all. With the
    // unit's claim, the record is written only while the claim holds: a claim lost with the
    // store's connection (a server restart) is taken again, unless another bench took it or
    // recorded the module meanwhile (ClaimLost, nothing written).
    Recorded Record(const LogRow& row, StoreClaim* claim, QString* error,
                    const StoreWaiting& waiting = {});
    bool Record(const LogRow& row, QString* error) {
        return Record(row, nullptr, error) == Recorded::Yes;
    }
    // The records the query asks for, oldest first, one at a time to each (which ends the walk
    // when it gives false), never all of them at once in memory.
    bool History(const StoreQuery& query, const std::function<bool(const LogRow&)>& each,
                 QString* error);
    bool History(const StoreQuery& query, QList<LogRow>* rows, QString* error);

  protected:
    explicit ProductionStore(QString driver);

    // The calling thread's connection, opened; an invalid one with *error when it cannot be.
    QSqlDatabase connection(QString* error);
    // The calling thread's connection before it opens: where it goes.
    virtual void configure(QSqlDatabase& db) const = 0;
    // Once it is open: its own settings.
    virtual bool prepare(QSqlDatabase& db, QString* error) = 0;
    // The key column's type, which is all that differs in the tables.
    virtual QString keyColumn() const = 0;
    // Holds off a second process setting up the tables at the same time, within the transaction.
    virtual bool serialiseSetUp(QSqlDatabase& db, QString* error) = 0;
    virtual std::unique_ptr<StoreClaim> claim(QSqlDatabase& db, std::uint16_t id,
                                              QString* error) = 0;
    // Within the record's transaction: the claim still holds, or has been taken again with no
    // PASS recorded since it was first taken. False with an empty error: it is lost.
    virtual bool stillHeld(QSqlDatabase&, StoreClaim&, QString*) { return true; }
    // A failure that passes when tried again shortly: the store is held by another writer.
    virtual bool busy(const QSqlError& error) const = 0;
    // The statement that starts a transaction that will write.
    virtual QString beginWrite() const { return QStringLiteral("BEGIN"); }
    // The tables, made or checked.
    bool setUp(Missing missing, QString* error);

  private:
    bool passed(QSqlDatabase& db, std::uint16_t id, bool* done, QString* error);
    // Runs step on the thread's connection; a busy store is waited for and a lost connection
    // opened again, each within its bound and said through waiting.
    bool persist(const std::function<bool(QSqlDatabase&, QString*)>& step, QString* error,
                 const StoreWaiting& waiting);
    // The INSERT of a row and its values.
    static QString insertStatement();
    static QVariantList insertValues(const LogRow& row);
    // The statements that make the tables of a fresh store.
    QStringList schemaStatements() const;

    const QString m_driver;
    const QString m_name;
    QMutex m_mutex;
    QStringList m_connections; // every thread's, removed with the store
};

} // namespace tvk58::cli
