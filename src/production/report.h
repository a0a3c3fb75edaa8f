// tvk58-cli report: the records of the results store, chosen by module, time, bench and result,
// as a table, in the JSON document or saved as a CSV file.
#pragma once

#include "output.h"
#include "production_store.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace tvk58::cli {

struct ReportOptions {
    QString db;
    StoreQuery query;
    QString csv; // empty: a table on standard output
    QStringList notes; // how the dates were taken where the clocks make them doubtful
};

struct ReportOptionSet {
    QCommandLineOption db;
    QCommandLineOption log;
    QCommandLineOption id;
    QCommandLineOption since;
    QCommandLineOption until;
    QCommandLineOption bench;
    QCommandLineOption result;
    QCommandLineOption csv;

    ReportOptionSet();
    QList<QCommandLineOption> List() const;
    Result Read(const QCommandLineParser& parser, ReportOptions& out) const;
};

Result RunReport(const ReportOptions& options, Output& out);

} // namespace tvk58::cli
