/*
 * Joins the log and the store behind one object. Open must succeed before Claim or Append, which
 * use the store it creates. The mutex covers the log alone, and the store is called without it, so
 * a slow database does not hold up other workers at the log.
 */
#include "production_records.h"

#include "messages.h"

namespace tvk58::cli {

bool ProductionRecords::Open(const QString& logPath, const QString& db, QString* error) {
    m_logPath = logPath;
    // Goes into error messages, so the password is taken out.
    m_db = ProductionStore::Shown(db);
    m_store = ProductionStore::Open(db, ProductionStore::Missing::Create, error);
    if (!m_store) {
        *error = Tr(msg::kCannotOpenStore).arg(m_db + ": " + *error);
        return false;
    }
    if (!m_log.Open(logPath, error)) {
        *error = Tr(msg::kCannotOpenLog).arg(logPath + ": " + *error);
        return false;
    }
    return true;
}

ProductionStore::Claim ProductionRecords::Claim(std::uint16_t id, bool again) {
    if (!again) {
        const QMutexLocker lock(&m_logMutex);
        if (m_log.Passed(id)) {
            return {ProductionStore::Taken::AlreadyDone, nullptr, {}};
        }
    }
    ProductionStore::Claim claim = m_store->ClaimUnit(id, again);
    if (claim.taken == ProductionStore::Taken::Failed) {
        claim.error = m_db + ": " + claim.error;
    }
    return claim;
}

bool ProductionRecords::Append(const LogRow& row, QString* error) {
    {
        const QMutexLocker lock(&m_logMutex);
        // A failure here leaves the store untouched; if the store fails later, the row stays in
        // the log.
        if (!m_log.Append(row, error)) {
            *error = m_logPath + ": " + *error;
            return false;
        }
    }
    if (!m_store->Record(row, error)) {
        *error = m_db + ": " + *error + Tr(msg::kRowInLog).arg(m_logPath);
        return false;
    }
    return true;
}

bool ProductionRecords::Traced() {
    const QMutexLocker lock(&m_logMutex);
    return m_log.Traced();
}

} // namespace tvk58::cli
