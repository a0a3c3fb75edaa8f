#include "diagnostics.h"

#include "values.h"

#include <QTime>

#include <algorithm>

namespace tvk58 {

namespace {
constexpr std::uint32_t kMsPerDay = 24u * 60 * 60 * 1000;
} // namespace

QString DayClock::Text(std::uint32_t at) const {
    // Unsigned arithmetic: a tick counter that wrapped since the anchor still counts forward.
    const std::uint32_t since = at - tick;
    const std::uint32_t ms = std::uint32_t((std::uint64_t(msOfDay) + since) % kMsPerDay);
    return QTime::fromMSecsSinceStartOfDay(int(ms)).toString(QStringLiteral("hh:mm:ss.zzz"));
}

void Diagnostics::Counters::Add(const Counters& other) {
    requests += other.requests;
    answers += other.answers;
    timeOuts += other.timeOuts;
    crcFailures += other.crcFailures;
    crcFailedBytes += other.crcFailedBytes;
    for (const auto& [code, count] : other.exceptions) {
        exceptions[code] += count;
    }
    echoes += other.echoes;
    lateDropped += other.lateDropped;
    outside += other.outside;
    bytesSent += other.bytesSent;
    bytesReceived += other.bytesReceived;
}

std::uint64_t Diagnostics::Counters::Exceptions() const {
    std::uint64_t total = 0;
    for (const auto& [code, count] : exceptions) {
        total += count;
    }
    return total;
}

void Diagnostics::Sent(const Bytes& request, std::uint32_t at) {
    ++m_counters.requests;
    m_counters.bytesSent += request.size();
    m_sentAt = at;
    m_station = request.empty() ? 0 : request[0];
    keep({at, Direction::Sent, Verdict::Request, request, std::nullopt, {}});
}

void Diagnostics::Saw(const LineEvent& event, std::uint32_t at) {
    Event e{at, Direction::Received, Verdict::Answer, event.bytes, std::nullopt, {}};
    if (event.kind != LineEvent::Kind::TimedOut) {
        m_counters.bytesReceived += event.bytes.size();
    }
    switch (event.kind) {
    case LineEvent::Kind::Answer:
    case LineEvent::Kind::Exception:
    case LineEvent::Kind::WrongValue: // answered, with the value the module holds
        if (event.kind != LineEvent::Kind::Exception) {
            ++m_counters.answers;
        } else {
            e.verdict = Verdict::Exception;
            const auto exception = ExceptionOf(event.bytes);
            ++m_counters.exceptions[exception ? exception->code : 0];
        }
        if (m_sentAt) {
            const std::uint32_t ms = at - *m_sentAt;
            e.responseMs = ms;
            m_times.last = ms;
            m_times.min = m_times.count == 0 ? ms : std::min(m_times.min, ms);
            m_times.max = std::max(m_times.max, ms);
            m_times.sum += ms;
            ++m_times.count;
            m_sentAt.reset();
        }
        m_timeOutRun = 0;
        break;
    case LineEvent::Kind::Echo:
        e.verdict = Verdict::Echo;
        ++m_counters.echoes;
        break;
    case LineEvent::Kind::Late:
        e.verdict = Verdict::Late;
        ++m_counters.lateDropped;
        break;
    case LineEvent::Kind::Junk:
        e.verdict = Verdict::Junk;
        ++m_counters.crcFailures;
        m_counters.crcFailedBytes += event.bytes.size();
        break;
    case LineEvent::Kind::Outside:
        e.verdict = Verdict::Outside;
        ++m_counters.outside;
        break;
    case LineEvent::Kind::TimedOut: {
        e.direction = Direction::None;
        e.verdict = Verdict::TimedOut;
        e.brought = event.brought;
        ++m_counters.timeOuts;
        m_sentAt.reset();
        const std::uint8_t station = event.bytes.empty() ? m_station : event.bytes[0];
        m_timeOutRun = m_runStation == station ? m_timeOutRun + 1 : 1;
        m_runStation = station;
        break;
    }
    }
    keep(std::move(e));
}

void Diagnostics::Clear() {
    const DayClock clock = m_clock;
    const std::uint64_t next = m_firstEvent + m_events.size();
    *this = Diagnostics();
    m_clock = clock;
    // Numbers go on counting, so that a view sees every kept event leave.
    m_firstEvent = next;
}

void Diagnostics::keep(Event e) {
    m_events.push_back(std::move(e));
    if (m_events.size() > kEventsKept) {
        m_events.pop_front();
        ++m_firstEvent;
    }
}

} // namespace tvk58
