// The results store in a PostgreSQL database that every bench of a plant writes to. The password
// never passes through this program: libpq takes it from PGPASSWORD or ~/.pgpass itself.
#pragma once

#include "production_store.h"

namespace tvk58::cli {

class PostgresStore : public ProductionStore {
  public:
    // postgresql://[user@][host][:port]/dbname[?host=/socket/dir&sslmode=...]; refuses a URL with
    // a password, with error saying why.
    static std::unique_ptr<ProductionStore> Make(const QString& url, QString* error);

  private:
    PostgresStore() : ProductionStore(QStringLiteral("QPSQL")) {}

    void configure(QSqlDatabase& db) const override;
    bool prepare(QSqlDatabase& db, QString* error) override;
    QString keyColumn() const override {
        return QStringLiteral("BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    }
    bool serialiseSetUp(QSqlDatabase& db, QString* error) override;
    std::unique_ptr<StoreClaim> claim(QSqlDatabase& db, std::uint16_t id, QString* error) override;
    bool stillHeld(QSqlDatabase& db, StoreClaim& claim, QString* error) override;
    bool busy(const QSqlError& error) const override;

    QString m_host;
    int m_port = -1;
    QString m_user;
    QString m_database;
    QString m_options;
};

} // namespace tvk58::cli
