// A survey of the stations on one line: which answer, with their hardware ID and line speed.
// Each station is asked with reads in a shape no automatic frame has (neither one nor three
// registers), so that a module's automatic sending is never taken for an answer. What a station
// brought is judged as a whole: one clean answer to every read is a module; two answers, or bytes
// that make no frame, mean more than one talker (a collision), said as such and never taken as
// one answer. A module that refuses a read across the gaps of its map is asked its automatic
// sending in a shape of mapped registers; once that reads off, the refused registers are read
// alone. Plain C++: the window's 站号扫描 drives it, and so can the command line.
#pragma once

#include "codec.h"
#include "modbus_master.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvk58::scan {

using rtu::ReadBlock;

inline constexpr std::uint8_t kFirstStation = 1;
inline constexpr std::uint8_t kLastStation = 247;

struct StationRange {
    std::uint8_t first = kFirstStation;
    std::uint8_t last = kLastStation;
    int Count() const { return int(last) - int(first) + 1; }
};

// "A-B" or "A", each 1 to 247, A not above B (spaces around the parts allowed); nullopt else.
std::optional<StationRange> ParseRange(std::string_view text);

// The reads first asked of each station, together covering the ID and speed registers.
std::vector<ReadBlock> ScanReads();
// The request of one read to a station, CRC appended.
Bytes ScanRequest(std::uint8_t station, const ReadBlock& block);

enum class Verdict : std::uint8_t {
    Silent,    // no answer to any read
    Module,    // one clean answer to each read (for a strict map: its refused registers read alone)
    Exception, // an exception answer: something answers, but not as the module does
    Collision, // two answers, garbled bytes, or answers to some reads and silence at others
};

struct StationResult {
    std::uint8_t station = 0;
    Verdict verdict = Verdict::Silent;
    std::optional<std::uint16_t> id;    // the ID register
    std::optional<std::uint16_t> speed; // the speed register: a position in the speed list
    std::uint32_t bitsPerSecond = 0;    // that position's speed, 0 when not in the list
};

// What the line brought for one station's reads, fed in the order it came; Result() once every
// read has its outcome. The plan starts as ScanReads() and grows by what the answers call for:
// after a refusal of 02 to a read across the map's gaps, with another read answered, the read of
// automatic sending; when that reads off, the refused registers alone. A driver asks each read of
// Reads() as it appears.
class StationScan {
public:
    explicit StationScan(std::uint8_t station);

    std::uint8_t Station() const { return m_station; }
    const std::vector<ReadBlock>& Reads() const { return m_reads; }
    // The answer to read `read` (Reads()[read]), as a whole frame with its CRC.
    void Answer(std::size_t read, const Bytes& frame);
    // An exception answer with its code.
    void Exception(std::size_t read, std::uint8_t code);
    void TimedOut(std::size_t read);
    // A second frame of the answer's shape, bytes that make no frame, or a late answer, while
    // this station's read was on the line.
    void Garbled();
    // Every read of the plan has had an answer, an exception or a time-out, and none is to come.
    bool Done() const;
    StationResult Result() const;

private:
    enum class Told : std::uint8_t { Not, Answer, Exception, TimedOut };
    struct Outcome {
        Told told = Told::Not;
        std::uint8_t code = 0; // of an exception
        Bytes frame;           // of an answer
    };
    void tell(std::size_t read, Outcome outcome);
    std::size_t count(std::size_t from, std::size_t to, Told told) const;
    // The reads the outcomes so far call for.
    void extend();

    std::uint8_t m_station;
    std::vector<ReadBlock> m_reads;
    std::vector<Outcome> m_outcomes;
    std::size_t m_first; // reads of ScanReads(); the automatic sending's read follows
    bool m_garbled = false;
};

// Whether a frame outside any request has the shape of an answer to the read: the same station,
// function and byte count. An automatic frame (one or three registers) never has it.
bool AnswerShape(const Bytes& frame, std::uint8_t station, const ReadBlock& block);

} // namespace tvk58::scan
