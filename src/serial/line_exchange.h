// One request and its answer on a line that may lie: an RS-485 adapter that hears its own
// transmission, a module slower than the time-out, noise, and the module's automatic frames. The
// bytes of the line go in as they arrive, with the time; out come events that name each piece for
// what it is. The window's pipeline and the command line's master both run their exchanges
// through it. Plain C++: time is handed in, so a test drives it tick by tick.
#pragma once

#include "codec.h"
#include "reply_rule.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tvk58 {

// Time on the line at one setting: what one character takes, the 3.5-character silence that ends
// a frame, and the grace an answer that has begun gets to finish. The window, the scanner and the
// command line's master all time their exchanges by it.
struct LineTime {
    int baud = 9600;
    int bitsPerChar = 10; // start, eight data bits, parity, stop bits

    static LineTime Of(int baud, bool parity = false, bool twoStopBits = false);

    // Microseconds for `bytes` characters.
    std::uint64_t Us(std::size_t bytes) const;
    // Milliseconds for `bytes` characters, rounded up.
    int Ms(std::size_t bytes) const;
    // The inter-frame silence: 3.5 characters, 1.75 ms above 19200 bit/s, rounded up to whole ms.
    int SilenceMs() const;
    // Once an answer has begun it may take the longest frame's own time to finish, and the
    // silence that ends it: USB adapters hand a frame over in pieces with pauses longer than the
    // silence.
    int GraceMs() const;
};

// Whether the adapter echoes what the PC sends: found out from the first read exchange (auto),
// or told.
enum class EchoMode : std::uint8_t { Auto, On, Off };

std::optional<EchoMode> EchoModeOf(std::string_view name); // "auto", "on", "off"
std::string_view EchoModeName(EchoMode mode);

// What a reply window that ended without an answer brought. When it brought several things, the
// most telling is told: the later in this list, the more it says about the line.
struct Brought {
    enum class What : std::uint8_t {
        Nothing,      // not a byte
        OnlyEcho,     // only the adapter's copy of the request
        BadCrc,       // bytes that made no frame with a correct CRC
        OtherFrame,   // a frame of another function
        WrongLength,  // a frame of the right station and function but the wrong length
        OtherStation, // a frame from another station
    };
    What what = What::Nothing;
    std::size_t badBytes = 0;  // bytes that failed the CRC or made no frame
    std::uint8_t station = 0;  // for OtherStation
};

struct LineEvent {
    enum class Kind : std::uint8_t {
        Echo,      // the adapter's copy of the request, stripped
        Answer,    // the answer to the request
        Exception, // the module's exception answer to the request
        Outside,   // a frame with a correct CRC that answers no request: the module's automatic
                   // sending, another master's exchange, or a frame that does not fit the request
        Late,      // bytes in the quiet wait after a time-out: a late answer, dropped
        Junk,      // bytes that make no frame with a correct CRC: noise, dropped
        TimedOut,  // the reply window ended without an answer
        WrongValue, // a write's echo of its register with another value: the module did not take
                    // the value asked for
    };
    Kind kind;
    Bytes bytes;     // the frame or the bytes; for TimedOut the request
    Brought brought; // for TimedOut
};

class LineExchange {
public:
    // After a time-out the line must stay quiet for a whole reply window before the next request;
    // a line that keeps talking (automatic sending) ends the wait after this many windows, by
    // when no late answer is still on its way.
    static constexpr int kQuietWindowsAtMost = 3;

    explicit LineExchange(EchoMode mode = EchoMode::Auto) : m_mode(mode) {}

    void SetEchoMode(EchoMode mode);
    EchoMode Mode() const { return m_mode; }
    // What auto mode has learned: nullopt until a read exchange told.
    std::optional<bool> Echoes() const { return m_echoes; }
    // Whether the adapter's copy of a request is stripped before its answer.
    bool StripsEcho() const;

    // The port opened anew: nothing outstanding, nothing learned, no wait.
    void Reset();

    bool Waiting() const { return m_state == State::Waiting; }
    // Bytes taken from the line and not yet told as events: never more than the longest frame and
    // the last piece fed (the fuzz target holds the exchange to it).
    std::size_t HeldBytes() const { return m_pending.size() + m_junk.size() + m_late.size(); }
    bool InQuietWait() const { return m_state == State::Quiet; }
    // The line's time, for the silence a request waits for after the line's last byte; the
    // port opened at other settings, or not yet told (9600 8N1).
    void SetLineTime(const LineTime& time) { m_time = time; }
    const LineTime& Time() const { return m_time; }

    // Nothing outstanding, no quiet wait in force, and the line silent for 3.5 characters since
    // its last byte; ends a wait whose time has come.
    bool MaySend(std::uint32_t now);
    // When the next decision falls due (the reply window's end, the quiet wait's end, the end of
    // the silence after the line's last byte); nullopt when nothing is outstanding and the line
    // has never spoken.
    std::optional<std::uint32_t> NextDeadline() const;

    // The request left the port at now. Its answer is awaited for windowMs; a frame whose first
    // bytes came in time gets graceMs more to finish.
    void Begin(const Bytes& request, std::uint32_t now, int windowMs, int graceMs = 0);
    // Bytes from the line at now. final: the line has fallen silent, so a frame that has not
    // finished never will.
    std::vector<LineEvent> Feed(const Bytes& bytes, std::uint32_t now, bool final = false);
    // The clock moved: the reply window may end.
    std::vector<LineEvent> Tick(std::uint32_t now);

private:
    enum class State : std::uint8_t { Idle, Waiting, Quiet };
    enum class Step : std::uint8_t { Parsed, NeedMore };

    Step parseOne(bool final, std::vector<LineEvent>& events);
    // The steps of parseOne: the awaited answer's head at the front, or no frame at the front.
    Step parseAnswerHead(bool final, std::vector<LineEvent>& events);
    Step parseNoise(bool final, std::vector<LineEvent>& events);
    Step stripEcho(bool final, std::vector<LineEvent>& events, bool& stripped);
    void frame(std::size_t length, std::vector<LineEvent>& events);
    void junk(std::size_t count);
    void flushJunk(std::vector<LineEvent>& events);
    void flushLate(std::vector<LineEvent>& events);
    void finish(LineEvent::Kind kind, Bytes bytes, std::vector<LineEvent>& events);
    void timeOut(std::uint32_t now, std::vector<LineEvent>& events);
    void consume(std::size_t count);
    // Whether a frame that starts at `at` may still be on its way: too few bytes in to tell, or
    // fewer than it claims.
    bool mayBeArriving(std::size_t at) const;
    // Whether the bytes from `at` on can be the head of the awaited answer.
    bool mayStartAnswer(std::size_t at) const;
    static bool after(std::uint32_t now, std::uint32_t deadline);

    EchoMode m_mode;
    std::optional<bool> m_echoes;
    State m_state = State::Idle;
    Bytes m_pending; // bytes not yet made into events
    Bytes m_junk;    // a run of bytes that made no frame, told as one event
    Bytes m_late;    // bytes of the quiet wait, told as one late answer once the line is silent
    Bytes m_request;
    AnswerShape m_shape;
    bool m_isRead = false;
    std::uint32_t m_deadline = 0;
    int m_windowMs = 0;
    int m_graceMs = 0;
    bool m_echoStripped = false;
    Bytes m_heldCopy; // a write's first copy while it is not known whether the adapter echoes
    Brought m_brought;
    std::uint32_t m_quietStart = 0;
    std::uint32_t m_lastByte = 0;
    bool m_heard = false; // m_lastByte holds when the line last spoke
    LineTime m_time;
};

} // namespace tvk58
