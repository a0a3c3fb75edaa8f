#include "produce_unit.h"

#include "calibration.h"
#include "module.h"
#include "number_text.h"
#include "reasons.h"
#include "set_line.h"
#include "write_ledger.h"

#include <QDateTime>

#include <cmath>

namespace tvk58::cli {

namespace {

const regs::RegisterRow& row(std::uint16_t reg) { return *regs::FindRegister(reg); }

// The values the row's texts are made from, kept beside them so that the document takes its
// numbers as they were read and measured; a field that was not read has none.
struct RowValues {
    std::optional<FieldValue> station, baud, parity, stop, offsetBefore, offsetAfter, sensor;
    std::optional<double> temperatureBefore, temperature, reference;
};

std::optional<double> numberOf(const std::optional<FieldValue>& value) {
    return value ? value->Number() : std::nullopt;
}

QString averageText(double average) {
    return std::isnan(average) ? QString() : QString::number(average, 'f', 2);
}

// The number of averageText's text: the average rounded to hundredths by its exact binary value,
// a half away from zero, as the text's digits are. Rounding x * 100 would not do: the product of
// 23.274999999999999 is 2327.5, which rounds up where its text says 23.27.
std::optional<double> hundredths(double average) {
    if (std::isnan(average)) {
        return std::nullopt;
    }
    const double scaled = average * 100;
    const double error = std::fma(average, 100, -scaled); // what the product lost to rounding
    const bool shortOfHalf = // the product came to a half the average falls short of
        std::abs(scaled - std::trunc(scaled)) == 0.5 && (scaled > 0 ? error < 0 : error > 0);
    return (shortOfHalf ? std::trunc(scaled) : std::round(scaled)) / 100;
}

// A field read for the row: its value, with its text in the row; none when the read fails or an
// earlier step did.
std::optional<FieldValue> readField(Session& session, std::uint16_t reg, Result& result,
                                    QString& text) {
    FieldValue value;
    if (result.ok()) {
        result = session.Read(row(reg), value);
    }
    text = result.ok() ? FieldText(value) : QString();
    return result.ok() ? std::optional<FieldValue>(value) : std::nullopt;
}

// The settings as the module holds them at the end, whatever happened before; a line change
// that did not verify has closed the port, and the module may still answer where it was.
Result readSettingsAfter(Session& session, const Connection& line, LogRow& logRow,
                         RowValues& values) {
    if (!session.master().IsOpen()) {
        session.setStation(line.station);
        session.OpenAt(line.line);
    }
    const struct {
        std::uint16_t reg;
        QString* text;
        std::optional<FieldValue>* value;
    } fields[] = {{module::kRegStation, &logRow.station, &values.station},
                  {module::kRegBaud, &logRow.baud, &values.baud},
                  {module::kRegParity, &logRow.parity, &values.parity},
                  {module::kRegStopBits, &logRow.stop, &values.stop},
                  {module::kRegSensorCalibration, &logRow.offsetAfter, &values.offsetAfter},
                  {module::kRegSensorType, &logRow.sensor, &values.sensor}};
    std::vector<const regs::RegisterRow*> rows;
    for (const auto& field : fields) {
        rows.push_back(&row(field.reg));
    }
    const auto reads = session.ReadMany(rows);
    Result settings;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool ok = reads[i].tried && reads[i].result.ok();
        *fields[i].value = ok ? std::optional<FieldValue>(reads[i].value) : std::nullopt;
        *fields[i].text = ok ? FieldText(reads[i].value) : QString();
        if (settings.ok() && !reads[i].result.ok()) {
            settings = reads[i].result;
        }
    }
    return settings;
}

// The unit's outcome and the time it ended in its row, and the row as the JSON document has it:
// the log's columns, named with hyphens.
QJsonObject finishRow(LogRow& logRow, RowValues& values, const Result& result,
                      const Readings& readings) {
    values.temperatureBefore = hundredths(readings.before);
    values.temperature = hundredths(readings.after);
    logRow.temperatureBefore = averageText(readings.before);
    logRow.temperature = averageText(readings.after);
    logRow.pass = result.ok();
    logRow.reason = result.message;
    // The failure's word, as the document's messages and exit name it: stable for scripts and queries.
    logRow.reasonCode = result.ok() ? QString() : ResultCode(result);
    const QDateTime now = QDateTime::currentDateTime();
    logRow.time = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);

    // The log's columns by the same names, numbers as numbers; what was not read is null.
    const auto text = [](const std::optional<FieldValue>& value) {
        return value ? QJsonValue(FieldText(*value)) : QJsonValue(QJsonValue::Null);
    };
    // A field without a number (the error mark, a value without an entry) as its text.
    const auto number = [&text](const std::optional<FieldValue>& value) {
        const auto x = numberOf(value);
        return x ? QJsonValue(*x) : text(value);
    };
    const auto measured = [](std::optional<double> x) {
        return x ? QJsonValue(*x) : QJsonValue(QJsonValue::Null);
    };
    return QJsonObject{{"time", logRow.time},
                       {"id", int(logRow.id)},
                       {"station", number(values.station)},
                       {"baud", number(values.baud)},
                       {"parity", text(values.parity)},
                       {"stop", number(values.stop)},
                       {"temperature", measured(values.temperature)},
                       {"offset-before", number(values.offsetBefore)},
                       {"offset-after", number(values.offsetAfter)},
                       {"result", logRow.pass ? "PASS" : "FAIL"},
                       {"reason", logRow.reason},
                       {"reason-code", logRow.reasonCode},
                       {"temperature-before", measured(values.temperatureBefore)},
                       {"reference", measured(values.reference)},
                       {"samples", logRow.samples},
                       {"sensor", text(values.sensor)},
                       {"profile", logRow.profile},
                       {"profile-sha256", logRow.profileSha256},
                       {"tool-version", logRow.toolVersion},
                       {"bench", logRow.bench},
                       {"operator", logRow.operator_},
                       {"port", logRow.port}};
}

// The sensor offset a profile puts on a module, if it holds one.
std::optional<double> profileOffset(const Profile& profile) {
    for (const ProfileField& field : profile.fields) {
        if (field.row->reg == module::kRegSensorCalibration && field.value) {
            return ReadNumber(*field.value);
        }
    }
    return std::nullopt;
}

} // namespace

UnitRun RunUnit(Session& session, const Connection& line, std::uint16_t id, const LogRow& traced,
                const ProduceOptions& options, const std::optional<Profile>& profile, Output& out) {
    UnitRun run;
    LogRow& logRow = run.row;
    logRow = traced;
    logRow.id = id;
    RowValues values;
    values.offsetBefore =
        readField(session, module::kRegSensorCalibration, run.result, logRow.offsetBefore);
    // The reference as the row has it, in the module's tenths.
    if (options.referenceTemperature) {
        values.reference = Tenths(*options.referenceTemperature);
    }
    Readings readings;

    // The offset the module holds: as read, or as the profile put it and read it back.
    const std::optional<double> offsetBefore = numberOf(values.offsetBefore);
    std::optional<double> heldOffset = offsetBefore;
    if (run.result.ok() && profile) {
        WriteLedger ledger(out, WriteLedger::OnSignal::Finish);
        run.result = ApplyProfile(session, *profile, false, out, ledger).result;
        if (const auto profiled = profileOffset(*profile)) {
            heldOffset = profiled;
        }
    }
    if (run.result.ok() && options.referenceTemperature) {
        if (!heldOffset) {
            run.result = Failed(reason::kBadReply); // the module's offset is always a number
        } else {
            run.result = Calibrate(session, options, *heldOffset, offsetBefore, readings, out);
        }
    }
    if (run.result.ok() && options.stationAfter) {
        NewLine wanted;
        wanted.station = *options.stationAfter;
        wanted.restartWaitMs = options.restartWaitMs;
        run.result = RunSetLine(session, wanted, out, SetLineAs::ProductionStep);
    }
    if (run.result.ok() && std::isnan(readings.after)) {
        // One reading, for a unit that was not calibrated.
        const Temperatures once = AverageTemperature(session, 1);
        run.result = once.result;
        if (run.result.ok()) {
            readings.after = once.average;
        }
    }
    const Result settings = readSettingsAfter(session, line, logRow, values);
    if (run.result.ok() && !settings.ok()) {
        run.result = settings;
    }
    if (settings.ok() && std::isnan(readings.after)) {
        // A unit that failed before its reading still has one in its row when it answers.
        const Temperatures once = AverageTemperature(session, 1);
        readings.after = once.result.ok() ? once.average : readings.after;
    }
    run.json = finishRow(logRow, values, run.result, readings);
    return run;
}

} // namespace tvk58::cli
