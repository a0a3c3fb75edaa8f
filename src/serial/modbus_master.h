// A blocking Modbus-RTU master for scripts: one request, one answer, on the same sio_* layer and
// port object as the window, but without its 400 ms pipeline. An answer is taken the moment a
// whole frame that answers the request is in; the adapter's echo, noise, late answers and the
// module's automatic frames never are (line_exchange.h).
#pragma once

#include "ccomm.h"
#include "clock.h"
#include "codec.h"
#include "diagnostics.h"
#include "line_exchange.h"
#include "sio.h"
#include "values.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tvk58::rtu {

// A line setting as the module's lists hold it: parity 0 none, 1 odd, 2 even; stop bits 1 or 2.
struct Line {
    int port = 0;
    int baud = 9600;
    int parity = 0;
    int stopBits = 1;
};

bool operator==(const Line& a, const Line& b);

enum class Status : std::uint8_t {
    Ok,
    NoReply,     // nothing came back in time, also after the retry
    Exception,   // the module answered with a Modbus exception
    BadReply,    // bytes came back, but never a frame that answers this request
    NotOpen,     // the port is not open
    WriteFailed, // the request did not leave
    PortLost,    // the device went away; the port is closed
    WrongValue,  // a write answered with its register and another value: not written as asked
};

struct Exchange {
    Status status = Status::NoReply;
    Bytes reply;               // the answer, or the exception
    ModbusException exception; // for Status::Exception
    Brought brought;           // for NoReply and BadReply: what the last reply window brought
    int attempts = 0;
};

// Registers first .. first + count - 1, read in one request, and where a wanted register sits in
// the answer.
struct ReadBlock {
    std::uint16_t first = 0;
    std::uint16_t count = 0;
};

// What is known of the module that widens the shapes a read may take.
struct ReadShapes {
    // Automatic sending was read as off: no frame comes unasked, so a read of one or three
    // registers cannot take an automatic frame for its answer.
    bool autoSendOff = false;
    // The module refuses a read that touches an address outside its map: every register of a
    // block is one of the map's.
    bool mappedOnly = false;
};

// The module sends one- and three-register read answers on its own (automatic sending), so a
// read of one or three registers could take such a frame for its answer. The read of a register
// in another shape: the shortest run of the map's registers around it (first and last in the
// map, every register between read as the module reads it) whose count is neither 1 nor 3, unless
// shapes allow them; count 0 when there is none (a lone register of a strict map while automatic
// sending may be on).
ReadBlock UnambiguousRead(std::uint16_t reg, ReadShapes shapes = {});
// The read of automatic sending in a shape of the module's own registers, whatever its map: the
// read that tells whether one- and three-register reads can be told from automatic frames.
ReadBlock AutoSendRead();
// What one request costs beyond its registers' two characters each, in characters at the line's
// speed: the request's eight, the answer's own five, the silence after each, and an allowance for
// the module's turnaround. At high speeds the turnaround outweighs the characters, so there fewer
// and longer reads pay.
long RequestCostChars(const LineTime& time);
// The cost at 9600 bit/s, 8N1: a plan made without a line.
long RequestCostChars();
// The request frame that reads the block from the station, CRC included.
Bytes ReadFrame(std::uint8_t station, const ReadBlock& block);

// Reads that cover every register asked for, each in such a shape, with as little line time as a
// request's own cost (requestChars, RequestCostChars) allows; empty when some register has no
// such read.
std::vector<ReadBlock> PlanReads(std::vector<std::uint16_t> regs, ReadShapes shapes = {},
                                 long requestChars = RequestCostChars());
// The line time a plan costs, in characters: each request, its answer and the module's turnaround.
long PlanCost(const std::vector<ReadBlock>& plan, long requestChars = RequestCostChars());
// Whether a block reads addresses the map does not have.
bool SpansGaps(const ReadBlock& block);

class Master {
public:
    explicit Master(std::shared_ptr<ISerialLayer> layer, TickSource ticks = GetTickCount);
    ~Master();
    Master(const Master&) = delete;
    Master& operator=(const Master&) = delete;

    // cComm's OpenComm result: 0 opened, 1 would not open or configure, 3 speed not in the table.
    int Open(const Line& line);
    // Closes the port once the line is quiet after a time-out.
    void Close();
    bool IsOpen() const;
    const Line& CurrentLine() const { return m_line; }
    ISerialLayer& Layer() { return *m_layer; }

    void SetEchoMode(EchoMode mode) { m_exchange.SetEchoMode(mode); }
    EchoMode Echo() const { return m_exchange.Mode(); }
    std::optional<bool> Echoes() const { return m_exchange.Echoes(); }

    // One request. A time-out or bytes that answer nothing are tried again `retries` more times,
    // each after the line has been quiet for a whole time-out, so that a late answer to one try
    // can never be taken for the answer to the next.
    Exchange Transact(const Bytes& request, int timeoutMs, int retries = 1);

    // The read of one block.
    Exchange ReadBlockOf(std::uint8_t station, const ReadBlock& block, int timeoutMs, int retries = 1);
    // Writes the word. In auto echo mode, before anything has told whether the adapter echoes, a
    // read goes first to find out, since a write's echo looks just like its answer.
    Exchange WriteRegister(std::uint8_t station, const regs::RegisterRow& row, std::uint16_t word,
                           int timeoutMs, int retries = 1);

    static LineTime TimeOf(const Line& line);
    // Bits one character takes on the line: start, eight data bits, parity, stop bits.
    static int BitsPerChar(const Line& line);
    // The inter-frame silence: 3.5 characters, 1.75 ms above 19200 bit/s, rounded up to whole ms.
    static int SilenceMs(const Line& line);
    // Time on the line for a request of requestBytes and its reply of replyBytes, rounded up.
    static int LineTimeMs(const Line& line, int requestBytes, int replyBytes);

    // Answer-shaped frames of a request to station 0 beyond its first answer: several modules
    // answered it. Seen in the exchange, on the line before the next request, or while hearing.
    int OtherAnswers() const { return int(m_otherAnswers.size()); }
    // Those frames, in the order they came.
    const std::vector<Bytes>& OtherAnswerFrames() const { return m_otherAnswers; }
    // Listens to the line for ms after the last answer, so that a second module's answer to a
    // request to station 0 is heard; false when the device went away.
    bool HearOthers(int ms);

    // What the line did since the master was made, across every open: the window's
    // diagnostics model, fed the same way.
    const Diagnostics& Seen() const { return m_seen; }

    // Told of every frame written ("tx") and every piece of the line as the exchange named it
    // ("rx" with the verdict), for a script's trace.
    using Trace = std::function<void(std::string_view direction, const Bytes& bytes, std::string_view verdict)>;
    void SetTrace(Trace trace) { m_trace = std::move(trace); }

private:
    Exchange once(const Bytes& request, int timeoutMs);
    // Writes the request once the line is free: Ok, or why it did not leave.
    Status send(const Bytes& request);
    // Reads what the line brings until the exchange has an answer or the reply window ends.
    Exchange awaitAnswer();
    bool waitQuiet();
    // Reads what is there into the exchange; false when the device went away.
    bool readInto(std::vector<LineEvent>& events, bool final);
    void count(std::span<const LineEvent> events);
    // Keeps the shape of an answer to station 0, and counts the frames of the same shape after it.
    void noteAnswer(const LineEvent& e);

    std::shared_ptr<ISerialLayer> m_layer;
    TickSource m_ticks;
    std::unique_ptr<cComm> m_comm;
    Line m_line;
    LineExchange m_exchange;
    Diagnostics m_seen;
    Trace m_trace;
    // The answers of the last two requests to station 0, as they came: a second module's answer
    // to one may come in the next one's window.
    struct AnswerShape {
        std::size_t size = 0; // 0: none
        std::uint8_t function = 0;
        bool fits(const Bytes& frame) const { return size != 0 && frame.size() == size && frame[1] == function; }
    };
    Bytes m_request; // the last request sent
    AnswerShape m_answer;
    AnswerShape m_before;
    std::vector<Bytes> m_otherAnswers;
};

// The exchange's name for what a piece of the line was: "answer", "echo", "late", ...
std::string_view VerdictName(LineEvent::Kind kind);

} // namespace tvk58::rtu
