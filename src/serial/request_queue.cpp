#include "request_queue.h"

#include <algorithm>

namespace tvk58 {

bool RequestQueue::Ready() { return !m_waiting.empty() && !m_writing && m_exchange.MaySend(m_ticks()); }

RequestQueue::Sent RequestQueue::SendNext(const Writer& write, int windowMs, int graceMs) {
    if (!Ready()) {
        return Sent::NotNow;
    }
    Request request = std::move(m_waiting.front());
    m_waiting.pop_front();
    // A writer that lets events run (a box) could come back here before its answer is awaited.
    m_writing = true;
    const bool whole = write(request);
    m_writing = false;
    if (!whole) {
        return Sent::NotWritten;
    }
    // Timed from when the last byte left, not from when the request was taken.
    m_exchange.Begin(request.frame, m_ticks(), windowMs, graceMs);
    m_onLine = std::move(request);
    return Sent::Sent;
}

bool RequestQueue::Waiting(RequestSource source, const Bytes& frame) const {
    const auto matches = [&](const Request& r) { return r.source == source && (frame.empty() || r.frame == frame); };
    if (m_onLine && m_exchange.Waiting() && matches(*m_onLine)) {
        return true;
    }
    return std::any_of(m_waiting.begin(), m_waiting.end(), matches);
}

bool RequestQueue::Waiting(RequestSource source, const regs::RegisterRow& row) const {
    const auto matches = [&](const Request& r) { return r.source == source && !r.write && r.row == &row; };
    if (m_onLine && m_exchange.Waiting() && matches(*m_onLine)) {
        return true;
    }
    return std::any_of(m_waiting.begin(), m_waiting.end(), matches);
}

std::size_t RequestQueue::Drop(RequestSource source) {
    const auto before = m_waiting.size();
    std::erase_if(m_waiting, [source](const Request& r) { return r.source == source; });
    return before - m_waiting.size();
}

} // namespace tvk58
