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

QString averageText(double value) { return std::isnan(value) ? QString() : QString::number(value, 'f', 2); }

QString readText(Session& session, std::uint16_t reg, Result& result) {
    FieldValue value;
    if (result.ok()) {
        result = session.Read(row(reg), value);
    }
    return result.ok() ? FieldText(value) : QString();
}

// The settings as the module holds them at the end, whatever happened before; a line change
// that did not verify has closed the port, and the module may still answer where it was.
Result readSettingsAfter(Session& session, const Connection& line, LogRow& logRow) {
    if (!session.master().IsOpen()) {
        session.setStation(line.station);
        session.OpenAt(line.line);
    }
    const std::pair<std::uint16_t, QString*> fields[] = {
        {module::kRegStation, &logRow.station}, {module::kRegBaud, &logRow.baud},
        {module::kRegParity, &logRow.parity},   {module::kRegStopBits, &logRow.stop},
        {module::kRegSensorCalibration, &logRow.offsetAfter}, {module::kRegSensorType, &logRow.sensor}};
    std::vector<const regs::RegisterRow*> rows;
    for (const auto& field : fields) {
        rows.push_back(&row(field.first));
    }
    const auto reads = session.ReadMany(rows);
    Result settings;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool ok = reads[i].tried && reads[i].result.ok();
        *fields[i].second = ok ? FieldText(reads[i].value) : QString();
        if (settings.ok() && !reads[i].result.ok()) {
            settings = reads[i].result;
        }
    }
    return settings;
}

// The unit's outcome and the time it ended in its row, and the row as the JSON document has it:
// the log's columns, named with hyphens.
QJsonObject finishRow(LogRow& logRow, const Result& result, const Readings& readings) {
    logRow.temperatureBefore = averageText(readings.before);
    logRow.temperature = averageText(readings.after);
    logRow.pass = result.ok();
    logRow.reason = result.message;
    // The failure's word, as the document's messages and exit name it: stable for scripts and queries.
    logRow.reasonCode = result.ok() ? QString() : ResultCode(result);
    const QDateTime now = QDateTime::currentDateTime();
    logRow.time = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);

    // The log's columns by the same names, numbers as numbers; what was not read is null.
    const auto number = [](const QString& text) {
        const auto value = ReadNumber(text.toStdString());
        return value ? QJsonValue(*value) : text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
    };
    return QJsonObject{{"time", logRow.time},
                       {"id", int(logRow.id)},
                       {"station", number(logRow.station)},
                       {"baud", number(logRow.baud)},
                       {"parity", logRow.parity.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(logRow.parity)},
                       {"stop", number(logRow.stop)},
                       {"temperature", number(logRow.temperature)},
                       {"offset-before", number(logRow.offsetBefore)},
                       {"offset-after", number(logRow.offsetAfter)},
                       {"result", logRow.pass ? "PASS" : "FAIL"},
                       {"reason", logRow.reason},
                       {"reason-code", logRow.reasonCode},
                       {"temperature-before", number(logRow.temperatureBefore)},
                       {"reference", number(logRow.reference)},
                       {"samples", logRow.samples},
                       {"sensor", logRow.sensor.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(logRow.sensor)},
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
    logRow.offsetBefore = readText(session, module::kRegSensorCalibration, run.result);
    Readings readings;

    // The offset the module holds: as read, or as the profile put it and read it back.
    std::optional<double> heldOffset = ReadNumber(logRow.offsetBefore.toStdString());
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
            run.result = Calibrate(session, options, *heldOffset, logRow.offsetBefore, readings, out);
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
    const Result settings = readSettingsAfter(session, line, logRow);
    if (run.result.ok() && !settings.ok()) {
        run.result = settings;
    }
    if (settings.ok() && std::isnan(readings.after)) {
        // A unit that failed before its reading still has one in its row when it answers.
        const Temperatures once = AverageTemperature(session, 1);
        readings.after = once.result.ok() ? once.average : readings.after;
    }
    run.json = finishRow(logRow, run.result, readings);
    return run;
}

} // namespace tvk58::cli
