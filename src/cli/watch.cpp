#include "watch.h"

#include "csv.h"
#include "files.h"
#include "messages.h"
#include "production_log.h"
#include "stop_signal.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <unistd.h>

namespace tvk58::cli {

std::int64_t SampleSchedule::Next(std::int64_t endMs) {
    ++m_slot;
    const std::int64_t due = m_start + m_slot * m_interval;
    m_overran = endMs > due;
    if (!m_overran) {
        return due;
    }
    m_slot = (endMs - m_start) / m_interval; // the interval the next sample starts in
    return endMs;
}

namespace {

// Enough for the header line however a spreadsheet may have saved it.
constexpr qint64 kHeadBytes = 4096;

// What changes by itself: the temperatures and the resistance.
constexpr std::uint16_t kMeasurements[] = {module::kRegTemperature, module::kRegModuleTemperature,
                                           module::kRegResistance};

QString nameOf(const regs::RegisterRow& row) {
    return QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
}

// A failed read as scripts tell it apart; the exit code already sorts the failures.
QString statusOf(const Result& failure) {
    switch (failure.exit) {
    case kExitOk:
        return QStringLiteral("ok");
    case kExitNoReply:
        return QStringLiteral("no-reply");
    case kExitRefused:
        return QStringLiteral("refused");
    case kExitPort:
        return QStringLiteral("port-lost");
    default:
        return QStringLiteral("failed");
    }
}

// The CSV of a watch: appended to, never rewritten, so that naming a file that holds something
// else costs nothing; a new file gets the byte-order mark and the header first.
class WatchCsv {
public:
    WatchCsv() = default;
    ~WatchCsv() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    WatchCsv(const WatchCsv&) = delete;
    WatchCsv& operator=(const WatchCsv&) = delete;

    Result Open(const QString& path, const QStringList& header);
    // One row in one write: a reader of the file sees every row whole as soon as it is sampled.
    Result Append(const QStringList& fields) const {
        const int failure = WriteAll(m_fd, ProductionLog::Line(fields));
        return failure == 0
                   ? Result{}
                   : Failed(kExitUsage, Tr(msg::kCsvNotWritten).arg(FileErrorText(failure)));
    }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

Result WatchCsv::Open(const QString& path, const QStringList& header) {
    const auto refused = [&path](const QString& why) {
        return Failed(kExitUsage, Tr(msg::kCannotWrite).arg(path + ": " + why));
    };
    QString why;
    m_fd = OpenAppendFile(path, Tr(msg::kCsvIsLink), &why);
    if (m_fd < 0) {
        return refused(why);
    }
    // The first line is looked at before the end, so a large file that is no such CSV is refused
    // without reading it all.
    QByteArray head;
    if (const int failure = ReadFrom(m_fd, 0, kHeadBytes, head); failure != 0) {
        return refused(FileErrorText(failure));
    }
    QByteArray missing;
    const QByteArray top = QByteArray(kUtf8Bom.data(), qsizetype(kUtf8Bom.size())) + ProductionLog::Line(header);
    if (top.startsWith(head)) {
        missing = top.mid(head.size()); // a new file, or a header cut short
    } else {
        const QByteArray unmarked = head.startsWith(kUtf8Bom.data()) ? head.mid(qsizetype(kUtf8Bom.size())) : head;
        const qsizetype end = unmarked.indexOf('\n');
        if (end < 0 || ProductionLog::Fields(QString::fromUtf8(unmarked.left(end))) != header) {
            return refused(Tr(msg::kNotThisCsv).arg(header.join(',')));
        }
        // A row cut short by a full disk is closed off, so the next one starts on its own line.
        QByteArray last;
        const off_t size = ::lseek(m_fd, 0, SEEK_END);
        if (const int failure = ReadFrom(m_fd, size - 1, 1, last); failure != 0) {
            return refused(FileErrorText(failure));
        }
        if (last != "\n") {
            missing = last == "\r" ? "\n" : "\r\n";
        }
    }
    if (const int failure = WriteAll(m_fd, missing); failure != 0) {
        return refused(FileErrorText(failure));
    }
    return {};
}

// One sample: its time, each field's text and JSON, and how it went.
struct Sample {
    QString time;
    QStringList texts; // empty for a field without a value
    QJsonObject fields;
    Result failure; // the first field's failure, or ok
    bool answered = false; // some field has a value
    bool whole = true;     // every field has one
};

// "2026-12-31T18:53:33.123+08:00": the local time with its offset from UTC.
QString timeNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

Sample takeSample(Session& session, const std::vector<const regs::RegisterRow*>& rows) {
    Sample sample;
    sample.time = timeNow();
    // A port that went away is opened again at every sample, so the watch goes on when the
    // adapter is back.
    Result stopped;
    std::vector<Session::FieldRead> reads(rows.size());
    if (!session.master().IsOpen()) {
        stopped = session.Open();
    }
    if (stopped.ok()) {
        // No retry: the next sample is the retry, and one would push this one past its time.
        reads = session.ReadMany(rows, 0);
    }
    // After a failure other than a refusal nothing more is asked: the fields not asked share it.
    for (const auto& read : reads) {
        if (stopped.ok() && read.tried && !read.result.ok() && read.result.exit != kExitRefused) {
            stopped = read.result;
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Session::FieldRead& read = reads[i];
        if (!read.tried) {
            read.result = stopped;
        }
        if (sample.failure.ok()) {
            sample.failure = read.result;
        }
        const QString name = nameOf(*rows[i]);
        if (read.result.ok()) {
            sample.answered = true;
            sample.texts << FieldText(read.value);
            sample.fields[name] = FieldJson(read.value);
        } else {
            sample.whole = false;
            sample.texts << QString();
            // The field as read --json has one it could not read, with the sample's word for why.
            QJsonObject failed = FieldFailureJson(*rows[i], read.result);
            failed["status"] = statusOf(read.result);
            sample.fields[name] = failed;
        }
    }
    return sample;
}

// The sample's line on standard output: "time=… temperature=23.5 … status=ok", or one JSON object.
QString sampleLine(const Sample& sample, const std::vector<const regs::RegisterRow*>& rows,
                   bool json) {
    const QString status = statusOf(sample.failure);
    if (json) {
        const QJsonObject object{
            {"time", sample.time}, {"status", status}, {"fields", sample.fields}};
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    QStringList parts{"time=" + sample.time};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        parts << nameOf(*rows[i]) + "=" + sample.texts[qsizetype(i)];
    }
    parts << "status=" + status;
    return parts.join(' ');
}

// Waits until the clock reaches dueMs, or less when a stop is asked for.
void waitFor(const QElapsedTimer& clock, std::int64_t dueMs) {
    for (qint64 left = dueMs * 1000000 - clock.nsecsElapsed(); left > 0 && !StopRequested();
         left = dueMs * 1000000 - clock.nsecsElapsed()) {
        SleepUnlessStopped(left);
    }
}

} // namespace

Result WatchFieldsAndInterval(const QStringList& fields, const QString& intervalSeconds,
                              WatchOptions& options) {
    for (const QString& name : fields) {
        const auto* field = ReadableField(name.toStdString());
        if (!field) {
            return Failed(kExitUsage, Tr(msg::kUnknownField).arg(name));
        }
        options.rows.push_back(field);
    }
    if (options.rows.empty()) {
        for (const std::uint16_t reg : kMeasurements) {
            options.rows.push_back(regs::FindRegister(reg));
        }
    }
    if (intervalSeconds.isEmpty()) {
        return Failed(kExitUsage, Tr(msg::kNeedInterval));
    }
    bool ok = false;
    const double seconds = intervalSeconds.toDouble(&ok);
    if (!ok || !(seconds >= 0.001 && seconds <= 86400)) {
        return Failed(kExitUsage, Tr(msg::kBadInterval).arg(intervalSeconds));
    }
    options.intervalMs = std::llround(seconds * 1000);
    return {};
}

namespace {

// Before the first sample: the CSV opened (a file that cannot take the samples costs nothing, so it
// comes before the port), the port opened, and what a stop by a signal says.
Result startWatch(Session& session, const WatchOptions& options, WatchCsv& csv) {
    QStringList header{"time"};
    for (const auto* row : options.rows) {
        header << nameOf(*row);
    }
    header << "status";
    if (!options.csv.isEmpty()) {
        if (Result r = csv.Open(options.csv, header); !r.ok()) {
            return r;
        }
    }
    if (Result r = session.Open(); !r.ok()) {
        return r;
    }
    PublishLastWords(
        {(Tr(msg::kWatchStopping) + '\n').toUtf8(), {}, (Tr(msg::kEndedAtOnce) + '\n').toUtf8()});
    return {};
}

// The run's counts, and the failure said last: a module silent for an hour is said once, not per
// sample.
struct WatchTally {
    int samples = 0;
    int answered = 0; // every value
    int partial = 0;  // some values, not all
    int overran = 0;
    Result first;
    QString said;

    void Count(const Sample& sample) {
        ++samples;
        if (sample.answered && sample.whole) {
            ++answered;
        } else if (sample.answered) {
            ++partial;
        } else if (first.ok()) {
            first = sample.failure;
        }
    }
};

// The sample's failure (once), its line and its CSV row.
Result reportSample(const Sample& sample, const WatchOptions& options, const WatchCsv& csv, WatchTally& tally,
                    Output& out) {
    // The first failure of a run carries the hint of what to check; the same failure after
    // it, without the hint, is the same failure.
    if (!sample.failure.ok() && !(tally.said.startsWith(sample.failure.message) && !tally.said.isEmpty())) {
        out.Note(sample.failure.message);
    }
    tally.said = sample.failure.message;
    out.Line(sampleLine(sample, options.rows, options.json));
    if (csv.isOpen()) {
        return csv.Append(QStringList{sample.time} + sample.texts + QStringList{statusOf(sample.failure)});
    }
    return {};
}

// The summary at the end; the run fails when no sample had a value.
Result finishWatch(WatchTally& tally, Output& out) {
    if (tally.samples == 0) {
        return Failed(kExitInterrupted, Tr(msg::kInterrupted));
    }
    const int unanswered = tally.samples - tally.answered - tally.partial;
    out.Note(tally.partial == 0
                 ? Tr(msg::kWatchSummary).arg(tally.samples).arg(tally.answered).arg(unanswered).arg(tally.overran)
                 : Tr(msg::kWatchSummaryPartial)
                       .arg(tally.samples)
                       .arg(tally.answered)
                       .arg(tally.partial)
                       .arg(unanswered)
                       .arg(tally.overran));
    if (tally.answered + tally.partial == 0) {
        tally.first.message = Tr(msg::kNoSampleAnswered);
        return tally.first;
    }
    return {};
}

} // namespace

Result RunWatch(Session& session, const WatchOptions& options, Output& out) {
    WatchCsv csv;
    if (Result r = startWatch(session, options, csv); !r.ok()) {
        return r;
    }
    QElapsedTimer clock;
    clock.start();
    SampleSchedule schedule(options.intervalMs);
    std::int64_t due = 0;
    WatchTally tally;
    while ((options.count == 0 || tally.samples < options.count) && !StopRequested()) {
        waitFor(clock, due);
        if (StopRequested()) {
            break;
        }
        const std::int64_t started = clock.elapsed();
        const Sample sample = takeSample(session, options.rows);
        tally.Count(sample);
        if (Result r = reportSample(sample, options, csv, tally, out); !r.ok()) {
            return r;
        }
        if (tally.samples == options.count) {
            break; // the last one: nothing comes after it to be late for
        }
        const std::int64_t ended = clock.elapsed();
        due = schedule.Next(ended);
        if (schedule.Overran() && tally.overran++ == 0) {
            out.Note(Tr(msg::kOverran).arg(ended - started).arg(options.intervalMs));
        }
    }
    session.Close();
    return finishWatch(tally, out);
}

} // namespace tvk58::cli
