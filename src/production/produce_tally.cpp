#include "produce_tally.h"

#include "messages.h"
#include "stop_signal.h"

namespace tvk58::cli {

namespace {

// The end-of-run counters as said and as the document has them.
QString summaryLine(const Tally& tally) {
    return Tr(msg::kSummary).arg(tally.pass + tally.fail).arg(tally.pass).arg(tally.fail);
}
void fillSummary(const Tally& tally, Output& out) {
    out.Document()["units"] = tally.units;
    out.Document()["pass"] = tally.pass;
    out.Document()["fail"] = tally.fail;
    out.Document()["skipped"] = tally.skipped;
}

} // namespace

// The unit's row into the records and the tally; records that cannot be written (a full disk, a
// store that refuses) end the run before the next module, and the unit is said to be not logged.
Result LogUnit(const UnitRun& unit, StoreClaim* claim, ProductionRecords& records, QMutex& tallies, Tally& tally,
               Output& out) {
    QString error;
    const ProductionStore::Recorded recorded = records.Append(
        unit.row, claim, &error, [&out](const QString& said) { out.Note(said, Level::Warning, "store-waiting"); });
    const QMutexLocker lock(&tallies);
    if (recorded == ProductionStore::Recorded::ClaimLost) {
        // Not a failure of the run: the module is another bench's now, and that one records it.
        ++tally.skipped;
        out.Note(Tr(msg::kNotLogged).arg(unit.row.id).arg(QLatin1String(unit.row.pass ? "PASS" : "FAIL"), error)
                     .section(';', 0, 0),
                 Level::Warning, "claim-lost");
        return {};
    }
    if (recorded != ProductionStore::Recorded::Yes) {
        return Failed(kExitUsage, Tr(msg::kNotLogged)
                                      .arg(unit.row.id)
                                      .arg(QLatin1String(unit.row.pass ? "PASS" : "FAIL"), error));
    }
    tally.units.append(unit.json);
    const QString verdict =
        unit.row.pass ? Tr(msg::kPass).arg(unit.row.id) : Tr(msg::kFail).arg(unit.row.id).arg(unit.row.reason);
    (unit.row.pass ? tally.pass : tally.fail) += 1;
    if (out.json()) {
        // Standard output holds the document alone: the operator sees each unit end here.
        out.Note(verdict);
    } else {
        out.Line(verdict);
    }
    return {};
}

// The end-of-run counters, on standard output and in the document; a failed unit fails the run.
Result Summary(const Tally& tally, Output& out) {
    const QuietSignals quiet; // said once, here or by a second signal
    const QString said = summaryLine(tally);
    out.Line(said);
    if (tally.skipped > 0) {
        out.Note(Tr(msg::kUnitsSkipped).arg(tally.skipped));
    }
    fillSummary(tally, out);
    return tally.fail > 0 ? Result{kExitRefused, said, true, "units-failed"} : Result{};
}

// What a second signal says: the run so far. Published by the main thread only, once the run
// starts and after every unit; the first signal is acknowledged at once, whatever the run is
// waiting for.
void PublishSoFar(const Tally& tally, const Output& out) {
    Output now = out;
    fillSummary(tally, now);
    QStringList notes = {summaryLine(tally)};
    if (tally.skipped > 0) {
        notes << Tr(msg::kUnitsSkipped).arg(tally.skipped);
    }
    const Output::Printed printed = now.Render(Failed(kExitInterrupted, Tr(msg::kEndedAtOnce)), notes);
    PublishLastWords({(Tr(msg::kProduceStopAsked) + '\n').toUtf8(), printed.out, printed.err});
}

} // namespace tvk58::cli
