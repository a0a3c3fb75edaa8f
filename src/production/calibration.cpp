#include "calibration.h"

#include "messages.h"
#include "module.h"
#include "number_text.h"
#include "reasons.h"
#include "settle.h"

namespace tvk58::cli {

namespace {

const regs::RegisterRow& row(std::uint16_t reg) { return *regs::FindRegister(reg); }

// The new offset that brings the average to the reference, written when the module takes it.
Result correctOffset(Session& session, double reference, double average, double oldOffset,
                     std::optional<double> beforeRun, Output& out) {
    Result result;
    const double newOffset = RoundHalfEven((oldOffset + reference - average) * 10) / 10;
    QString line = Tr(msg::kCalibration)
                       .arg(QString::number(average, 'f', 2), TenthsText(reference), TenthsText(oldOffset),
                            TenthsText(newOffset));
    // The row's offset-before is what the module held before this run; when the profile changed
    // it since, the line says so, so that the two agree.
    if (beforeRun && Tenths(*beforeRun) != Tenths(oldOffset)) {
        line += Tr(msg::kCalibrationBeforeRun).arg(TenthsText(*beforeRun));
    }
    out.Note(line);
    std::uint16_t word = 0;
    const regs::Range limits = row(module::kRegSensorCalibration).range;
    if (newOffset < limits.min - 1e-9 || newOffset > limits.max + 1e-9) {
        result = Failed(reason::kCalibrationOutOfRange, TenthsText(newOffset), TenthsText(limits.min),
                        TenthsText(limits.max));
    } else if (Result r = session.Encode(row(module::kRegSensorCalibration), TenthsText(newOffset).toStdString(), word); !r.ok()) {
        result = r;
    } else {
        result = session.Write(row(module::kRegSensorCalibration), word);
    }
    return result;
}

// With --settle, waits until the reading has settled.
Result settleFirst(Session& session, const ProduceOptions& options, Output& out) {
    if (!options.settle) {
        return {};
    }
    const SettleRule& rule = *options.settle;
    out.Note(Tr(msg::kSettling).arg(QString::number(rule.stable.tolerance), SecondsText(rule.stable.spanMs)));
    const Settling settling = WaitUntilSettled(session, rule, ThreadClock());
    if (settling.result.ok()) {
        out.Note(Tr(msg::kSettled).arg(QString::number(settling.settledAt), SecondsText(settling.waitedMs)));
    }
    return settling.result;
}

} // namespace

double Tenths(double value) {
    return RoundHalfEven(value * 10) / 10;
}

QString TenthsText(double value) { return QString::fromStdString(DecimalText((long long)RoundHalfEven(value * 10))); }

Temperatures AverageTemperature(Session& session, int samples) {
    Temperatures t;
    double sum = 0;
    for (int i = 0; i < samples; ++i) {
        double celsius = 0;
        t.result = ReadTemperature(session, celsius);
        if (!t.result.ok()) {
            return t;
        }
        sum += celsius;
    }
    t.average = sum / samples;
    return t;
}

Result Calibrate(Session& session, const ProduceOptions& options, double heldOffset,
                 std::optional<double> beforeRun, Readings& readings, Output& out) {
    const double reference = *options.referenceTemperature;
    const int samples = options.samples;
    Result result = settleFirst(session, options, out);
    Temperatures before;
    if (result.ok()) {
        before = AverageTemperature(session, samples);
        result = before.result;
    }
    bool corrected = false;
    if (result.ok()) {
        readings.before = before.average;
        result = correctOffset(session, reference, before.average, heldOffset, beforeRun, out);
        corrected = result.ok();
    }
    if (result.ok()) {
        const Temperatures after = AverageTemperature(session, samples);
        result = after.result;
        if (result.ok()) {
            // A failed average has no reading; the row gets one read after the settings.
            readings.after = after.average;
        }
        // The module shows tenths, so an average a hair past the tolerance is still within it.
        if (result.ok() && std::abs(after.average - reference) > options.tolerance + 1e-6) {
            result = Failed(reason::kCalibrationNotReached, QString::number(after.average, 'f', 2),
                            TenthsText(reference), QString::number(options.tolerance));
        }
    }
    if (!result.ok() && !corrected && !std::isnan(readings.before) && std::isnan(readings.after)) {
        readings.after = readings.before; // the offset was not changed: the reading stands
    }
    return result;
}

} // namespace tvk58::cli
