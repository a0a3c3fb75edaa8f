// What production keeps of each module: the CSV log on this PC and the results store the benches
// share, written together, so every record in the store is also in the log. The workers of a run
// call it from their own threads at once.
#pragma once

#include "production_log.h"
#include "production_store.h"

#include <QMutex>

#include <memory>

namespace tvk58::cli {

class ProductionRecords {
  public:
    // Opens the store at db (postgresql://... or a file) and then the log; error says which failed
    // and why, in the user's language.
    bool Open(const QString& logPath, const QString& db, QString* error);
    // Takes id for one unit (see ProductionStore::ClaimUnit); a PASS row in the log counts as done
    // too, for the modules logged before there was a store.
    ProductionStore::Claim Claim(std::uint16_t id, bool again);
    // The row into the log, then into the store; error names the one that failed.
    bool Append(const LogRow& row, QString* error);
    // The log has a column for every field of a row (see ProductionLog::Traced).
    bool Traced();

  private:
    QMutex m_logMutex; // the log is one file and one set of IDs for every worker
    ProductionLog m_log;
    std::unique_ptr<ProductionStore> m_store;
    QString m_logPath;
    QString m_db;
};

} // namespace tvk58::cli
