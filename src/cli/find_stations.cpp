#include "find_stations.h"

#include "find_probe.h"
#include "messages.h"
#include "reasons.h"
#include "stop_signal.h"

#include <QJsonArray>

namespace tvk58::cli {

namespace {

using Event = Diagnostics::Event;

// The number the next event of the line will have.
std::uint64_t nextEvent(const Diagnostics& seen) {
    return seen.FirstEventNumber() + seen.Events().size();
}

// Whether the line brought more than one talker's bytes at the station from event `from` on: a
// second frame of an answer's shape, bytes that make no frame, or a late answer. What came
// before the station's first request is the previous station's and is left out.
bool garbledSince(const Diagnostics& seen, std::uint64_t from, std::uint8_t station,
                  const std::vector<scan::ReadBlock>& reads) {
    bool asked = false;
    std::uint64_t number = seen.FirstEventNumber();
    for (const Event& e : seen.Events()) {
        if (number++ < from) {
            continue;
        }
        if (e.verdict == Diagnostics::Verdict::Request) {
            asked = true;
        } else if (asked && (e.verdict == Diagnostics::Verdict::Junk ||
                             e.verdict == Diagnostics::Verdict::Late)) {
            return true;
        } else if (asked && e.verdict == Diagnostics::Verdict::Outside) {
            for (const auto& read : reads) {
                if (scan::AnswerShape(e.bytes, station, read)) {
                    return true;
                }
            }
        }
    }
    return false;
}

struct Asked {
    std::optional<scan::StationResult> result; // nullopt: stopped before every read was answered
    Result failure;                            // the port went away, or a request did not leave
};

// One station's reads, each waited for no longer than the first byte of an answer takes; a
// station silent to its first read is not asked the others. The plan may grow with the answers
// (bus_scan.h): each read is asked as it appears.
Asked askStation(Master& master, std::uint8_t station, int windowMs) {
    scan::StationScan scan(station);
    const std::uint64_t from = nextEvent(master.Seen());
    bool answered = false;
    for (std::size_t i = 0; i < scan.Reads().size(); ++i) {
        if (StopRequested()) {
            return {};
        }
        const Exchange e = master.ReadBlockOf(station, scan.Reads()[i], windowMs, 0);
        switch (e.status) {
        case Status::Ok:
            scan.Answer(i, e.reply);
            answered = true;
            break;
        case Status::Exception:
            scan.Exception(i, e.exception.code);
            answered = true;
            break;
        case Status::NoReply:
        case Status::BadReply:
            scan.TimedOut(i);
            break;
        default:
            return {std::nullopt, ExchangeFailure(e, PortName(master.CurrentLine().port))};
        }
        if (!answered) {
            // Nothing answers here: the other reads would only wait out their windows too.
            for (std::size_t j = i + 1; j < scan.Reads().size(); ++j) {
                scan.TimedOut(j);
            }
            break;
        }
    }
    // A second module at the station answers after the first: the line is heard for as long as
    // its first byte may take.
    if (answered && !master.HearOthers(windowMs)) {
        return {std::nullopt, Failed(reason::kPortLost, PortName(master.CurrentLine().port))};
    }
    if (garbledSince(master.Seen(), from, station, scan.Reads())) {
        scan.Garbled();
    }
    return {scan.Result(), {}};
}

QString verdictName(scan::Verdict verdict) {
    switch (verdict) {
    case scan::Verdict::Module:
        return QStringLiteral("module");
    case scan::Verdict::Exception:
        return QStringLiteral("exception");
    case scan::Verdict::Collision:
        return QStringLiteral("collision");
    case scan::Verdict::Silent:
        break;
    }
    return QStringLiteral("silent");
}

// The station as a data line, a message and an entry of the document.
void tell(const scan::StationResult& r, Output& out, QJsonArray& stations) {
    const bool module = r.verdict == scan::Verdict::Module;
    const QString baud = r.bitsPerSecond ? QString::number(r.bitsPerSecond) : QStringLiteral("?");
    QString line =
        QStringLiteral("station=%1 verdict=%2").arg(r.station).arg(verdictName(r.verdict));
    if (module) {
        line += QStringLiteral(" id=%1 baud=%2").arg(r.id.value_or(0)).arg(baud);
    }
    out.Line(line);
    switch (r.verdict) {
    case scan::Verdict::Module:
        out.Note(Tr(msg::kStationModule).arg(r.station).arg(r.id.value_or(0)).arg(baud));
        break;
    case scan::Verdict::Exception:
        out.Note(Tr(msg::kStationException).arg(r.station), Level::Warning, "exception");
        break;
    default:
        out.Note(Tr(msg::kStationCollision).arg(r.station), Level::Warning, "collision");
        break;
    }
    QJsonObject entry{{"station", r.station}, {"verdict", verdictName(r.verdict)}};
    entry["id"] = module && r.id ? QJsonValue(int(*r.id)) : QJsonValue(QJsonValue::Null);
    entry["baud"] = module && r.bitsPerSecond ? QJsonValue(qint64(r.bitsPerSecond))
                                              : QJsonValue(QJsonValue::Null);
    stations.append(entry);
}

// "5-9", or "7" for one station.
QString rangeText(const scan::StationRange& range) {
    return range.first == range.last ? QString::number(range.first)
                                     : QStringLiteral("%1-%2").arg(range.first).arg(range.last);
}

} // namespace

Result RunFindStations(Session& session, const StationsOptions& options, Output& out) {
    const scan::StationRange range = options.range;
    QJsonArray stations;
    int scanned = 0;
    int counts[4] = {}; // by verdict
    const auto fill = [&](QJsonObject& document) {
        document["range"] = QJsonObject{{"first", range.first}, {"last", range.last}};
        document["scanned"] = scanned;
        document["stations"] = stations;
    };
    // What a second signal leaves: the stations found so far.
    const auto publish = [&] {
        Output now = out;
        fill(now.Document());
        const Output::Printed printed = now.Render(Failed(kExitInterrupted, Tr(msg::kEndedAtOnce)));
        PublishLastWords({(Tr(msg::kScanStopping) + '\n').toUtf8(), printed.out, printed.err});
    };
    if (Result r = session.Open(); !r.ok()) {
        return r;
    }
    const Line& line = session.line();
    out.Note(Tr(msg::kScanning).arg(rangeText(range), PortName(line.port), LineText(line)));
    // The reply window is the reply time-out, or the wait for a first byte when that is shorter:
    // a silent station costs no more than that and the quiet wait after it.
    const int windowMs = std::min(session.timeoutMs(), FirstByteMs(line, options.latencyMs));
    publish();
    Result result;
    for (int station = range.first; station <= range.last; ++station) {
        const Asked asked = askStation(session.master(), std::uint8_t(station), windowMs);
        if (!asked.failure.ok()) {
            result = asked.failure;
            break;
        }
        if (!asked.result) {
            break; // stopped
        }
        ++scanned;
        ++counts[int(asked.result->verdict)];
        if (asked.result->verdict != scan::Verdict::Silent) {
            tell(*asked.result, out, stations);
            publish();
        }
    }
    session.Close();
    fill(out.Document());
    const int modules = counts[int(scan::Verdict::Module)];
    out.Note(Tr(msg::kScanDone)
                 .arg(scanned)
                 .arg(modules)
                 .arg(counts[int(scan::Verdict::Collision)])
                 .arg(counts[int(scan::Verdict::Exception)]));
    if (!result.ok()) {
        return result;
    }
    if (StopRequested() && scanned < range.Count()) {
        return Failed(kExitInterrupted, Tr(msg::kInterrupted));
    }
    if (modules == 0) {
        return Failed(kExitNoReply, Tr(msg::kNoStationModule).arg(rangeText(range)), "not-found");
    }
    return {};
}

} // namespace tvk58::cli
