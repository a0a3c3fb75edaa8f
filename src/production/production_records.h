// What production keeps of each module: the results store the benches share and the CSV log on
// this PC. The store is written first and the log after it, so that a row in the log always means
// the store has the record, and "already done" is the store's word alone. What a kill between the
// two leaves (a record of the store missing from the log), or a log of an earlier version left
// (rows the store never got), is found and mended when the records are next opened, and said.
// The workers of a run call it from their own threads at once.
#pragma once

#include "production_log.h"
#include "production_store.h"

#include <QMutex>

#include <memory>

namespace tvk58::cli {

class ProductionRecords {
  public:
    // Opens the log and then the store at db (postgresql://... or a file); error says which failed
    // and why, in the user's language. A refused one leaves nothing behind: a log made for the run
    // is removed again, and a store refused is not written to. The rows mended, said in mended.
    bool Open(const QString& logPath, const QString& db, QString* error, QStringList* mended);
    // Takes id for one unit (see ProductionStore::ClaimUnit); for a log of the tool's earlier
    // versions, which have no store of theirs, a PASS row in the log counts as done too.
    ProductionStore::Claim Claim(std::uint16_t id, bool again, const StoreWaiting& waiting = {});
    // The row into the store (while claim holds, see ProductionStore::Record), then into the log;
    // error names the one that failed.
    ProductionStore::Recorded Append(const LogRow& row, StoreClaim* claim, QString* error,
                                     const StoreWaiting& waiting = {});
    // The log has a column for every field of a row (see ProductionLog::Traced).
    bool Traced();

  private:
    void mend(QStringList* mended);

    QMutex m_logMutex; // the log is one file and one set of IDs for every worker
    ProductionLog m_log;
    std::unique_ptr<ProductionStore> m_store;
    QString m_logPath;
    QString m_db;
};

} // namespace tvk58::cli
