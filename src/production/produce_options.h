// The options of tvk58-cli produce: what each unit is given and checked against, where the rows
// go, and how the run waits; added to the command line's parser and read back from it.
#pragma once

#include "session.h"
#include "settle.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <optional>

namespace tvk58::cli {

struct ProduceOptions {
    QString profile;
    QString log;
    QString db; // the results store
    std::optional<double> referenceTemperature;
    int samples = 10;
    double tolerance = 0.1; // how far the calibrated average may be from the reference, °C
    std::optional<SettleRule> settle; // --settle: the reading settles before the calibration
    std::optional<int> stationAfter;
    bool again = false;
    int simulateUnits = 0;
    bool simulateSameIds = false; // every port's unit n has the same ID, not one of its own
    int pollMs = 300;
    int restartWaitMs = 5000;
    QString bench;     // the host name unless given
    QString operator_;
};

// The options of the produce command, added to the parser and read back from it.
struct ProduceOptionSet {
    QCommandLineOption profile;
    QCommandLineOption log;
    QCommandLineOption reference;
    QCommandLineOption samples;
    QCommandLineOption tolerance;
    QCommandLineOption settle;
    QCommandLineOption settleTimeout;
    QCommandLineOption stationAfter;
    QCommandLineOption again;
    QCommandLineOption simulate;
    QCommandLineOption simulateSameIds;
    QCommandLineOption poll;
    QCommandLineOption db;
    QCommandLineOption bench;
    QCommandLineOption operator_;

    ProduceOptionSet();
    QList<QCommandLineOption> List() const;
    Result Read(const QCommandLineParser& parser, ProduceOptions& out) const;

private:
    Result readSettle(const QCommandLineParser& parser, ProduceOptions& out) const;
};

} // namespace tvk58::cli
