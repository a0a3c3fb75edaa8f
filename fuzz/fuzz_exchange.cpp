// The exchange engine itself (LineExchange: Begin, Feed, Tick) under a lying line. The input is a
// script: per exchange a request (a read of 1 to 125 registers or a write, to a station or the
// broadcast), then what the line brings: the module's real answer (or an exception, or a write
// echoed with another value), the adapter's copy, automatic frames, copies of earlier frames, cut
// frames and random bytes, before, inside and after the answer; all of it split at random points
// and fed with random gaps while the clock moves, echo on, off and auto. Every verdict is held to
// a check of its own written here, not the codec's: an Answer is a frame with a correct CRC of the
// request's station, function and length (a write's: its register and value), an Exception five
// bytes of the request's function with 0x80, a WrongValue a write's register with another value;
// one verdict per request at most; and what the engine holds back stays bounded.
#include "line_exchange.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace tvk58;

void require(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Modbus CRC-16 (polynomial 0xA001 reflected, start 0xFFFF), low byte first: the check's own.
std::uint16_t crc16(const std::uint8_t* data, std::size_t size) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
        }
    }
    return crc;
}
bool crcFits(const Bytes& f) {
    if (f.size() < 3) {
        return false;
    }
    const std::uint16_t crc = crc16(f.data(), f.size() - 2);
    return f[f.size() - 2] == (crc & 0xFF) && f[f.size() - 1] == (crc >> 8);
}
Bytes withCrc(Bytes f) {
    const std::uint16_t crc = crc16(f.data(), f.size());
    f.push_back(std::uint8_t(crc & 0xFF));
    f.push_back(std::uint8_t(crc >> 8));
    return f;
}

// Reads the script; past its end, zeros.
class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint16_t word() { return std::uint16_t(byte() << 8 | byte()); }
    Bytes bytes(std::size_t n) {
        Bytes b;
        for (std::size_t i = 0; i < n && !done(); ++i) {
            b.push_back(byte());
        }
        return b;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

struct Request {
    Bytes frame;
    std::uint8_t station = 0;
    bool read = true;
    std::uint16_t count = 0; // a read's
};

bool stationFits(const Request& r, const Bytes& f) { return r.station == 0 || f[0] == r.station; }

// The independent check of every verdict.
void check(const Request& r, const LineEvent& e) {
    const Bytes& f = e.bytes;
    const std::uint8_t function = r.read ? 0x03 : 0x06;
    switch (e.kind) {
    case LineEvent::Kind::Answer:
        require(crcFits(f) && stationFits(r, f) && f[1] == function);
        if (r.read) {
            require(f.size() == 5 + 2 * std::size_t(r.count) && f[2] == 2 * r.count);
        } else {
            require(f.size() == 8);
            for (std::size_t i = 2; i < 6; ++i) {
                require(f[i] == r.frame[i]);
            }
        }
        break;
    case LineEvent::Kind::Exception:
        require(f.size() == 5 && crcFits(f) && stationFits(r, f) && f[1] == (function | 0x80));
        break;
    case LineEvent::Kind::WrongValue:
        require(!r.read && f.size() == 8 && crcFits(f) && stationFits(r, f) && f[1] == function && f[2] == r.frame[2] &&
                f[3] == r.frame[3] && (f[4] != r.frame[4] || f[5] != r.frame[5]));
        break;
    case LineEvent::Kind::Outside:
        require(crcFits(f));
        break;
    default:
        break;
    }
}

bool verdict(LineEvent::Kind k) {
    return k == LineEvent::Kind::Answer || k == LineEvent::Kind::Exception || k == LineEvent::Kind::WrongValue ||
           k == LineEvent::Kind::TimedOut;
}

Request request(Script& s) {
    Request r;
    const std::uint8_t kind = s.byte();
    r.station = (kind & 0x10) ? 0 : std::uint8_t(1 + kind % 4);
    r.read = (kind & 0x20) == 0;
    const std::uint16_t reg = s.word();
    if (r.read) {
        r.count = std::uint16_t(1 + s.byte() % 125);
        r.frame = withCrc({r.station, 0x03, std::uint8_t(reg >> 8), std::uint8_t(reg), std::uint8_t(r.count >> 8),
                           std::uint8_t(r.count)});
    } else {
        const std::uint16_t value = s.word();
        r.frame = withCrc({r.station, 0x06, std::uint8_t(reg >> 8), std::uint8_t(reg), std::uint8_t(value >> 8),
                           std::uint8_t(value)});
    }
    return r;
}

// What the module sends: its answer with words from the script, an exception, a write's echo with
// another value, or another station's or function's frame.
Bytes answer(Script& s, const Request& r) {
    const std::uint8_t station = r.station == 0 ? std::uint8_t(s.byte() % 4) : r.station;
    const std::uint8_t how = s.byte() % 8;
    if (how == 0) {
        return withCrc({station, std::uint8_t((r.read ? 0x03 : 0x06) | 0x80), std::uint8_t(1 + s.byte() % 4)});
    }
    if (r.read) {
        // Words from the script, or a word repeated, as registers holding FFFF, 00FF ... do.
        Bytes body{station, 0x03, std::uint8_t(2 * r.count)};
        const std::uint16_t fill = s.word();
        const bool repeated = how < 4;
        for (std::uint16_t i = 0; i < r.count; ++i) {
            const std::uint16_t w = repeated ? fill : s.word();
            body.push_back(std::uint8_t(w >> 8));
            body.push_back(std::uint8_t(w));
        }
        if (how == 7) {
            body[2] = std::uint8_t(body[2] + 2); // the wrong length
            body.push_back(0);
            body.push_back(0);
        }
        return withCrc(body);
    }
    Bytes echo(r.frame.begin(), r.frame.end() - 2);
    echo[0] = station;
    if (how == 7) {
        echo[5] ^= std::uint8_t(1 + s.byte()); // another value
    }
    return withCrc(echo);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Script s(data, size);
    const std::uint8_t setup = s.byte();
    const EchoMode mode = setup % 3 == 0 ? EchoMode::Auto : setup % 3 == 1 ? EchoMode::On : EchoMode::Off;
    const bool adapterEchoes = (setup & 0x04) != 0;
    static constexpr int kBauds[] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    const LineTime time = LineTime::Of(kBauds[(setup >> 3) % 9]);
    LineExchange x(mode);
    std::uint32_t now = std::uint32_t(s.word()) << 16; // the tick counter's wrap too
    std::vector<Bytes> seen;
    for (int exchange = 0; exchange < 16 && !s.done(); ++exchange) {
        const Request r = request(s);
        // The master sends only when the engine lets it.
        while (!x.MaySend(now)) {
            const auto next = x.NextDeadline();
            require(next.has_value());
            now = *next;
            for (const auto& e : x.Tick(now)) {
                require(!verdict(e.kind) || e.kind == LineEvent::Kind::TimedOut);
            }
        }
        (void)x.Feed({}, now, true);
        const int window = 1 + s.byte() * 4;
        x.Begin(r.frame, now, window, time.GraceMs());
        // The line: pieces in an order the script chooses.
        Bytes line;
        const Bytes reply = answer(s, r);
        for (int part = 0, parts = 1 + s.byte() % 6; part < parts; ++part) {
            const std::uint8_t what = s.byte();
            switch (what % 8) {
            case 0: line.insert(line.end(), reply.begin(), reply.end()); break;
            case 1: line.insert(line.end(), r.frame.begin(), r.frame.end()); break; // the adapter's copy
            case 2: {
                const Bytes automatic = withCrc({1, 0x03, 0x02, s.byte(), s.byte()});
                line.insert(line.end(), automatic.begin(), automatic.end());
                break;
            }
            case 3: {
                const Bytes noise = s.bytes(what >> 3);
                line.insert(line.end(), noise.begin(), noise.end());
                break;
            }
            case 4: // a frame cut short
                line.insert(line.end(), reply.begin(), reply.begin() + std::ptrdiff_t(reply.size() * (what >> 3) / 32));
                break;
            case 5: // the answer with noise inside it
            {
                const std::size_t cut = reply.size() * (what >> 3) / 32;
                line.insert(line.end(), reply.begin(), reply.begin() + std::ptrdiff_t(cut));
                const Bytes noise = s.bytes(1 + s.byte() % 4);
                line.insert(line.end(), noise.begin(), noise.end());
                line.insert(line.end(), reply.begin() + std::ptrdiff_t(cut), reply.end());
                break;
            }
            case 6:
                if (!seen.empty()) {
                    const Bytes& old = seen[what % seen.size()];
                    line.insert(line.end(), old.begin(), old.end());
                }
                break;
            default: break;
            }
        }
        if (adapterEchoes) {
            line.insert(line.begin(), r.frame.begin(), r.frame.end());
        }
        seen.push_back(reply);
        int verdicts = 0;
        const auto take = [&](const std::vector<LineEvent>& events) {
            for (const auto& e : events) {
                check(r, e);
                verdicts += verdict(e.kind) ? 1 : 0;
            }
            require(x.HeldBytes() <= 2 * kMaxRtuFrameBytes);
        };
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t n = std::min<std::size_t>(1 + s.byte() % 32, line.size() - at);
            now += std::uint32_t(s.byte() % 16 == 0 ? s.byte() * 8 : time.Ms(n) - 1 + s.byte() % 3);
            take(x.Feed(Bytes(line.begin() + std::ptrdiff_t(at), line.begin() + std::ptrdiff_t(at + n)), now,
                        s.byte() % 64 == 0));
            take(x.Tick(now));
            at += n;
        }
        // The reply window and its grace end.
        while (x.Waiting()) {
            const auto next = x.NextDeadline();
            require(next.has_value());
            now = *next;
            take(x.Tick(now));
        }
        require(verdicts == 1);
        require(x.HeldBytes() <= 2 * kMaxRtuFrameBytes);
    }
    return 0;
}
