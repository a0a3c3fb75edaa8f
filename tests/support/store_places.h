// Results stores for tests, on either back end: SQLite files in a folder of the test's own, and
// databases of a PostgreSQL server of its own; each new one empty.
#pragma once

#include "pg_server.h"

#include <QSqlDatabase>
#include <QTest>

namespace tvk58::test {

class StorePlaces {
  public:
    bool start() { return m_dir.isValid() && m_pg.start(); }

    // The address of a store that is not there yet: a file, or a new database whose name
    // database() gives; empty when the database cannot be made.
    QString fresh(const QString& backend) {
        m_database = QStringLiteral("store%1").arg(++m_made);
        if (backend == "postgresql") {
            return m_pg.sql("CREATE DATABASE " + m_database) ? m_pg.url(m_database) : QString();
        }
        return file(m_database + ".sqlite");
    }
    QString database() const { return m_database; }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    const PgServer& pg() const { return m_pg; }
    // A connection of the test's own (named name) to the store at where, past the program, as
    // another program makes one; opened.
    QSqlDatabase connect(const QString& backend, const QString& where, const QString& name) const {
        QSqlDatabase db = QSqlDatabase::addDatabase(backend == "postgresql" ? "QPSQL" : "QSQLITE", name);
        if (backend == "postgresql") {
            db.setHostName(m_pg.socketDir());
            db.setUserName(m_pg.user());
            db.setDatabaseName(m_database);
        } else {
            db.setDatabaseName(where);
        }
        db.open();
        return db;
    }
    PgServer& pg() { return m_pg; }

    // The back ends as a test's _data() column "backend".
    static void backends() {
        QTest::addColumn<QString>("backend");
        QTest::newRow("sqlite") << QString("sqlite");
        QTest::newRow("postgresql") << QString("postgresql");
    }

  private:
    QTemporaryDir m_dir;
    PgServer m_pg;
    int m_made = 0;
    QString m_database;
};

} // namespace tvk58::test
