// Virtual time for a scan: the borrowed timer and the port object's poll timer tick when the clock
// says so, not when the wall clock does. A timer's tick is due one interval after it was last
// switched on; the clock fires whichever is due first and moves the injected tick counter there.
// Bytes reach the line at moments the test gives, and are taken at once, as the port object does
// when its layer says they have arrived (readyRead). The clock counts the borrowed timer's ticks.
#pragma once

#include "cautocomm.h"
#include "ccomm.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>

namespace tvk58::test {

class ScanClock {
public:
    std::uint32_t now = 0;

    TickSource ticks() {
        return [this] { return now; };
    }

    // scannerState gives the running scanner's DetectState, or -1 when there is none.
    void attach(QTimer* timer1, QTimer* poll, cComm* comm, std::function<std::int32_t()> scannerState) {
        m_timer1 = timer1;
        m_poll = poll;
        m_comm = comm;
        m_state = std::move(scannerState);
    }

    // Ticks of the borrowed timer fired so far.
    int timer1Ticks = 0;

    // Call when something outside the clock switched the borrowed timer on (StartAutoDetect).
    void timer1Started() { m_due1 = now + std::uint32_t(m_timer1->interval()); }

    // Something the line does at a moment of virtual time, such as bytes arriving.
    void at(std::uint32_t t, std::function<void()> action) { m_line.emplace(t, std::move(action)); }

    // Fires ticks until the borrowed timer is left off (the poll timer runs on after a port has
    // been opened once); false when the limit of virtual time is reached first.
    bool run(std::uint32_t limitMs = 3600 * 1000) {
        constexpr std::uint32_t never = std::numeric_limits<std::uint32_t>::max();
        while (m_timer1->isActive()) {
            const std::uint32_t t1 = m_due1;
            const std::uint32_t tp = m_poll->isActive() ? m_duePoll : never;
            const std::uint32_t tl = m_line.empty() ? never : m_line.begin()->first;
            const std::uint32_t t = std::min({t1, tp, tl});
            if (t > limitMs) {
                return false;
            }
            now = std::max(now, t);
            // At the same moment the borrowed timer ticks first, then the poll, then the line: bytes
            // that land at the moment of a poll are read by the next one.
            if (t == t1) {
                fireTimer1();
            } else if (t == tp) {
                firePoll();
            } else {
                auto action = std::move(m_line.begin()->second);
                m_line.erase(m_line.begin());
                watchRearm([&] {
                    action();
                    // The layer tells the port object that bytes arrived, and it takes them.
                    if (m_comm && m_comm->PortOpen()) {
                        m_comm->Poll();
                    }
                });
            }
        }
        return true;
    }

private:
    // An answer taken inside a poll arms the borrowed timer for its step: the scanner's state
    // changes with it.
    void watchRearm(const std::function<void()>& action) {
        const std::int32_t before = m_state();
        action();
        if (m_timer1->isActive() && m_state() != before) {
            m_due1 = now + std::uint32_t(m_timer1->interval());
        }
    }

    void fireTimer1() {
        ++timer1Ticks;
        const bool wasOpen = m_comm && m_comm->PortOpen();
        QMetaObject::invokeMethod(m_timer1, "timeout", Qt::DirectConnection);
        // Every tick handler switches the timer off first; running afterwards means re-armed now.
        if (m_timer1->isActive()) {
            m_due1 = now + std::uint32_t(m_timer1->interval());
        }
        // Opening a port restarts the poll timer.
        if (!wasOpen && m_comm && m_comm->PortOpen() && m_poll->isActive()) {
            m_duePoll = now + std::uint32_t(m_poll->interval());
        }
    }

    void firePoll() {
        m_duePoll = now + std::uint32_t(m_poll->interval());
        watchRearm([&] { QMetaObject::invokeMethod(m_poll, "timeout", Qt::DirectConnection); });
    }

    QTimer* m_timer1 = nullptr;
    QTimer* m_poll = nullptr;
    QPointer<cComm> m_comm; // the window releases it when it closes during a tick
    std::function<std::int32_t()> m_state;
    std::uint32_t m_due1 = 0;
    std::uint32_t m_duePoll = 0;
    std::multimap<std::uint32_t, std::function<void()>> m_line;
};

// The module as the scanner meets it: on one port, at one speed, it answers the probe after its
// latency. On a paced line (tvk58-sim --line-time) the probe's characters cross the line, then the
// 3.5-character silence and the latency pass, and each byte of the answer lands when its character
// has crossed; in one write the whole answer lands once both frames could have crossed.
struct ProbeReplyTiming {
    static std::uint32_t landsAfter(std::int32_t baud, int latencyMs, int probeBytes = 8) {
        const double line = 10.0 * (probeBytes + cAutoComm::kReplyBytes) * 1000.0 / baud;
        return std::uint32_t(latencyMs + int(line + 0.999));
    }
    // Byte i (from 0) of a paced answer, in whole ms after the probe's write, rounded up.
    static std::uint32_t byteLands(std::int32_t baud, int latencyMs, std::size_t i, int probeBytes = 8) {
        const LineTime line = LineTime::Of(baud);
        const std::uint64_t us = line.Us(std::size_t(probeBytes) + i + 1) + RtuFrameSilenceUs(baud, line.bitsPerChar) +
                                 std::uint64_t(latencyMs) * 1000u;
        return std::uint32_t((us + 999) / 1000);
    }
    // The latest latency whose answer's first byte lands before the try's window ends.
    static int latestLatency(std::int32_t baud, int probeBytes = 8) {
        return cAutoComm::TryWindowMs(probeBytes, baud) - int(byteLands(baud, 0, 0, probeBytes)) - 1;
    }
};

} // namespace tvk58::test
