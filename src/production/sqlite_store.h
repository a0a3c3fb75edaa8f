// The results store in an SQLite file on one PC (or one local file system): written ahead (WAL)
// and synced at every commit, so a power cut loses at most the unit in progress and never a
// committed record. The file is known by what it is, not by the name it was given: every name of
// it through symbolic links is the same store, and a file with a second hard link is refused.
#pragma once

#include "production_store.h"

namespace tvk58::cli {

class SqliteStore : public ProductionStore {
  public:
    // The store in the file at path; with Missing::Refuse a file that is not there is not made.
    static std::unique_ptr<ProductionStore> Make(const QString& named, Missing missing,
                                                 QString* error);

  private:
    explicit SqliteStore(QString path);

    void configure(QSqlDatabase& db) const override;
    bool prepare(QSqlDatabase& db, QString* error) override;
    QString keyColumn() const override { return QStringLiteral("INTEGER PRIMARY KEY"); }
    // A write transaction takes the file's write lock at once: two set-ups, or a set-up and a
    // record, never both read first and then find the other holding it.
    QString beginWrite() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    bool serialiseSetUp(QSqlDatabase&, QString*) override { return true; }
    std::unique_ptr<StoreClaim> claim(QSqlDatabase& db, std::uint16_t id, QString* error) override;
    bool busy(const QSqlError& error) const override;

    const QString m_path; // the file itself, its links followed
};

} // namespace tvk58::cli
