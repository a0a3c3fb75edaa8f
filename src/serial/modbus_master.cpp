#include "modbus_master.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cmath>

namespace tvk58::cli {

namespace {

// The longest Modbus-RTU frame; a line that keeps talking beyond it is noise, not a reply.
constexpr std::size_t kMaxFrame = 256;

// Length of the normal answer to a request of function 03 or 06; 0 for anything else.
std::size_t answerLength(const Bytes& request) {
    if (request.size() < 6) {
        return 0;
    }
    if (request[1] == module::kFnReadHolding) {
        const std::size_t count = std::size_t(request[4]) * 256 + request[5];
        return 5 + 2 * count;
    }
    if (request[1] == module::kFnWriteSingle) {
        return 8;
    }
    return 0;
}

} // namespace

bool operator==(const Line& a, const Line& b) {
    return a.port == b.port && a.baud == b.baud && a.parity == b.parity && a.stopBits == b.stopBits;
}

Bytes FindReplyFrame(const Bytes& request, const Bytes& received) {
    const std::size_t answer = answerLength(request);
    if (answer == 0) {
        return {};
    }
    const std::uint8_t station = request[0];
    const std::uint8_t function = request[1];
    for (std::size_t at = 0; at + 5 <= received.size(); ++at) {
        // The module answers a broadcast under its own address, so station 0 takes any.
        if (station != module::kBroadcastStation && received[at] != station) {
            continue;
        }
        std::size_t length = 0;
        if (received[at + 1] == function) {
            length = answer;
        } else if (received[at + 1] == (function | 0x80)) {
            length = 5;
        } else {
            continue;
        }
        if (function == module::kFnReadHolding && length == answer && received[at + 2] != answer - 5) {
            continue;
        }
        if (at + length > received.size()) {
            continue;
        }
        Bytes frame(received.begin() + std::ptrdiff_t(at), received.begin() + std::ptrdiff_t(at + length));
        if (CheckCRC(frame)) {
            return frame;
        }
    }
    return {};
}

bool IsReplyStart(const Bytes& request, const Bytes& received) {
    const std::size_t answer = answerLength(request);
    if (answer == 0 || received.empty() || received.size() >= answer) {
        return false;
    }
    if (request[0] != module::kBroadcastStation && received[0] != request[0]) {
        return false;
    }
    if (received.size() < 2) {
        return true;
    }
    if (received[1] == (request[1] | 0x80)) {
        return received.size() < 5;
    }
    return received[1] == request[1] &&
           (request[1] != module::kFnReadHolding || received.size() < 3 || received[2] == answer - 5);
}

Master::Master(std::shared_ptr<QtSerialLayer> layer)
    : m_layer(std::move(layer)), m_comm(std::make_unique<cComm>(m_layer)) {}

Master::~Master() { Close(); }

int Master::Open(const Line& line) {
    Close();
    m_line = line;
    const int stopPosition = line.stopBits == 2 ? 1 : 0;
    return m_comm->OpenComm(line.port, line.baud, stopPosition, line.parity);
}

void Master::Close() {
    if (m_comm->PortOpen()) {
        m_comm->CloseComm();
    }
}

bool Master::IsOpen() const { return m_comm->PortOpen(); }

int Master::BitsPerChar(const Line& line) { return RtuBitsPerCharacter(line.parity != 0, line.stopBits == 2); }

int Master::SilenceMs(const Line& line) {
    // Rounded up to the millisecond the wait can count: 1.75 ms becomes 2.
    return int((RtuFrameSilenceUs(line.baud, BitsPerChar(line)) + 999) / 1000);
}

int Master::LineTimeMs(const Line& line, int requestBytes, int replyBytes) {
    if (line.baud <= 0) {
        return 0;
    }
    return int(std::ceil(double(requestBytes + replyBytes) * BitsPerChar(line) * 1000.0 / line.baud));
}

void Master::discardStale() {
    std::array<std::uint8_t, 1024> chunk{};
    for (int i = 0; i < 64; ++i) {
        if (m_layer->sio_read(m_line.port, chunk.data(), int(chunk.size())) <= 0) {
            break;
        }
    }
}

Exchange Master::once(const Bytes& request, int timeoutMs) {
    Exchange result;
    discardStale();
    const int written = m_comm->SendData(request);
    if (written == kSioLost) {
        m_comm->CloseComm();
        result.status = Status::PortLost;
        return result;
    }
    if (written != int(request.size())) {
        result.status = Status::WriteFailed;
        return result;
    }

    const int silence = SilenceMs(m_line);
    // Once bytes come, the frame may take its own line time beyond the reply time-out.
    const int frameTime = LineTimeMs(m_line, 0, int(kMaxFrame)) + silence;
    QElapsedTimer clock;
    clock.start();
    Bytes received;
    std::array<std::uint8_t, 1024> chunk{};
    for (;;) {
        const int n = m_layer->sio_read(m_line.port, chunk.data(), int(chunk.size()));
        if (n == kSioLost) {
            m_comm->CloseComm();
            result.status = Status::PortLost;
            return result;
        }
        if (n > 0) {
            received.insert(received.end(), chunk.begin(), chunk.begin() + n);
            Bytes frame = FindReplyFrame(request, received);
            if (!frame.empty()) {
                result.reply = std::move(frame);
                break;
            }
            if (received.size() > kMaxFrame) {
                break;
            }
            continue;
        }
        const qint64 elapsed = clock.elapsed();
        if (received.empty() || IsReplyStart(request, received)) {
            // Nothing yet, or the start of our answer: USB adapters hand a frame over in pieces
            // with pauses longer than the silence, so the rest is waited for until the time-out.
            const qint64 left = timeoutMs + (received.empty() ? 0 : frameTime) - elapsed;
            if (left <= 0) {
                break;
            }
            m_layer->WaitReadable(m_line.port, int(left));
        } else if (elapsed > timeoutMs + frameTime || !m_layer->WaitReadable(m_line.port, silence)) {
            break; // the line fell silent (or never stopped) without a frame for us
        }
    }

    if (result.reply.empty()) {
        result.status = received.empty() ? Status::NoReply : Status::BadReply;
        return result;
    }
    if (const auto exception = ExceptionOf(result.reply)) {
        result.status = Status::Exception;
        result.exception = *exception;
        return result;
    }
    result.status = Status::Ok;
    return result;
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
        const bool again = result.status == Status::NoReply || result.status == Status::BadReply;
        if (!again || attempt > retries) {
            return result;
        }
    }
}

Exchange Master::ReadRegister(std::uint8_t station, const regs::RegisterRow& row, int timeoutMs,
                              int retries) {
    const auto frame = BuildRequestFrame(ReadText(station, row));
    return Transact(*frame, timeoutMs, retries);
}

Exchange Master::WriteRegister(std::uint8_t station, const regs::RegisterRow& row,
                               std::uint16_t word, int timeoutMs, int retries) {
    const auto frame = BuildRequestFrame(WriteText(station, row, word));
    return Transact(*frame, timeoutMs, retries);
}

} // namespace tvk58::cli
