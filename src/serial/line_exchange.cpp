#include "line_exchange.h"

#include "module.h"

#include <algorithm>

namespace tvk58 {

namespace {

void note(Brought& brought, Brought::What what, std::uint8_t station = 0) {
    if (what > brought.what) {
        brought.what = what;
        brought.station = station;
    }
}

// A frame with a correct CRC that begins at `at`, by the length its first bytes claim.
bool frameAt(const Bytes& bytes, std::size_t at) {
    const std::size_t length = ClaimedFrameLength(bytes.data() + at, bytes.size() - at);
    return length >= 5 && at + length <= bytes.size() && CheckCRC(bytes.data() + at, length);
}

} // namespace

LineTime LineTime::Of(int baud, bool parity, bool twoStopBits) {
    return {baud, RtuBitsPerCharacter(parity, twoStopBits)};
}

std::uint64_t LineTime::Us(std::size_t bytes) const {
    return baud > 0 ? (std::uint64_t(bytes) * std::uint64_t(bitsPerChar) * 1000000u + std::uint64_t(baud) - 1) /
                          std::uint64_t(baud)
                    : 0;
}

int LineTime::Ms(std::size_t bytes) const { return int((Us(bytes) + 999) / 1000); }

int LineTime::SilenceMs() const { return int((RtuFrameSilenceUs(baud, bitsPerChar) + 999) / 1000); }

int LineTime::GraceMs() const { return Ms(kMaxRtuFrameBytes) + SilenceMs(); }

std::optional<EchoMode> EchoModeOf(std::string_view name) {
    if (name == "auto") {
        return EchoMode::Auto;
    }
    if (name == "on") {
        return EchoMode::On;
    }
    if (name == "off") {
        return EchoMode::Off;
    }
    return std::nullopt;
}

std::string_view EchoModeName(EchoMode mode) {
    switch (mode) {
    case EchoMode::On:
        return "on";
    case EchoMode::Off:
        return "off";
    case EchoMode::Auto:
        break;
    }
    return "auto";
}

void LineExchange::SetEchoMode(EchoMode mode) {
    m_mode = mode;
    m_echoes.reset();
}

bool LineExchange::StripsEcho() const {
    return m_mode == EchoMode::On || (m_mode == EchoMode::Auto && m_echoes.value_or(true));
}

void LineExchange::Reset() {
    m_echoes.reset();
    m_late.clear();
    m_heard = false;
    m_state = State::Idle;
    m_pending.clear();
    m_junk.clear();
    m_heldCopy.clear();
}

bool LineExchange::after(std::uint32_t now, std::uint32_t deadline) {
    // Differences, not values: the wrap of the tick counter does no harm.
    return std::int32_t(now - deadline) >= 0;
}

bool LineExchange::MaySend(std::uint32_t now) {
    if (m_state == State::Waiting) {
        return false;
    }
    if (m_state == State::Quiet) {
        const std::optional<std::uint32_t> end = NextDeadline();
        if (end && !after(now, *end)) {
            return false;
        }
        m_state = State::Idle;
    }
    // A frame begins only after the line has been silent for 3.5 characters.
    return !m_heard || after(now, m_lastByte + std::uint32_t(m_time.SilenceMs()));
}

std::optional<std::uint32_t> LineExchange::NextDeadline() const {
    if (m_state == State::Waiting) {
        return m_pending.empty() ? m_deadline : m_deadline + std::uint32_t(m_graceMs);
    }
    if (m_state == State::Quiet) {
        const std::uint32_t since = after(m_lastByte, m_quietStart) ? m_lastByte : m_quietStart;
        const std::uint32_t quiet = since + std::uint32_t(m_windowMs);
        const std::uint32_t longest = m_quietStart + std::uint32_t(kQuietWindowsAtMost * m_windowMs);
        return after(quiet, longest) ? longest : quiet;
    }
    if (m_heard) {
        return m_lastByte + std::uint32_t(m_time.SilenceMs());
    }
    return std::nullopt;
}

void LineExchange::Begin(const Bytes& request, std::uint32_t now, int windowMs, int graceMs) {
    m_request = request;
    const auto shape = ShapeOfAnswer(request);
    m_shape = shape.value_or(AnswerShape{});
    m_isRead = shape && shape->function == module::kFnReadHolding;
    m_windowMs = std::max(windowMs, 1);
    m_graceMs = std::max(graceMs, 0);
    m_deadline = now + std::uint32_t(m_windowMs);
    m_echoStripped = false;
    m_heldCopy.clear();
    m_brought = {};
    // Whatever was left over came before the request, so it cannot be its answer.
    m_pending.clear();
    m_late.clear();
    m_junk.clear();
    m_state = State::Waiting;
}

void LineExchange::consume(std::size_t count) {
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(std::min(count, m_pending.size())));
}

void LineExchange::junk(std::size_t count) {
    count = std::min(count, m_pending.size());
    m_junk.insert(m_junk.end(), m_pending.begin(), m_pending.begin() + std::ptrdiff_t(count));
    consume(count);
}

void LineExchange::flushJunk(std::vector<LineEvent>& events) {
    if (m_junk.empty()) {
        return;
    }
    if (m_state == State::Waiting) {
        m_brought.badBytes += m_junk.size();
        note(m_brought, Brought::What::BadCrc);
    }
    events.push_back({LineEvent::Kind::Junk, std::move(m_junk), {}});
    m_junk.clear();
}

void LineExchange::finish(LineEvent::Kind kind, Bytes bytes, std::vector<LineEvent>& events) {
    // A write's copy held before a different answer (an exception) was the adapter's.
    if (!m_heldCopy.empty() && kind != LineEvent::Kind::Answer) {
        m_echoes = true;
        events.push_back({LineEvent::Kind::Echo, std::move(m_heldCopy), {}});
        m_heldCopy.clear();
    }
    // A read answered without its copy in front: this adapter does not echo.
    if (m_mode == EchoMode::Auto && m_isRead && !m_echoStripped && !m_echoes) {
        m_echoes = false;
    }
    m_state = State::Idle;
    events.push_back({kind, std::move(bytes), {}});
}

void LineExchange::timeOut(std::uint32_t now, std::vector<LineEvent>& events) {
    flushJunk(events);
    m_pending.clear();
    m_heldCopy.clear();
    m_state = State::Quiet;
    m_quietStart = now;
    events.push_back({LineEvent::Kind::TimedOut, m_request, m_brought});
}

LineExchange::Step LineExchange::stripEcho(bool final, std::vector<LineEvent>& events, bool& stripped) {
    stripped = false;
    if (m_state != State::Waiting || m_echoStripped || !StripsEcho() || m_request.empty()) {
        return Step::Parsed;
    }
    const std::size_t n = std::min(m_pending.size(), m_request.size());
    if (!std::equal(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(n), m_request.begin())) {
        return Step::Parsed;
    }
    if (n < m_request.size()) {
        return final ? Step::Parsed : Step::NeedMore;
    }
    // A read's copy cannot be its answer, and a told or learned echo is stripped once.
    if (m_isRead || m_mode == EchoMode::On || m_echoes == true) {
        if (m_mode == EchoMode::Auto && m_isRead) {
            m_echoes = true;
        }
        flushJunk(events);
        m_echoStripped = true;
        note(m_brought, Brought::What::OnlyEcho);
        consume(n);
        events.push_back({LineEvent::Kind::Echo, m_request, {}});
        stripped = true;
        return Step::Parsed;
    }
    // A write's echo and its answer are the same bytes. Not knowing yet whether the adapter
    // echoes, the first copy is held: a second one shows it was the adapter's.
    if (m_heldCopy.empty()) {
        m_heldCopy = m_request;
        consume(n);
        stripped = true;
        return Step::Parsed;
    }
    m_echoes = true;
    m_echoStripped = true;
    note(m_brought, Brought::What::OnlyEcho);
    events.push_back({LineEvent::Kind::Echo, std::move(m_heldCopy), {}});
    m_heldCopy.clear();
    return Step::Parsed; // this copy is the answer, taken by the ordinary rule
}

void LineExchange::frame(std::size_t length, std::vector<LineEvent>& events) {
    Bytes f(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(length));
    consume(length);
    flushJunk(events);
    if (m_state != State::Waiting) {
        events.push_back({LineEvent::Kind::Outside, std::move(f), {}});
        return;
    }
    switch (MatchReply(m_request, f)) {
    case ReplyVerdict::Answer:
        finish(LineEvent::Kind::Answer, std::move(f), events);
        return;
    case ReplyVerdict::Exception:
        finish(LineEvent::Kind::Exception, std::move(f), events);
        return;
    case ReplyVerdict::WrongValue:
        finish(LineEvent::Kind::WrongValue, std::move(f), events);
        return;
    case ReplyVerdict::WrongStation:
        note(m_brought, Brought::What::OtherStation, f[0]);
        break;
    case ReplyVerdict::WrongLength:
        note(m_brought, Brought::What::WrongLength);
        break;
    default:
        note(m_brought, Brought::What::OtherFrame);
        break;
    }
    events.push_back({LineEvent::Kind::Outside, std::move(f), {}});
}

LineExchange::Step LineExchange::parseOne(bool final, std::vector<LineEvent>& events) {
    if (m_pending.empty()) {
        return Step::NeedMore;
    }
    bool stripped = false;
    if (stripEcho(final, events, stripped) == Step::NeedMore) {
        return Step::NeedMore;
    }
    if (stripped) {
        return Step::Parsed;
    }
    if (m_state == State::Waiting && mayStartAnswer(0)) {
        return parseAnswerHead(final, events);
    }
    const std::size_t size = m_pending.size();
    const std::size_t claimed = ClaimedFrameLength(m_pending.data(), size);
    if (claimed != 0 && claimed <= size && frameAt(m_pending, 0)) {
        frame(claimed, events);
        return Step::Parsed;
    }
    return parseNoise(final, events);
}

LineExchange::Step LineExchange::parseAnswerHead(bool final, std::vector<LineEvent>& events) {
    const std::size_t size = m_pending.size();
    // The head of the awaited answer: its own length says where it ends, and nothing inside
    // it is judged before that many bytes are in or the line has fallen silent. An answer
    // holding FF FF 00 00 00 carries a frame with a correct CRC inside it.
    const std::size_t length = AnswerLengthOf(m_shape, m_pending.data(), size);
    if (size < length && !final) {
        return Step::NeedMore;
    }
    if (size >= length && CheckCRC(m_pending.data(), length)) {
        frame(length, events);
        return Step::Parsed;
    }
    // Cut short by the silence: one frame if its CRC fits, shown for what it is, never as
    // the answer. Otherwise, or with a CRC that does not fit, it was not the answer's head.
    if (size < length && size >= 4 && CheckCRC(m_pending)) {
        frame(size, events);
        return Step::Parsed;
    }
    junk(1);
    return Step::Parsed;
}

LineExchange::Step LineExchange::parseNoise(bool final, std::vector<LineEvent>& events) {
    const std::size_t size = m_pending.size();
    // No frame starts here: noise, or a frame cut short. Where the awaited answer may begin, or a
    // whole frame further on, shows that the bytes before it were noise; while an answer is
    // awaited, the first place its head may start comes first, so that nothing inside an
    // arriving answer can make its head look like noise.
    // But a frame that began in front and may still be arriving (an automatic frame during a
    // broadcast read, whose answer may begin at any station byte) is not dropped for a head that
    // may begin inside it: the head is waited for until it is a whole frame, or is none.
    const bool arriving = !final && mayBeArriving(0);
    for (std::size_t at = 1; at < size; ++at) {
        if (frameAt(m_pending, at)) {
            junk(at);
            return Step::Parsed;
        }
        if (m_state == State::Waiting && mayStartAnswer(at)) {
            if (arriving) {
                return Step::NeedMore;
            }
            junk(at);
            return Step::Parsed;
        }
    }
    if (!final) {
        // Otherwise the bytes before the first place where a frame may still be arriving are
        // noise, and the rest waits for more.
        std::size_t at = 0;
        while (at < size && !mayBeArriving(at)) {
            ++at;
        }
        if (at == 0) {
            return Step::NeedMore;
        }
        junk(at);
        return Step::Parsed;
    }
    // What the line ended with is one frame if its CRC fits, whatever length it claims: shown
    // for what it is, never as an answer.
    if (size >= 4 && size <= kMaxRtuFrameBytes && CheckCRC(m_pending)) {
        frame(size, events);
        return Step::Parsed;
    }
    junk(1);
    return Step::Parsed;
}

bool LineExchange::mayStartAnswer(std::size_t at) const {
    return at < m_pending.size() && MayStartAnswer(m_shape, m_pending.data() + at, m_pending.size() - at);
}

bool LineExchange::mayBeArriving(std::size_t at) const {
    const std::size_t left = m_pending.size() - at;
    const std::size_t claimed = ClaimedFrameLength(m_pending.data() + at, left);
    if (claimed == 0) {
        return left < 2 || (left < 3 && (m_pending[at + 1] == 0x03 || m_pending[at + 1] == 0x04));
    }
    // No RTU frame is longer than 256 bytes: a head claiming more (a byte count of 252 or over)
    // starts none, and is not waited for.
    return claimed > left && claimed <= kMaxRtuFrameBytes;
}

std::vector<LineEvent> LineExchange::Feed(const Bytes& bytes, std::uint32_t now, bool final) {
    std::vector<LineEvent> events;
    if (!bytes.empty()) {
        m_lastByte = now;
        m_heard = true;
    }
    if (m_state == State::Quiet) {
        // Everything in the wait after a time-out is a late answer, or part of one: held until
        // the line falls silent, so that one answer arriving in pieces is told once, whole.
        m_late.insert(m_late.end(), m_pending.begin(), m_pending.end());
        m_pending.clear();
        m_late.insert(m_late.end(), bytes.begin(), bytes.end());
        if (final || m_late.size() >= kMaxRtuFrameBytes) {
            flushLate(events);
        }
        return events;
    }
    flushLate(events);
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    while (parseOne(final, events) == Step::Parsed) {
        if (m_junk.size() >= kMaxRtuFrameBytes) {
            flushJunk(events); // noise that never stops is told in pieces, not hoarded
        }
    }
    if (final) {
        flushJunk(events);
    }
    return events;
}

void LineExchange::flushLate(std::vector<LineEvent>& events) {
    if (!m_late.empty()) {
        events.push_back({LineEvent::Kind::Late, std::move(m_late), {}});
        m_late.clear();
    }
}

std::vector<LineEvent> LineExchange::Tick(std::uint32_t now) {
    std::vector<LineEvent> events;
    if (m_state == State::Quiet) {
        // The wait is over: what came late is told, whether or not the line fell silent.
        const std::optional<std::uint32_t> end = NextDeadline();
        if (end && after(now, *end)) {
            flushLate(events);
        }
        return events;
    }
    if (m_state != State::Waiting || !after(now, m_deadline)) {
        return events;
    }
    // A frame that began in time gets its grace to finish.
    if (!m_pending.empty() && !after(now, m_deadline + std::uint32_t(m_graceMs))) {
        return events;
    }
    while (parseOne(true, events) == Step::Parsed) {
    }
    if (m_state != State::Waiting) {
        return events;
    }
    flushJunk(events);
    if (!m_heldCopy.empty()) {
        // One copy of a write and no second, while nothing has told whether the adapter echoes:
        // it may be the adapter's copy of a write the module never answered, so it is never taken
        // as done on a guess. (Once the echo is known, a copy is stripped or taken at once.)
        note(m_brought, Brought::What::OnlyEcho);
        events.push_back({LineEvent::Kind::Echo, m_heldCopy, {}});
    }
    timeOut(now, events);
    return events;
}

} // namespace tvk58
