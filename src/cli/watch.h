// tvk58-cli watch: the module's fields sampled at an interval, one line per sample on standard
// output and, if asked, one CSV row per sample, until a number of samples or Ctrl+C. A sample
// without a reply is a line saying so; the watch goes on.
#pragma once

#include "output.h"
#include "session.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tvk58::cli {

// When each sample starts: at whole intervals from the start, so that the time the exchanges take
// never adds up. A sample still running when the next was due has the next start at once, and
// the one after that at the first due moment still ahead: the rhythm is kept, never caught up in
// a burst.
class SampleSchedule {
public:
    explicit SampleSchedule(std::int64_t intervalMs, std::int64_t startMs = 0)
        : m_interval(intervalMs), m_start(startMs) {}

    // The moment the next sample starts, the last one having ended at endMs.
    std::int64_t Next(std::int64_t endMs);
    // The last sample ended after the next one was due.
    bool Overran() const { return m_overran; }

private:
    std::int64_t m_interval;
    std::int64_t m_start;
    std::int64_t m_slot = 0; // the last sample's whole intervals from the start
    bool m_overran = false;
};

struct WatchOptions {
    std::vector<const regs::RegisterRow*> rows;
    std::int64_t intervalMs = 1000;
    int count = 0; // 0: until Ctrl+C
    QString csv;   // empty: no CSV
    bool json = false;
};

// The fields named (the measurements when none is) and the interval in seconds, into options.
Result WatchFieldsAndInterval(const QStringList& fields, const QString& intervalSeconds,
                              WatchOptions& options);

// Samples until options.count or a stop; 0 when a sample was answered, else the first failure.
Result RunWatch(Session& session, const WatchOptions& options, Output& out);

} // namespace tvk58::cli
