// The requests waiting for the line, one on it at a time: each goes out in order once the one
// before it has its answer or has timed out and the line has fallen quiet again. The window's
// buttons, 读取全部 and a poller all send through it. Plain C++: time comes from the tick source.
#pragma once

#include "clock.h"
#include "codec.h"
#include "line_exchange.h"
#include "register_table.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace tvk58 {

// Who asked: a button the engineer pressed, 读取全部, or a poller that reads on its own; a profile
// being saved or loaded, a bus scan, the raw register tool.
enum class RequestSource : std::uint8_t { Button, ReadAll, Poller, Profile, Scan, Raw };

struct Request {
    Bytes frame;           // CRC included
    std::int32_t kind = 0; // the reply kind its answer is decoded under
    RequestSource source = RequestSource::Button;
    // The register row read or written, nullptr for a request whose answer is only logged; for
    // a read of several registers, where the row's register sits in the answer.
    const regs::RegisterRow* row = nullptr;
    bool write = false;
    std::size_t index = 0;
    bool block = false; // read in a shape no automatic frame has
};

class RequestQueue {
public:
    // Puts a request's frame on the line; true when all of it went out.
    using Writer = std::function<bool(const Request&)>;
    enum class Sent : std::uint8_t {
        NotNow,     // nothing waits, or the line is not free
        Sent,       // the oldest request went out; its answer is awaited
        NotWritten, // the oldest request did not go out whole and is gone; the next may go at once
    };

    RequestQueue(LineExchange& exchange, TickSource ticks) : m_exchange(exchange), m_ticks(std::move(ticks)) {}

    void Push(Request request) { m_waiting.push_back(std::move(request)); }
    // Goes before every request waiting: a read that must come first.
    void PushFront(Request request) { m_waiting.push_front(std::move(request)); }
    // The request that goes next, nullptr when none waits.
    Request* Next() { return m_waiting.empty() ? nullptr : &m_waiting.front(); }

    // A request waits and the line is free: no answer awaited, no quiet wait after a time-out in
    // force, and no frame being written.
    bool Ready();
    // Sends the oldest request when Ready. Its answer is then awaited for windowMs, and graceMs
    // more once it has begun to come.
    Sent SendNext(const Writer& write, int windowMs, int graceMs);

    // Requests not yet sent.
    std::size_t Size() const { return m_waiting.size(); }
    // Whether a request of the source (with this frame, when given) is not yet sent, or is on the
    // line awaiting its answer: a poller asks before it adds another.
    bool Waiting(RequestSource source, const Bytes& frame = {}) const;
    // The same for a read of the row, in whatever shape it was asked.
    bool Waiting(RequestSource source, const regs::RegisterRow& row) const;
    // Forgets the source's requests not yet sent (one on the line still has its answer taken).
    std::size_t Drop(RequestSource source);
    // Forgets every request not yet sent: the port closed or opened anew.
    void Clear() { m_waiting.clear(); }

private:
    LineExchange& m_exchange;
    TickSource m_ticks;
    std::deque<Request> m_waiting;
    std::optional<Request> m_onLine; // the request sent last, whose answer the line's events belong to
    bool m_writing = false;
};

} // namespace tvk58
