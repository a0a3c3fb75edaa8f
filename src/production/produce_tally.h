// What production has done so far: each unit's row recorded and counted with its PASS or FAIL
// line, and the end-of-run summary, said at the end or by a second signal.
#pragma once

#include "output.h"
#include "produce_unit.h"
#include "production_records.h"

#include <QJsonArray>
#include <QMutex>

namespace tvk58::cli {

// What a port has done so far, for the summary.
struct Tally {
    int pass = 0;
    int fail = 0;
    int skipped = 0; // already done, in progress elsewhere, or its claim lost
    QJsonArray units;
};

// The unit's row into the records and the tally; records that cannot be written (a full disk, a
// store that refuses) end the run before the next module, and the unit is said to be not logged.
// tallies guards every port's tally, which the main thread reads while the workers add to them.
Result LogUnit(const UnitRun& unit, StoreClaim* claim, ProductionRecords& records, QMutex& tallies, Tally& tally,
               Output& out);

// The end-of-run counters, on standard output and in the document; a failed unit fails the run.
Result Summary(const Tally& tally, Output& out);

// What a second signal says: the run so far. Published by the main thread only, once the run
// starts and after every unit; the first signal is acknowledged at once, whatever the run is
// waiting for.
void PublishSoFar(const Tally& tally, const Output& out);

} // namespace tvk58::cli
