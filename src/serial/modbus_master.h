// A blocking Modbus-RTU master for scripts: one request, one reply, on the same sio_* layer and
// port object as the window, but without its 400 ms pipeline. A reply ends as soon as its expected
// length is in (7 bytes for one register, 5 for an exception, 8 for a write echo), or after a
// silence of 3.5 characters when the bytes do not make a frame.
#pragma once

#include "ccomm.h"
#include "codec.h"
#include "qt_serial_layer.h"
#include "values.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tvk58::cli {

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
    NoReply,     // nothing that makes a frame came back in time, also after the retry
    Exception,   // the module answered with a Modbus exception
    BadReply,    // bytes came back, but never a frame with a correct CRC for this request
    NotOpen,     // the port is not open
    WriteFailed, // the request did not leave
    PortLost,    // the device went away; the port is closed
};

struct Exchange {
    Status status = Status::NoReply;
    Bytes reply;                // the accepted frame: the answer, the echo or the exception
    ModbusException exception;  // for Status::Exception
    int attempts = 0;
};

class Master {
public:
    explicit Master(std::shared_ptr<QtSerialLayer> layer);
    ~Master();
    Master(const Master&) = delete;
    Master& operator=(const Master&) = delete;

    // cComm's OpenComm result: 0 opened, 1 would not open or configure, 3 speed not in the table.
    int Open(const Line& line);
    void Close();
    bool IsOpen() const;
    const Line& CurrentLine() const { return m_line; }
    QtSerialLayer& Layer() { return *m_layer; }

    // One request: stale bytes are dropped first, and a time-out or a corrupt reply is tried
    // again `retries` more times.
    Exchange Transact(const Bytes& request, int timeoutMs, int retries = 1);

    Exchange ReadRegister(std::uint8_t station, const regs::RegisterRow& row, int timeoutMs,
                          int retries = 1);
    Exchange WriteRegister(std::uint8_t station, const regs::RegisterRow& row, std::uint16_t word,
                           int timeoutMs, int retries = 1);

    // Bits one character takes on the line: start, eight data bits, parity, stop bits.
    static int BitsPerChar(const Line& line);
    // The inter-frame silence: 3.5 characters, 1.75 ms above 19200 bit/s, rounded up to whole ms.
    static int SilenceMs(const Line& line);
    // Time on the line for a request of requestBytes and its reply of replyBytes, rounded up.
    static int LineTimeMs(const Line& line, int requestBytes, int replyBytes);

private:
    Exchange once(const Bytes& request, int timeoutMs);
    void discardStale();

    std::shared_ptr<QtSerialLayer> m_layer;
    std::unique_ptr<cComm> m_comm;
    Line m_line;
};

// The expected frame inside what arrived for a request: the answer of the right length and
// function, or the exception, starting anywhere (bytes of noise may come first). Empty if none.
Bytes FindReplyFrame(const Bytes& request, const Bytes& received);
// Whether what arrived so far can be the beginning of the answer or of an exception.
bool IsReplyStart(const Bytes& request, const Bytes& received);

} // namespace tvk58::cli
