/*
 * Carries out the command line's read, write, dump, restore, find and port-listing commands, from
 * parsed arguments to an exit result. The commands on a session check arguments and files before
 * they open it, so input refused there never reaches the line. Output takes two forms side by
 * side: text lines and notes, and a JSON document filled by key. Write and dump return at the
 * first failed step, while a read goes on field by field and keeps its first failure as the
 * result. Finding and listing work from a port layer instead of a session, and the find only
 * reports what SweepPorts brings back once every port's worker has ended.
 */
#include "commands.h"

#include "files.h"
#include "find_probe.h"
#include "messages.h"
#include "reasons.h"
#include "profile.h"
#include "stable_name.h"
#include "write_ledger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace tvk58::cli {

namespace {

QString nameOf(const regs::RegisterRow& row) {
    // The length is passed along, so the name needs no terminating zero.
    return QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
}

QJsonObject lineJson(const ISerialLayer& layer, const Line& line, int station) {
    return PortJson(line.port, layer.DeviceOf(line.port), line, station);
}

} // namespace

Result RunRead(Session& session, const QStringList& fields, bool all, Output& out) {
    std::vector<const regs::RegisterRow*> rows;
    if (all) {
        rows = ReadableFields();
    }
    // Names are added behind the full list when both are asked for, and a name given twice is read
    // twice. One unknown name ends the command before the port opens.
    for (const QString& name : fields) {
        const auto* field = ReadableField(name.toStdString());
        if (!field) {
            return Failed(kExitUsage, Tr(msg::kUnknownField).arg(name));
        }
        rows.push_back(field);
    }
    if (rows.empty()) {
        return Failed(kExitUsage, Tr(msg::kNothingToRead));
    }
    if (Result r = session.Open(); !r.ok()) {
        return r;
    }
    // The first failure becomes the command's result and its exit code; later ones are only noted.
    // A sensor fault counts as a failure here too.
    Result first;
    const auto reads = session.ReadMany(rows);
    // rows and reads run in step: reads[i] must belong to rows[i].
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& read = reads[i];
        if (!read.tried) {
            // A field that was never asked has no failure of its own, so its entry carries the
            // first one met before it.
            out.Field(*rows[i], FieldFailureJson(*rows[i], first));
            continue;
        }
        Result failure = read.result;
        if (failure.ok() && read.value.kind == Decoded::Kind::SensorFault) {
            // The module answered, but what it measures is no temperature.
            failure = FailedAs(reason::kSensorFault, Tr(msg::kSensorFault).arg(nameOf(*rows[i])));
        }
        if (!failure.ok()) {
            out.Note(failure.message, Level::Error, ResultCode(failure));
            if (first.ok()) {
                first = failure;
            }
        }
        // This tests the read itself and not the failure worked out above. A sensor fault is a
        // read that went well, so its field still goes out with its value, although the command as
        // a whole fails.
        if (!read.result.ok()) {
            out.Field(*rows[i], FieldFailureJson(*rows[i], read.result));
            continue;
        }
        out.Line(nameOf(*rows[i]) + "=" + FieldText(read.value));
        out.Field(*rows[i], FieldJson(read.value));
    }
    first.said = true; // field by field, above
    return first;
}

// Works in two passes: all assignments are parsed, encoded and checked into planned, then the port
// is opened and they are written in the order given. A bad third assignment therefore keeps the
// first two from being written.
Result RunWrite(Session& session, const QStringList& assignments, Output& out) {
    struct Planned {
        const regs::RegisterRow* row;
        QString value;
        std::uint16_t word;
    };
    std::vector<Planned> planned;
    for (const QString& assignment : assignments) {
        const qsizetype eq = assignment.indexOf('=');
        // Refuses both a missing sign (-1) and an empty name (0). Only the first sign splits, so
        // "a=b=c" gives the name "a" and the value "b=c"; an empty value is left for Encode to
        // judge.
        if (eq <= 0) {
            return Failed(kExitUsage, Tr(msg::kNotAssignment).arg(assignment));
        }
        const QString name = assignment.left(eq);
        const QString value = assignment.mid(eq + 1);
        const auto* field = regs::FindByName(name.toStdString());
        if (!field) {
            return Failed(kExitUsage, Tr(msg::kUnknownField).arg(name));
        }
        if (!SettingField(field->name)) {
            return Failed(kExitUsage, Tr(msg::kNotWritable).arg(name));
        }
        std::uint16_t word = 0;
        // Every value is checked before the port opens: a refused one sends nothing at all.
        if (Result r = session.Encode(*field, value.toStdString(), word); !r.ok()) {
            return r;
        }
        // The speed register holds a position in the speed list, so the word is turned into bits
        // per second before the check.
        if (field->reg == module::kRegBaud && !SpeedReachable(module::BaudOfPosition(word))) {
            // The module would take it, but this PC could not reach the module afterwards.
            return Failed(kExitRefused, Tr(msg::kNewSpeedUnsupported).arg(module::BaudOfPosition(word)));
        }
        planned.push_back({field, value, word});
    }
    // Reached only when no assignment was given at all, hence the empty text in the message.
    if (planned.empty()) {
        return Failed(kExitUsage, Tr(msg::kNotAssignment).arg(QString()));
    }
    if (Result r = session.Open(); !r.ok()) {
        return r;
    }
    // The first failure ends the loop. Fields written before it are not put back here, and their
    // lines and entries have already gone out.
    for (const auto& plan : planned) {
        Result r = session.Write(*plan.row, plan.word);
        // No line can make a write look done: what the module holds afterwards is read back, and
        // that is what is reported.
        FieldValue back;
        if (r.ok()) {
            r = session.Read(*plan.row, back);
        }
        // Goes out before the comparison below, so that on a mismatch the document still shows
        // what the module really holds.
        if (r.ok()) {
            out.Field(*plan.row, FieldJson(back));
        }
        // Raw words are compared, not texts: two spellings of a value that encode to the same word
        // count as equal.
        if (r.ok() && back.raw != plan.word) {
            r = FailedAs(reason::kReadBackMismatch,
                         Tr(msg::kReadBackMismatch).arg(nameOf(*plan.row), FieldText(back), plan.value));
        }
        if (!r.ok()) {
            return r;
        }
        out.Line(nameOf(*plan.row) + "=" + FieldText(back));
    }
    return {};
}

Result RunDump(Session& session, const QString& file, Output& out) {
    // Before the module is read: a target that cannot take the profile costs nothing.
    if (Result r = CheckSaveTarget(file); !r.ok()) {
        return r;
    }
    if (Result r = session.Open(); !r.ok()) {
        return r;
    }
    Profile profile;
    if (Result r = ReadProfile(session, profile); !r.ok()) {
        return r;
    }
    const QByteArray bytes = ProfileBytes(profile);
    QSaveFile saved(file);
    // The order matters: QSaveFile writes to a temporary file, and only commit() puts it in place
    // of the target. A failed open or a short write skips the commit, and the file that was there
    // before stays as it was.
    if (!saved.open(QIODevice::WriteOnly) || saved.write(bytes) != bytes.size() || !saved.commit()) {
        return Failed(kExitUsage, Tr(msg::kCannotWrite).arg(file));
    }
    out.Note(Tr(msg::kDumped).arg(profile.fields.size()).arg(file));
    // Parsed back from the bytes just saved, so the document and the file cannot differ.
    out.Document()["profile"] = QJsonDocument::fromJson(bytes).object();
    out.Document()["file"] = file;
    return {};
}

Result RunRestore(Session& session, const QString& file, bool dryRun, Output& out) {
    QByteArray bytes;
    // The file is read, with a limit on its size, and parsed before the port opens: an unusable
    // profile costs no traffic on the line.
    if (Result r = ReadRegularFile(file, kMaxProfileBytes, bytes); !r.ok()) {
        return r;
    }
    Profile profile;
    if (Result r = ParseProfile(bytes, profile); !r.ok()) {
        return r;
    }
    if (Result r = session.Open(); !r.ok()) {
        return r;
    }
    WriteLedger ledger(out);
    const Applied applied = ApplyProfile(session, profile, dryRun, out, ledger);
    const auto changesJson = [](const std::vector<Change>& changes) {
        QJsonArray array;
        for (const auto& change : changes) {
            array.append(QJsonObject{{"field", nameOf(*change.row)},
                                     {"module", ShownEntry(*change.row, change.current)},
                                     {"profile", ShownEntry(*change.row, change.wanted)}});
        }
        return array;
    };
    // The document is filled before the result is looked at, so a restore that failed still
    // reports its differences. "differences" is there even when empty, "mismatches" only when
    // there are some.
    out.Document()["dry-run"] = dryRun;
    out.Document()["differences"] = changesJson(applied.changes);
    if (!applied.mismatches.empty()) {
        out.Document()["mismatches"] = changesJson(applied.mismatches);
    }
    // Said only when something was really changed: not for a dry run, nor for a module that
    // already matched the profile.
    if (applied.result.ok() && !dryRun && !applied.changes.empty()) {
        out.Note(Tr(msg::kRestored).arg(applied.changes.size()));
    }
    return applied.result;
}

namespace {

// One module found on port: its line on standard output, a warning when its station is not yet
// in force, and its entry of the document's "found".
QJsonObject reportFound(QtSerialLayer& layer, int port, const FoundModule& a, Output& out) {
    const Line& line = a.line;
    const std::string device = layer.DeviceOf(port);
    out.Line(QStringLiteral("port=%1 device=%2 baud=%3 parity=%4 stop=%5 station=%6 id=%7")
                 .arg(PortName(port), QString::fromStdString(device))
                 .arg(line.baud)
                 .arg(ParityName(line.parity))
                 .arg(line.stopBits)
                 .arg(a.station)
                 .arg(a.id));
    if (!a.stationInForce) {
        out.Note(Tr(msg::kStationNotInForce).arg(a.station), Level::Warning,
                 "station-not-in-force");
    }
    QJsonObject entry = lineJson(layer, line, a.station);
    entry["id"] = int(a.id);
    entry["station-in-force"] = a.stationInForce;
    return entry;
}

} // namespace

Result RunFind(std::shared_ptr<QtSerialLayer> layer, const FindOptions& options, Output& out) {
    QJsonArray found;
    std::vector<Result> unopened; // the ports that would not open, and why
    // All ports are announced first, because the sweep below blocks until the last of them is
    // done.
    for (int port : options.ports) {
        out.Note(Tr(msg::kSearching).arg(PortName(port)));
    }
    const ProbeOptions probe{options.all, options.latencyMs, options.echo, options.trace};
    const std::vector<PortSweep> sweeps = SweepPorts(layer->Map(), options.ports, probe);
    if (options.stats) {
        Diagnostics::Counters seen;
        for (const PortSweep& sweep : sweeps) {
            seen.Add(sweep.seen);
        }
        ReportStats(seen, out);
    }
    for (const PortSweep& sweep : sweeps) {
        const int port = sweep.port;
        // Set only when a port went through its whole list of settings without a find. A port
        // stopped early by a find elsewhere was not fully searched and is not called silent.
        if (sweep.finished) {
            out.Note(Tr(msg::kPortSilent).arg(PortName(port)));
        }
        if (!sweep.opened) {
            unopened.push_back(sweep.openFailure);
        }
        if (!sweep.found) {
            continue;
        }
        // The module that ended the port's sweep comes first, followed by others heard at the same
        // line setting.
        std::vector<FoundModule> modules{*sweep.found};
        modules.insert(modules.end(), sweep.others.begin(), sweep.others.end());
        for (const FoundModule& a : modules) {
            found.append(reportFound(*layer, port, a, out));
        }
    }
    out.Document()["found"] = found;
    // One module on any port makes the command succeed, whatever the other ports did.
    if (!found.isEmpty()) {
        return {};
    }
    // A port that would not open was never searched: that, not "no module", is the answer.
    if (options.ports.size() == 1 && unopened.size() == 1) {
        return unopened.front();
    }
    // With several ports, each one that would not open becomes a warning, and the result stays
    // "not-found".
    for (const Result& r : unopened) {
        out.Note(r.message, Level::Warning, r.code);
    }
    return Failed(kExitNoReply, Tr(msg::kNotFound), "not-found");
}

namespace {

// These words go into both the text line and the document. A code without a case of its own comes
// out as "failed".
QString openState(int result) {
    switch (result) {
    case kSioOk:
        return "ok";
    case kSioInUse:
        return "busy";
    case kSioNoPermission:
        return "no-permission";
    case kSioBadPort:
        return "missing";
    default:
        return "failed";
    }
}

} // namespace

Result RunPorts(ISerialLayer& layer, const std::vector<int>& ports, Output& out) {
    QJsonArray list;
    for (int port : ports) {
        const QString path = QString::fromStdString(layer.DeviceOf(port));
        const std::string behind = DeviceBehind(path.toStdString());
        // A device that is not there is named as the map has it.
        const QString device = behind.empty() ? path : QString::fromStdString(behind);
        const QString stable = QString::fromStdString(layer.StableNameOf(port));
        // The state is found by really opening the port, so one that opens must be closed again
        // before the next is tried.
        const int opened = layer.sio_open(port);
        if (opened == kSioOk) {
            layer.sio_close(port);
        }
        const QString state = openState(opened);
        // Asked for only when the port is in use, and still empty when no holder could be named.
        // The program's name is looked up only once a holder is known.
        std::optional<long> holder;
        if (opened == kSioInUse) {
            holder = layer.HolderOf(port);
        }
        // One arg() call with all five texts replaces the markers in a single pass, so a percent
        // sign in a path is not taken for a marker. The holder is appended afterwards for the same
        // reason.
        QString text = QStringLiteral("port=%1 path=%2 device=%3 stable=%4 open=%5")
                           .arg(PortName(port), path, device, stable.isEmpty() ? "-" : stable, state);
        QJsonObject entry;
        entry["name"] = PortName(port);
        entry["path"] = path;
        entry["device"] = device;
        // A port without a stable name gets null here, while the text line shows "-".
        entry["stable-name"] = stable.isEmpty() ? QJsonValue() : QJsonValue(stable);
        entry["open"] = state;
        if (holder.has_value()) {
            const long pid = holder.value();
            text += QStringLiteral(" holder=%1").arg(pid);
            // QJsonValue has no constructor for long, and the conversion would be ambiguous
            // without the cast.
            entry["holder"] = qint64(pid);
            if (const std::string program = layer.HolderProgramOf(port); !program.empty()) {
                text += QStringLiteral(" holder-program=%1").arg(QString::fromStdString(program));
                entry["holder-program"] = QString::fromStdString(program);
            }
        }
        out.Line(text);
        list.append(entry);
    }
    out.Document()["ports"] = list;
    return {};
}

} // namespace tvk58::cli

