// What the line did since the port opened: counters of requests, answers and every way an answer
// failed, response times, and the newest events with their times, kept as facts (kinds, codes,
// bytes, ticks) for a window to put into words. Fed with each request sent and each event of the
// exchange rule, with the tick at which it happened; it never looks at a clock itself.
#pragma once

#include "codec.h"
#include "line_exchange.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>

namespace tvk58 {

// Milliseconds of the tick counter as a time of day: the tick at which the day's time was read,
// and that time. Keeps the times shown in step with the response times, from one clock.
struct DayClock {
    std::uint32_t tick = 0;
    std::uint32_t msOfDay = 0;
    // "hh:mm:ss.zzz" of the time of day at `at`.
    QString Text(std::uint32_t at) const;
};

class Diagnostics {
public:
    static constexpr std::size_t kEventsKept = 10000;
    // Time-outs in a row at one station after which the engineer is given the usual causes.
    static constexpr int kTimeOutsBeforeHint = 3;

    struct Counters {
        std::uint64_t requests = 0;
        std::uint64_t answers = 0;  // exception answers not included
        std::uint64_t timeOuts = 0;
        std::uint64_t crcFailures = 0; // runs of bytes that made no frame with a correct CRC
        std::uint64_t crcFailedBytes = 0;
        std::map<std::uint8_t, std::uint64_t> exceptions; // by exception code
        std::uint64_t echoes = 0;
        std::uint64_t lateDropped = 0;
        std::uint64_t outside = 0;
        std::uint64_t bytesSent = 0;
        std::uint64_t bytesReceived = 0;
        std::uint64_t Exceptions() const;
        // Adds another line's counts: several ports searched at once, told as one.
        void Add(const Counters& other);
    };

    struct ResponseTimes {
        std::uint64_t count = 0;
        std::uint32_t last = 0;
        std::uint32_t min = 0;
        std::uint32_t max = 0;
        std::uint64_t sum = 0;
        double Mean() const { return count == 0 ? 0.0 : double(sum) / double(count); }
    };

    enum class Direction : std::uint8_t { Sent, Received, None };
    enum class Verdict : std::uint8_t { Request, Answer, Exception, Echo, Late, Junk, Outside, TimedOut };

    struct Event {
        std::uint32_t at = 0;
        Direction direction = Direction::None;
        Verdict verdict = Verdict::Request;
        Bytes bytes;                            // for TimedOut, the request that got no answer
        std::optional<std::uint32_t> responseMs; // for Answer and Exception
        Brought brought;                        // for TimedOut
    };

    // The request left the port whole at `at`.
    void Sent(const Bytes& request, std::uint32_t at);
    // An event of the exchange rule; `at` is when its last bytes came (for a time-out: when the
    // reply window ended).
    void Saw(const LineEvent& event, std::uint32_t at);
    // 清零, and a port opened anew: counters, times and events start again.
    void Clear();

    const Counters& Totals() const { return m_counters; }
    const ResponseTimes& Times() const { return m_times; }
    // Time-outs in a row at the station of the latest request; an answer or a request to another
    // station ends the run.
    int TimeOutsInARow() const { return m_timeOutRun; }

    // The newest events, oldest first; the first one kept is number FirstEventNumber() of all
    // seen since the start, so that a view can tell which have left and which have come.
    const std::deque<Event>& Events() const { return m_events; }
    std::uint64_t FirstEventNumber() const { return m_firstEvent; }

    void SetDayClock(DayClock clock) { m_clock = clock; }
    const DayClock& Clock() const { return m_clock; }

private:
    void keep(Event e);

    Counters m_counters;
    ResponseTimes m_times;
    std::deque<Event> m_events;
    std::uint64_t m_firstEvent = 0;
    std::optional<std::uint32_t> m_sentAt; // the request awaiting its answer
    std::uint8_t m_station = 0;            // of the latest request
    std::optional<std::uint8_t> m_runStation;
    int m_timeOutRun = 0;
    DayClock m_clock;
};

} // namespace tvk58
