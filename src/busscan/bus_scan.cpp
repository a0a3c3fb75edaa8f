#include "bus_scan.h"

#include "module.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace tvk58::scan {

namespace {

// What the scan reads of each station.
constexpr std::array<std::uint16_t, 2> kWanted = {module::kRegId, module::kRegBaud};
// The exception a module with a strict map answers to a read of an address it lacks.
constexpr std::uint8_t kIllegalAddress = 0x02;

std::optional<int> stationNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < kFirstStation ||
        value > kLastStation) {
        return std::nullopt;
    }
    return value;
}

bool holds(const ReadBlock& block, std::uint16_t reg) { return reg >= block.first && reg < block.first + block.count; }

// The word of register reg in an answer to block, when the answer holds it.
std::optional<std::uint16_t> wordOf(const Bytes& answer, const ReadBlock& block, std::uint16_t reg) {
    if (!holds(block, reg)) {
        return std::nullopt;
    }
    const std::size_t at = 3 + 2 * std::size_t(reg - block.first);
    if (answer.size() < at + 2) {
        return std::nullopt;
    }
    return std::uint16_t(answer[at] << 8 | answer[at + 1]);
}

} // namespace

std::optional<StationRange> ParseRange(std::string_view text) {
    const std::size_t dash = text.find('-');
    const auto first = stationNumber(text.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : stationNumber(text.substr(dash + 1));
    if (!first || !last || *first > *last) {
        return std::nullopt;
    }
    return StationRange{std::uint8_t(*first), std::uint8_t(*last)};
}

std::vector<ReadBlock> ScanReads() { return rtu::PlanReads({kWanted.begin(), kWanted.end()}); }

Bytes ScanRequest(std::uint8_t station, const ReadBlock& block) { return rtu::ReadFrame(station, block); }

bool AnswerShape(const Bytes& frame, std::uint8_t station, const ReadBlock& block) {
    return frame.size() == 5 + 2 * std::size_t(block.count) && frame[0] == station &&
           frame[1] == module::kFnReadHolding && frame[2] == 2 * block.count;
}

StationScan::StationScan(std::uint8_t station)
    : m_station(station), m_reads(ScanReads()), m_outcomes(m_reads.size()), m_first(m_reads.size()) {}

void StationScan::tell(std::size_t read, Outcome outcome) {
    if (read < m_reads.size() && m_outcomes[read].told == Told::Not) {
        m_outcomes[read] = std::move(outcome);
        extend();
    }
}

void StationScan::Answer(std::size_t read, const Bytes& frame) {
    if (read >= m_reads.size()) {
        return;
    }
    const bool ofThisRead = AnswerShape(frame, m_station, m_reads[read]);
    if (m_outcomes[read].told != Told::Not || !ofThisRead) {
        m_garbled = true; // a second answer, or one that is not of this read
    }
    tell(read, {Told::Answer, 0, ofThisRead ? frame : Bytes{}});
}

void StationScan::Exception(std::size_t read, std::uint8_t code) { tell(read, {Told::Exception, code, {}}); }

void StationScan::TimedOut(std::size_t read) { tell(read, {Told::TimedOut, 0, {}}); }

void StationScan::Garbled() { m_garbled = true; }

bool StationScan::Done() const { return count(0, m_reads.size(), Told::Not) == 0; }

std::size_t StationScan::count(std::size_t from, std::size_t to, Told told) const {
    return std::size_t(std::count_if(m_outcomes.begin() + std::ptrdiff_t(from), m_outcomes.begin() + std::ptrdiff_t(to),
                                     [told](const Outcome& o) { return o.told == told; }));
}

void StationScan::extend() {
    if (m_garbled || !Done()) {
        return;
    }
    const auto ask = [this](const ReadBlock& block) {
        m_reads.push_back(block);
        m_outcomes.emplace_back();
    };
    if (m_reads.size() == m_first) {
        // Only refusals of reads across the map's gaps, from a station that answered another
        // read and was silent at none: a module with a strict map, perhaps.
        bool gapsOnly = true;
        for (std::size_t i = 0; i < m_first; ++i) {
            const Outcome& o = m_outcomes[i];
            gapsOnly = gapsOnly &&
                       (o.told != Told::Exception || (o.code == kIllegalAddress && rtu::SpansGaps(m_reads[i])));
        }
        if (gapsOnly && count(0, m_first, Told::Exception) > 0 && count(0, m_first, Told::Answer) > 0 &&
            count(0, m_first, Told::TimedOut) == 0) {
            ask(rtu::AutoSendRead());
        }
        return;
    }
    const Outcome& autoSend = m_outcomes[m_first];
    if (m_reads.size() != m_first + 1 || autoSend.told != Told::Answer ||
        wordOf(autoSend.frame, m_reads[m_first], module::kRegAutoSend) != std::uint16_t(0)) {
        return; // automatic sending on, or not known: a lone register's read could take its frame
    }
    // Nothing comes unasked from this station now: its refused registers are read alone.
    std::vector<std::uint16_t> refused;
    for (std::size_t i = 0; i < m_first; ++i) {
        for (const std::uint16_t reg : kWanted) {
            if (m_outcomes[i].told == Told::Exception && holds(m_reads[i], reg)) {
                refused.push_back(reg);
            }
        }
    }
    for (const ReadBlock& block : rtu::PlanReads(refused, rtu::ReadShapes{true, true})) {
        ask(block);
    }
}

StationResult StationScan::Result() const {
    StationResult result;
    result.station = m_station;
    const std::size_t answered = count(0, m_first, Told::Answer);
    // Answers to some reads and silence at others: not one talker.
    if (m_garbled || (answered > 0 && count(0, m_first, Told::TimedOut) > 0)) {
        result.verdict = Verdict::Collision;
        return result;
    }
    if (count(0, m_first, Told::Exception) > 0) {
        // A module that refuses some reads answers, but not as this module does; unless they were
        // the gaps of its map, and the registers read alone answered.
        const std::size_t alone = m_reads.size() - std::min(m_reads.size(), m_first + 1);
        if (alone == 0 || count(m_first + 1, m_reads.size(), Told::Answer) != alone) {
            result.verdict = Verdict::Exception;
            return result;
        }
    } else if (answered == 0) {
        return result;
    }
    result.verdict = Verdict::Module;
    for (std::size_t i = 0; i < m_reads.size(); ++i) {
        if (m_outcomes[i].told != Told::Answer) {
            continue;
        }
        if (const auto id = wordOf(m_outcomes[i].frame, m_reads[i], module::kRegId)) {
            result.id = id;
        }
        if (const auto speed = wordOf(m_outcomes[i].frame, m_reads[i], module::kRegBaud)) {
            result.speed = speed;
        }
    }
    if (result.speed) {
        result.bitsPerSecond = module::BaudOfPosition(*result.speed);
    }
    return result;
}

} // namespace tvk58::scan
