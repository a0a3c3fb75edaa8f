/*
 * Plans register reads whose length cannot be mistaken for an automatic frame, and runs blocking
 * exchanges, one request at a time. Transact repeats once, which writes through send and then
 * waits in awaitAnswer. Received bytes reach m_exchange through readInto, and the events that come
 * out pass through count, which feeds the diagnostics, the trace and the record of answers to
 * station 0. Each request first waits for a quiet line and drains it, so that older bytes are
 * judged before the new request replaces m_request.
 */
#include "modbus_master.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tvk58::rtu {

namespace {

constexpr int kMaxReadCount = 125;
// A request's own characters and its answer's beyond the registers.
constexpr int kRequestAnswerBytes = 8 + 5;
// What the module is allowed for turning round, in the plan: about the turnaround of a module on
// its own, so that at 9600 bit/s the plan weighs a request as 37 characters.
constexpr std::uint64_t kTurnaroundUs = 18000;

// The row's place in the map.
std::size_t indexOf(const regs::RegisterRow& row) { return std::size_t(&row - regs::kRegisters.data()); }

// The shortest block of the map's registers with first <= from and last >= to that the shapes
// allow; count 0 when there is none.
ReadBlock widen(std::uint16_t from, std::uint16_t to, ReadShapes shapes) {
    const auto ambiguous = [&](int count) { return !shapes.autoSendOff && (count == 1 || count == 3); };
    ReadBlock best;
    // Both loops rely on the map being in ascending register order: the breaks below give up on
    // all later rows, not just the current one.
    for (const auto& a : regs::kRegisters) {
        if (a.reg > from) {
            break;
        }
        for (const auto& b : regs::kRegisters) {
            if (b.reg < to) {
                continue;
            }
            const int count = b.reg - a.reg + 1;
            if (count > kMaxReadCount) {
                break;
            }
            // In a strict map every address between a and b must be a row of its own.
            const bool gaps = indexOf(b) - indexOf(a) + 1 != std::size_t(count);
            // With rows 10, 11 and 13, the run 10 to 13 counts 4 addresses but 3 rows, so it has a
            // gap. Longer runs from the same start keep that gap, hence the break.
            if (shapes.mappedOnly && gaps) {
                break;
            }
            // Skips this length only: after a refused count of 1 or 3 the next row may give 2 or
            // 4.
            if (ambiguous(count)) {
                continue;
            }
            // Between runs of equal length the one starting at the wanted register wins: for 20
            // with neighbours 19 and 21, 19-20 is found first and 20-21 then replaces it.
            if (best.count == 0 || count < best.count || (count == best.count && a.reg == from)) {
                best = ReadBlock{a.reg, std::uint16_t(count)};
            }
        }
    }
    return best;
}

long requestCost(const ReadBlock& block, long requestChars) { return requestChars + 2 * long(block.count); }

} // namespace

bool operator==(const Line& a, const Line& b) {
    return a.port == b.port && a.baud == b.baud && a.parity == b.parity && a.stopBits == b.stopBits;
}

ReadBlock UnambiguousRead(std::uint16_t reg, ReadShapes shapes) { return widen(reg, reg, shapes); }

ReadBlock AutoSendRead() { return UnambiguousRead(module::kRegAutoSend, ReadShapes{false, true}); }

// At 9600 bit/s with 10 bits a character, two silences of about 3.65 ms and the 18 ms turnaround
// make some 25.3 ms, or 24 characters of 1.04 ms; with the 13 fixed ones that is 37. Half a
// character is added before dividing to round to the nearest, and the lower limit of 1 keeps the
// divisor from being zero.
long RequestCostChars(const LineTime& time) {
    const std::uint64_t charUs = std::max<std::uint64_t>(1, time.Us(1));
    const std::uint64_t waitUs = 2 * std::uint64_t(RtuFrameSilenceUs(time.baud, time.bitsPerChar)) + kTurnaroundUs;
    return kRequestAnswerBytes + long((waitUs + charUs / 2) / charUs);
}

long RequestCostChars() { return RequestCostChars(LineTime::Of(9600)); }

long PlanCost(const std::vector<ReadBlock>& plan, long requestChars) {
    long cost = 0;
    for (const ReadBlock& block : plan) {
        cost += requestCost(block, requestChars);
    }
    return cost;
}

bool SpansGaps(const ReadBlock& block) {
    // The counter is an int because a 16-bit one would wrap to 0 after 65535 and never end a block
    // that reaches the last address.
    for (int reg = block.first; reg < block.first + block.count; ++reg) {
        if (!regs::FindRegister(std::uint16_t(reg))) {
            return true;
        }
    }
    return false;
}

// Finds the cheapest split of the sorted registers by dynamic programming. At 37 characters a
// request, registers 10 and 20 cost 37 + 22 = 59 in one block of 11, but 82 in two blocks of 2, so
// reading across the unwanted ones wins. An empty list gives an empty plan.
std::vector<ReadBlock> PlanReads(std::vector<std::uint16_t> wanted, ReadShapes shapes, long requestChars) {
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    const std::size_t n = wanted.size();
    // best[j]: the cheapest plan for the first j registers, the last block starting at from[j].
    constexpr long kNone = std::numeric_limits<long>::max();
    std::vector<long> best(n + 1, kNone);
    std::vector<std::size_t> from(n + 1, 0);
    std::vector<ReadBlock> block(n + 1);
    best[0] = 0;
    for (std::size_t j = 1; j <= n; ++j) {
        for (std::size_t i = 0; i < j; ++i) {
            // No plan reaches register i, and adding a cost to kNone would overflow.
            if (best[i] == kNone) {
                continue;
            }
            const ReadBlock b = widen(wanted[i], wanted[j - 1], shapes);
            if (b.count == 0) {
                continue;
            }
            const long cost = best[i] + requestCost(b, requestChars);
            // On equal cost the smaller i stays, so the last block covers more of the wanted
            // registers.
            if (cost < best[j]) {
                best[j] = cost;
                from[j] = i;
                block[j] = b;
            }
        }
    }
    std::vector<ReadBlock> plan;
    if (best[n] == kNone) {
        return plan; // some register has no read of an allowed shape
    }
    // Walks back from the last block; from[j] is below j, so this ends at 0, and inserting at the
    // front leaves the blocks in ascending order.
    for (std::size_t j = n; j > 0; j = from[j]) {
        plan.insert(plan.begin(), block[j]);
    }
    return plan;
}

// m_comm is built from the members, since the parameters have been moved from by then. This needs
// m_layer and m_ticks to stay declared before it.
Master::Master(std::shared_ptr<ISerialLayer> layer, TickSource ticks)
    : m_layer(std::move(layer)), m_ticks(std::move(ticks)), m_comm(std::make_unique<cComm>(m_layer, m_ticks)) {}

Master::~Master() { Close(); }

int Master::Open(const Line& line) {
    // At other settings a late answer to the old ones is no frame at all on a real line.
    if (m_comm->PortOpen()) {
        m_comm->CloseComm();
    }
    // Set before the result is known, so after a failed open CurrentLine names the line that was
    // asked for.
    m_line = line;
    // A new port, or the same at other settings: what was learned of the line no longer holds.
    m_exchange.Reset();
    m_exchange.SetLineTime(TimeOf(line));
    const int stopPosition = line.stopBits == 2 ? 1 : 0;
    return m_comm->OpenComm(line.port, line.baud, stopPosition, line.parity);
}

void Master::Close() {
    if (m_comm->PortOpen()) {
        // After a time-out the quiet wait is finished before the port is let go, so that the
        // next program on this line does not take the late answer for its own.
        waitQuiet();
        m_comm->CloseComm();
    }
}

bool Master::IsOpen() const { return m_comm->PortOpen(); }

LineTime Master::TimeOf(const Line& line) { return LineTime::Of(line.baud, line.parity != 0, line.stopBits == 2); }

int Master::BitsPerChar(const Line& line) { return TimeOf(line).bitsPerChar; }

int Master::SilenceMs(const Line& line) { return TimeOf(line).SilenceMs(); }

int Master::LineTimeMs(const Line& line, int requestBytes, int replyBytes) {
    // A negative sum is raised to 0, as the conversion to an unsigned size would make it huge.
    return TimeOf(line).Ms(std::size_t(std::max(0, requestBytes + replyBytes)));
}

// A kind inserted before WrongValue stops the build here; one added after it has no name and gives
// "?".
static_assert(std::size_t(LineEvent::Kind::WrongValue) == 7, "the names follow the kinds in order");

std::string_view VerdictName(LineEvent::Kind kind) {
    static constexpr std::string_view kNames[] = {"echo", "answer", "exception", "outside", "late", "noise", "timeout", "wrong-value"};
    const auto at = std::size_t(kind);
    return at < std::size(kNames) ? kNames[at] : "?";
}

// Runs for every event, but acts only while the last request went to station 0. The two-byte
// minimum covers the function code read from e.bytes[1].
void Master::noteAnswer(const LineEvent& e) {
    const bool toAll = m_request.size() > 1 && m_request[0] == module::kBroadcastStation;
    if (!toAll || e.bytes.size() < 2) {
        return;
    }
    if (e.kind == LineEvent::Kind::Answer || e.kind == LineEvent::Kind::Exception) {
        m_answer = AnswerShape{e.bytes.size(), e.bytes[1]};
    } else if (e.kind == LineEvent::Kind::Outside &&
               (m_answer.fits(e.bytes) || m_before.fits(e.bytes) ||
                (m_answer.size != 0 && e.bytes.size() == 5 && e.bytes[1] == (m_request[1] | 0x80)))) {
        m_otherAnswers.push_back(e.bytes);
    }
}

void Master::count(std::span<const LineEvent> events) {
    for (const auto& e : events) {
        m_seen.Saw(e, m_ticks());
        noteAnswer(e);
        if (m_trace && e.kind != LineEvent::Kind::TimedOut) {
            m_trace("rx", e.bytes, VerdictName(e.kind));
        } else if (m_trace) {
            m_trace("--", {}, VerdictName(e.kind));
        }
    }
}

bool Master::readInto(std::vector<LineEvent>& events, bool final) {
    std::array<std::uint8_t, 1024> chunk{};
    const std::size_t before = events.size();
    // At most 64 reads of 1024 bytes, 64 KiB in one call, so that a line that never pauses cannot
    // keep the caller from checking its deadline.
    for (int i = 0; i < 64; ++i) {
        const int n = m_layer->sio_read(m_line.port, chunk.data(), int(chunk.size()));
        if (n == kSioLost) {
            m_comm->CloseComm();
            return false;
        }
        if (n <= 0) {
            break;
        }
        auto more = m_exchange.Feed(Bytes(chunk.begin(), chunk.begin() + std::min(n, int(chunk.size()))), m_ticks());
        events.insert(events.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    if (final) {
        auto more = m_exchange.Feed({}, m_ticks(), true);
        events.insert(events.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    // Only the events added by this call are counted; those the caller already had are left out.
    count(std::span<const LineEvent>(events).subspan(before));
    return true;
}

bool Master::waitQuiet() {
    while (!m_exchange.MaySend(m_ticks())) {
        std::vector<LineEvent> events;
        if (!readInto(events, false)) {
            return false;
        }
        const auto deadline = m_exchange.NextDeadline();
        // Without a deadline there is nothing to wait for, and the line is taken as free.
        if (!deadline) {
            break;
        }
        const std::int32_t left = std::int32_t(*deadline - m_ticks());
        if (left > 0) {
            m_layer->WaitReadable(m_line.port, left);
        }
    }
    return true;
}

bool Master::HearOthers(int ms) {
    const std::uint32_t until = m_ticks() + std::uint32_t(std::max(ms, 0));
    for (;;) {
        std::vector<LineEvent> events;
        // The signed difference holds when the 32-bit tick count wraps: until 5 and now 0xFFFFFFFB
        // give 10 ms left. It is taken before the read, so one last read always follows the end of
        // the time, even for ms 0.
        const std::int32_t left = std::int32_t(until - m_ticks());
        if (!readInto(events, left <= 0)) {
            return false;
        }
        if (left <= 0) {
            return true;
        }
        m_layer->WaitReadable(m_line.port, left);
    }
}

Status Master::send(const Bytes& request) {
    std::vector<LineEvent> events;
    // What is on the line before the request goes out cannot be its answer.
    if (!waitQuiet() || !readInto(events, true)) {
        return Status::PortLost;
    }
    const bool toAll = request.size() > 1 && request[0] == module::kBroadcastStation;
    // These three are replaced only after the drain above, whose frames still belong to the
    // previous request. The old answer's shape moves to m_before, because a second module's answer
    // to it may yet come.
    m_before = toAll ? m_answer : AnswerShape{};
    m_answer = AnswerShape{};
    m_request = request;
    const int written = m_comm->SendData(request);
    if (written == kSioLost || !m_comm->PortOpen()) {
        m_comm->CloseComm();
        return Status::PortLost;
    }
    if (written != int(request.size())) {
        return Status::WriteFailed;
    }
    m_seen.Sent(request, m_ticks());
    if (m_trace) {
        m_trace("tx", request, "request");
    }
    return Status::Ok;
}

Exchange Master::once(const Bytes& request, int timeoutMs) {
    Exchange result;
    result.status = send(request);
    if (result.status != Status::Ok) {
        return result;
    }
    // The reply window opens after the write has returned, so time spent sending is not taken from
    // timeoutMs.
    m_exchange.Begin(request, m_ticks(), timeoutMs, m_exchange.Time().GraceMs());
    return awaitAnswer();
}

Exchange Master::awaitAnswer() {
    Exchange result;
    std::vector<LineEvent> events;
    for (;;) {
        events.clear();
        // Bytes already waiting are read before the clock is checked, so an answer that is in is
        // not passed over for a time-out.
        if (!readInto(events, false)) {
            result.status = Status::PortLost;
            return result;
        }
        auto ticked = m_exchange.Tick(m_ticks());
        count(ticked);
        events.insert(events.end(), ticked.begin(), ticked.end());
        // The first deciding event ends the wait. Its bytes can be moved out because count has
        // already seen them.
        for (auto& e : events) {
            switch (e.kind) {
            case LineEvent::Kind::Answer:
                result.status = Status::Ok;
                result.reply = std::move(e.bytes);
                return result;
            case LineEvent::Kind::Exception:
                result.status = Status::Exception;
                result.reply = std::move(e.bytes);
                result.exception = ExceptionOf(result.reply).value_or(ModbusException{});
                return result;
            case LineEvent::Kind::WrongValue:
                // Answered, so not tried again: the module holds another value than the one asked.
                result.status = Status::WrongValue;
                result.reply = std::move(e.bytes);
                return result;
            case LineEvent::Kind::TimedOut:
                result.brought = e.brought;
                result.status = e.brought.what == Brought::What::Nothing ? Status::NoReply : Status::BadReply;
                return result;
            // Echoes, late answers, noise and frames from outside do not end the wait.
            default:
                break;
            }
        }
        const auto deadline = m_exchange.NextDeadline();
        const std::int32_t left = deadline ? std::int32_t(*deadline - m_ticks()) : 0;
        // Waits at least 1 ms, so that a deadline that is past or absent does not make the loop
        // spin.
        m_layer->WaitReadable(m_line.port, std::max<std::int32_t>(left, 1));
    }
}

Exchange Master::Transact(const Bytes& request, int timeoutMs, int retries) {
    Exchange result;
    if (!IsOpen()) {
        result.status = Status::NotOpen;
        return result;
    }
    for (int attempt = 1;; ++attempt) {
        result = once(request, timeoutMs);
        result.attempts = attempt;
        // Only silence and unusable bytes are tried again. With retries 1 the second attempt is
        // the last; 0 or less still sends once.
        const bool again = result.status == Status::NoReply || result.status == Status::BadReply;
        if (!again || attempt > retries) {
            return result;
        }
    }
}

Bytes ReadFrame(std::uint8_t station, const ReadBlock& block) {
    // Address and count go high byte first: register 0x0102 is sent as 01 02. Six bytes and the
    // two of the CRC make the request's eight.
    return AppendCRC(Bytes{station, module::kFnReadHolding, std::uint8_t(block.first >> 8),
                           std::uint8_t(block.first & 0xFF), std::uint8_t(block.count >> 8),
                           std::uint8_t(block.count & 0xFF)});
}

Exchange Master::ReadBlockOf(std::uint8_t station, const ReadBlock& block, int timeoutMs, int retries) {
    return Transact(ReadFrame(station, block), timeoutMs, retries);
}

Exchange Master::WriteRegister(std::uint8_t station, const regs::RegisterRow& row, std::uint16_t word,
                               int timeoutMs, int retries) {
    if (IsOpen() && m_exchange.Mode() == EchoMode::Auto && !m_exchange.Echoes()) {
        // Sent for what it teaches m_exchange about echoes; its result is dropped, it is not
        // repeated, and the write follows either way.
        ReadBlockOf(station, UnambiguousRead(row.reg), timeoutMs, 0);
    }
    const auto frame = BuildRequestFrame(WriteText(station, row, word));
    return Transact(*frame, timeoutMs, retries);
}

} // namespace tvk58::rtu
