#include "production_records.h"

#include "messages.h"

#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace tvk58::cli {

namespace {

// A row's own name: when it ended, which module, how, on which port.
QString keyOf(const QString& time, std::uint16_t id, bool pass, const QString& port) {
    return time + '|' + QString::number(id) + '|' + (pass ? "PASS" : "FAIL") + '|' + port;
}

// The row of a log's fields, the texts as they were before the log protected them.
LogRow rowOf(const QStringList& fields) {
    LogRow row;
    for (qsizetype i = 0; i < fields.size() && i < qsizetype(RowColumns().size()); ++i) {
        RowColumns()[std::size_t(i)].set(row, Unprotected(fields[i]));
    }
    return row;
}

QString idsOf(const QList<LogRow>& rows) {
    QStringList ids;
    for (const LogRow& row : rows) {
        ids << QString::number(row.id);
    }
    return ids.join(", ");
}

// The two names are one file (the same device and inode), whatever the links.
bool sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0) {
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

bool ProductionRecords::Open(const QString& logPath, const QString& db, QString* error,
                             QStringList* mended) {
    m_logPath = logPath;
    m_db = ProductionStore::Shown(db);
    if (!db.startsWith("postgres") && sameFile(db, logPath)) {
        *error = Tr(msg::kDbIsLog).arg(logPath);
        return false;
    }
    // The log first: a log that is refused costs no new store.
    if (!m_log.Open(logPath, error)) {
        *error = Tr(msg::kCannotOpenLog).arg(logPath + ": " + *error);
        return false;
    }
    m_store = ProductionStore::Open(db, ProductionStore::Missing::Create, error);
    if (!m_store) {
        *error = Tr(msg::kCannotOpenStore).arg(m_db + ": " + *error);
        m_log.Discard(logPath);
        return false;
    }
    mend(mended);
    return true;
}

namespace {

// What the log holds: its rows, their names, their benches and ports, and the first one's time.
struct LogWalk {
    QSet<QString> inLog;
    QSet<QString> benches;
    QSet<QString> ports;
    QDateTime first;
    QList<LogRow> rows;
};

LogWalk walkLog(const QList<QStringList>& logged) {
    LogWalk log;
    for (const QStringList& fields : logged) {
        if (fields.size() != ProductionLog::Header().size()) {
            continue;
        }
        const LogRow row = rowOf(fields);
        const QDateTime time = QDateTime::fromString(row.time, Qt::ISODate);
        if (!time.isValid()) {
            continue;
        }
        log.first = log.first.isValid() ? std::min(log.first, time) : time;
        log.inLog << keyOf(row.time, row.id, row.pass, row.port);
        log.benches << row.bench;
        log.ports << row.port;
        log.rows << row;
    }
    return log;
}

// What the store holds of the log's benches and ports since the log's first row: the names of
// the log's rows it has, and its records of those ports the log lacks. False when the store
// could not be read.
bool walkStore(ProductionStore& store, const LogWalk& log, QSet<QString>* inStore,
               QList<LogRow>* missingInLog) {
    for (const QString& bench : std::as_const(log.benches)) {
        StoreQuery query;
        query.bench = bench;
        query.since = log.first;
        QString error;
        store.History(
            query,
            [&](const LogRow& row) {
                const QString key = keyOf(row.time, row.id, row.pass, row.port);
                if (log.inLog.contains(key)) {
                    *inStore << key;
                } else if (log.ports.contains(row.port)) {
                    *missingInLog << row;
                }
                return true;
            },
            &error);
        if (!error.isEmpty()) {
            return false;
        }
    }
    return true;
}

} // namespace

void ProductionRecords::mend(QStringList* mended) {
    if (!m_log.Traced() || m_log.Logged().isEmpty()) {
        return;
    }
    // What the log holds, and what the store holds of the log's benches and ports since the
    // log's first row: one walk of each.
    const LogWalk log = walkLog(m_log.Logged());
    QSet<QString> inStore;
    QList<LogRow> missingInLog;
    if (!walkStore(*m_store, log, &inStore, &missingInLog)) {
        return; // nothing to mend by: the run finds the store out itself
    }
    QList<LogRow> missingInStore;
    for (const LogRow& row : std::as_const(log.rows)) {
        if (!inStore.contains(keyOf(row.time, row.id, row.pass, row.port))) {
            QString error;
            if (m_store->Record(row, &error)) {
                missingInStore << row;
            }
        }
    }
    for (const LogRow& row : std::as_const(missingInLog)) {
        QString error;
        if (m_log.Append(row, &error)) {
            // appended; a log that takes no row now refuses the run's first one too
        }
    }
    if (!missingInStore.isEmpty()) {
        *mended << Tr(msg::kMendedStore).arg(missingInStore.size()).arg(idsOf(missingInStore));
    }
    if (!missingInLog.isEmpty()) {
        *mended << Tr(msg::kMendedLog).arg(missingInLog.size()).arg(idsOf(missingInLog));
    }
}

ProductionStore::Claim ProductionRecords::Claim(std::uint16_t id, bool again,
                                                const StoreWaiting& waiting) {
    if (!again && !m_log.Traced()) {
        const QMutexLocker lock(&m_logMutex);
        if (m_log.Passed(id)) {
            return {ProductionStore::Taken::AlreadyDone, nullptr, {}};
        }
    }
    ProductionStore::Claim claim = m_store->ClaimUnit(id, again, waiting);
    if (claim.taken == ProductionStore::Taken::Failed) {
        claim.error = m_db + ": " + claim.error;
    }
    return claim;
}

ProductionStore::Recorded ProductionRecords::Append(const LogRow& row, StoreClaim* claim,
                                                    QString* error, const StoreWaiting& waiting) {
    const ProductionStore::Recorded recorded = m_store->Record(row, claim, error, waiting);
    if (recorded == ProductionStore::Recorded::ClaimLost) {
        *error = m_db + ": " + Tr(msg::kClaimLost);
        return recorded;
    }
    if (recorded != ProductionStore::Recorded::Yes) {
        *error = m_db + ": " + *error;
        return recorded;
    }
    const QMutexLocker lock(&m_logMutex);
    if (!m_log.Append(row, error)) {
        *error = m_logPath + ": " + *error + Tr(msg::kRecordInStore).arg(m_db);
        return ProductionStore::Recorded::Failed;
    }
    return recorded;
}

bool ProductionRecords::Traced() {
    const QMutexLocker lock(&m_logMutex);
    return m_log.Traced();
}

} // namespace tvk58::cli
