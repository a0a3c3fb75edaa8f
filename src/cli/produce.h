// Production mode: module after module on one line, each given the golden profile, optionally
// calibrated against a reference temperature, and logged as one CSV row with PASS or FAIL.
#pragma once

#include "output.h"
#include "session.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include <optional>

namespace tvk58::cli {

struct ProduceOptions {
    QString profile;
    QString log;
    QString db; // the results store
    std::optional<double> referenceTemperature;
    int samples = 10;
    std::optional<int> stationAfter;
    bool again = false;
    int simulateUnits = 0;
    int pollMs = 300;
    int restartWaitMs = 5000;
};

// The options of the produce command, added to the parser and read back from it.
struct ProduceOptionSet {
    QCommandLineOption profile;
    QCommandLineOption log;
    QCommandLineOption reference;
    QCommandLineOption samples;
    QCommandLineOption stationAfter;
    QCommandLineOption again;
    QCommandLineOption simulate;
    QCommandLineOption poll;
    QCommandLineOption db;

    ProduceOptionSet();
    QList<QCommandLineOption> List() const;
    Result Read(const QCommandLineParser& parser, ProduceOptions& out) const;
};

Result RunProduce(Session& session, const ProduceOptions& options, Output& out);

} // namespace tvk58::cli
