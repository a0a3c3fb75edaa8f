#include "set_line.h"

#include "messages.h"
#include "reasons.h"
#include "write_ledger.h"

#include <QDeadlineTimer>

namespace tvk58::cli {

namespace {

QString nameOf(const regs::RegisterRow& row) {
    return QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
}

const regs::RegisterRow& row(std::uint16_t reg) { return *regs::FindRegister(reg); }

QJsonObject lineJson(const ISerialLayer& layer, const Line& line, int station) {
    return PortJson(line.port, layer.DeviceOf(line.port), line, station);
}

struct PlannedWrite {
    const regs::RegisterRow* row;
    std::uint16_t word;
    QString value; // as the summary of an interrupted run names it
};

// The value words of the new settings, every one checked before anything is written.
Result planLineWrites(Session& session, const NewLine& wanted, std::vector<PlannedWrite>& planned) {
    const auto plan = [&](std::uint16_t reg, const std::string& value) {
        std::uint16_t word = 0;
        Result r = session.Encode(row(reg), value, word);
        if (r.ok()) {
            planned.push_back({&row(reg), word, QString::fromStdString(value)});
        }
        return r;
    };
    if (wanted.station) {
        if (Result r = plan(module::kRegStation, std::to_string(*wanted.station)); !r.ok()) {
            return r;
        }
    }
    if (wanted.baud) {
        if (!SpeedReachable(*wanted.baud)) {
            // The module would take it, but this PC could not reach the module afterwards.
            return Failed(kExitRefused, Tr(msg::kNewSpeedUnsupported).arg(*wanted.baud));
        }
        if (Result r = plan(module::kRegBaud, std::to_string(*wanted.baud)); !r.ok()) {
            return r;
        }
    }
    if (wanted.parity) {
        if (Result r = plan(module::kRegParity, std::string(module::kParityEntries[std::size_t(*wanted.parity)])); !r.ok()) {
            return r;
        }
    }
    if (wanted.stopBits) {
        if (Result r = plan(module::kRegStopBits, *wanted.stopBits == 2 ? "2.0" : "1.0"); !r.ok()) {
            return r;
        }
    }
    return {};
}

// The module before the change: its ID and the station it holds.
Result readModuleBefore(Session& session, std::uint16_t& id, int& station) {
    if (!session.master().IsOpen()) {
        if (Result r = session.Open(); !r.ok()) {
            return r;
        }
    }
    if (Result r = session.ReadId(id); !r.ok()) {
        return r;
    }
    FieldValue oldStationValue;
    if (Result r = session.Read(row(module::kRegStation), oldStationValue); !r.ok()) {
        return r;
    }
    station = oldStationValue.raw;
    return {};
}

// The connection options that reach the module at a line and station.
QString reachOptions(const Line& line, int station) {
    return QStringLiteral("--baud %1 --parity %2 --stop %3 --station %4")
        .arg(line.baud)
        .arg(ParityName(line.parity))
        .arg(line.stopBits)
        .arg(station);
}

// The module is still at its old line and station, for the summary of a run cut short.
void atOldSettings(const ISerialLayer& layer, WriteLedger& ledger, const Line& line, int station,
                   QStringList before = {}) {
    before << Tr(msg::kAtOldSettings).arg(reachOptions(line, station));
    ledger.SetWhere(before, lineJson(layer, line, station));
}

// The module before and after the change.
struct LineChange {
    Line oldLine;
    int oldStation = 0;
    Line newLine;
    int newStation = 0;
};

// A stop before the restart: the setting mode is left again, so that the module goes on at its old
// settings; what was written stays stored and takes effect at its next restart.
Result leaveSettingMode(Session& session, WriteLedger& ledger, const LineChange& change,
                        bool valuesWritten) {
    const auto& settingMode = row(module::kRegSettingMode);
    const std::uint16_t leave = settingMode.set[1].fixedValue;
    const int item = ledger.Plan(nameOf(settingMode), QString::number(leave));
    ledger.Sending(item);
    QStringList where;
    if (Result r = session.Write(settingMode, leave); r.ok()) {
        ledger.Confirmed(item);
        where << Tr(msg::kSettingModeLeft);
    } else {
        where << Tr(msg::kSettingModeNotLeft).arg(r.message);
    }
    if (valuesWritten) {
        where << Tr(msg::kTakeEffectAtRestart);
    }
    atOldSettings(session.layer(), ledger, change.oldLine, change.oldStation, where);
    return ledger.Stopped();
}

// Enters the setting mode, writes the planned values and restarts the module. A stop asked for
// by Ctrl+C comes between two writes, the one in progress answered; before the restart it
// leaves the setting mode again.
Result writeAndRestart(Session& session, const std::vector<PlannedWrite>& planned,
                       WriteLedger& ledger, const LineChange& change) {
    const auto& settingMode = row(module::kRegSettingMode);
    const auto& restart = row(module::kRegRestart);
    const std::uint16_t enterWord = settingMode.set[0].fixedValue;
    const int enter = ledger.Plan(nameOf(settingMode), QString::number(enterWord));
    std::vector<int> items;
    for (const auto& p : planned) {
        items.push_back(ledger.Plan(nameOf(*p.row), p.value));
    }
    const int restartItem = ledger.Plan(nameOf(restart));
    if (!ledger.Send(enter)) {
        return ledger.Stopped();
    }
    atOldSettings(session.layer(), ledger, change.oldLine, change.oldStation, {Tr(msg::kMayBeInSettingMode)});
    if (Result r = session.Write(settingMode, enterWord); !r.ok()) {
        return r;
    }
    ledger.Confirmed(enter);
    QStringList inSettingMode{Tr(msg::kInSettingMode)};
    atOldSettings(session.layer(), ledger, change.oldLine, change.oldStation, inSettingMode);
    for (std::size_t i = 0; i < planned.size(); ++i) {
        if (!ledger.Send(items[i])) {
            return leaveSettingMode(session, ledger, change, i > 0);
        }
        if (Result r = session.Write(*planned[i].row, planned[i].word); !r.ok()) {
            return r;
        }
        ledger.Confirmed(items[i]);
        if (i == 0) {
            inSettingMode << Tr(msg::kTakeEffectAtRestart);
            atOldSettings(session.layer(), ledger, change.oldLine, change.oldStation, inSettingMode);
        }
    }
    if (!ledger.Send(restartItem)) {
        return leaveSettingMode(session, ledger, change, !planned.empty());
    }
    // From the moment the restart code is on its way the module is taken to be at the new line.
    ledger.SetWhere({Tr(msg::kAtNewSettings).arg(reachOptions(change.newLine, change.newStation))},
                    lineJson(session.layer(), change.newLine, change.newStation));
    if (Result r = session.Write(restart, restart.set[0].fixedValue, 0); !r.ok() && r.exit != kExitNoReply) {
        return r; // a module that restarts before it echoes is fine; one that refuses is not
    }
    ledger.Confirmed(restartItem);
    return {};
}

// Why the module did not answer as itself at the new settings, or nothing when it did; the
// restart may take it until restartWaitMs to answer again.
std::optional<QString> notVerified(Session& session, const Line& newLine, std::uint8_t station,
                                   int restartWaitMs, std::uint16_t id, const WriteLedger& ledger) {
    if (Result r = session.OpenAt(newLine); !r.ok()) {
        return r.message;
    }
    session.setStation(station);
    QDeadlineTimer deadline(restartWaitMs);
    std::uint16_t newId = 0;
    Result verified;
    do {
        verified = session.ReadId(newId, 0); // each silent try waits out its time-out
    } while (verified.exit == kExitNoReply && !deadline.hasExpired() && ledger.GoOn());
    if (!verified.ok()) {
        return Tr(msg::kLineNotVerified);
    }
    if (newId != id) {
        return Tr(msg::kOtherModule).arg(newId).arg(id);
    }
    return std::nullopt;
}

QString settingsNote(const Message& text, const Line& line, int station) {
    return Tr(text).arg(station).arg(PortName(line.port), QString::number(line.baud),
                                     ParityName(line.parity) + " " + QString::number(line.stopBits));
}

// The line the module is to be at: the old one with what is wanted changed.
Line lineWanted(const Line& oldLine, const NewLine& wanted) {
    Line newLine = oldLine;
    newLine.baud = wanted.baud.value_or(oldLine.baud);
    newLine.parity = wanted.parity.value_or(oldLine.parity);
    newLine.stopBits = wanted.stopBits.value_or(oldLine.stopBits);
    return newLine;
}

// The module found as itself at the new settings: the line and station that reach it now.
void sayVerified(Output& out, const Line& newLine, int newStation, std::uint16_t id) {
    out.Note(Tr(msg::kLineVerified).arg(id));
    out.Line(QStringLiteral("port=%1 baud=%2 parity=%3 stop=%4 station=%5 id=%6")
                 .arg(PortName(newLine.port))
                 .arg(newLine.baud)
                 .arg(ParityName(newLine.parity))
                 .arg(newLine.stopBits)
                 .arg(newStation)
                 .arg(id));
}

} // namespace

Result RunSetLine(Session& session, const NewLine& wanted, Output& out, SetLineAs as) {
    if (!wanted.station && !wanted.baud && !wanted.parity && !wanted.stopBits) {
        return Failed(kExitUsage, Tr(msg::kNothingToSet));
    }
    const Line oldLine = session.line();
    const Line newLine = lineWanted(oldLine, wanted);
    std::vector<PlannedWrite> planned;
    if (Result r = planLineWrites(session, wanted, planned); !r.ok()) {
        return r;
    }
    WriteLedger ledger(out, as == SetLineAs::Command ? WriteLedger::OnSignal::Stop
                                                     : WriteLedger::OnSignal::Finish);
    atOldSettings(session.layer(), ledger, oldLine, session.station());
    std::uint16_t id = 0;
    int oldStation = 0;
    if (Result r = readModuleBefore(session, id, oldStation); !r.ok()) {
        return r;
    }
    atOldSettings(session.layer(), ledger, oldLine, oldStation);
    const int newStation = wanted.station.value_or(oldStation);
    // The check after the restart goes to the new address when there is one, so that it is the
    // address, not the broadcast, that answers.
    const std::uint8_t verifyStation = wanted.station ? std::uint8_t(*wanted.station) : session.station();
    out.Document()["id"] = int(id);
    out.Document()["old"] = lineJson(session.layer(), oldLine, oldStation);
    out.Document()["new"] = lineJson(session.layer(), newLine, newStation);

    const LineChange change{oldLine, oldStation, newLine, newStation};
    if (Result r = writeAndRestart(session, planned, ledger, change); !r.ok()) {
        return r;
    }
    session.Close();
    if (!ledger.GoOn()) {
        return ledger.Stopped();
    }

    const auto why = notVerified(session, newLine, verifyStation, wanted.restartWaitMs, id, ledger);
    if (why) {
        session.Close();
        if (!ledger.GoOn()) {
            return ledger.Stopped(); // the wait for the module was cut short, not failed
        }
        out.Note(settingsNote(msg::kLineOld, oldLine, oldStation), Level::Error);
        out.Note(settingsNote(msg::kLineNew, newLine, newStation), Level::Error);
        return FailedAs(reason::kNotVerified, *why);
    }
    sayVerified(out, newLine, newStation, id);
    if (as == SetLineAs::Command) {
        session.Close();
    }
    return {};
}

} // namespace tvk58::cli
