#include "bus_scan.h"

#include "module.h"

#include <algorithm>
#include <charconv>

namespace tvk58::scan {

namespace {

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

// The word of register reg in an answer to block, when the answer holds it.
std::optional<std::uint16_t> wordOf(const Bytes& answer, const ReadBlock& block, std::uint16_t reg) {
    if (reg < block.first || reg >= block.first + block.count) {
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

std::vector<ReadBlock> ScanReads() { return rtu::PlanReads({module::kRegId, module::kRegBaud}); }

Bytes ScanRequest(std::uint8_t station, const ReadBlock& block) { return rtu::ReadFrame(station, block); }

bool AnswerShape(const Bytes& frame, std::uint8_t station, const ReadBlock& block) {
    return frame.size() == 5 + 2 * std::size_t(block.count) && frame[0] == station &&
           frame[1] == module::kFnReadHolding && frame[2] == 2 * block.count;
}

StationScan::StationScan(std::uint8_t station)
    : m_station(station), m_reads(ScanReads()), m_answers(m_reads.size()), m_told(m_reads.size(), false) {}

void StationScan::Answer(std::size_t read, const Bytes& frame) {
    if (read >= m_reads.size()) {
        return;
    }
    if (m_told[read] || !AnswerShape(frame, m_station, m_reads[read])) {
        m_garbled = true; // a second answer, or one that is not of this read
    } else {
        m_answers[read] = frame;
    }
    m_told[read] = true;
}

void StationScan::Exception(std::size_t read) {
    if (read < m_reads.size()) {
        m_told[read] = true;
        m_exception = true;
    }
}

void StationScan::TimedOut(std::size_t read) {
    if (read < m_reads.size()) {
        m_told[read] = true;
        m_timedOut = true;
    }
}

void StationScan::Garbled() { m_garbled = true; }

bool StationScan::Done() const { return std::all_of(m_told.begin(), m_told.end(), [](bool t) { return t; }); }

StationResult StationScan::Result() const {
    StationResult result;
    result.station = m_station;
    const auto answered = std::count_if(m_answers.begin(), m_answers.end(), [](const auto& a) { return a.has_value(); });
    // Answers to some reads and silence at others: not one talker. A module that answers some
    // reads and refuses the others (one that refuses reads across the gaps of its map) answers,
    // but not as this module does.
    if (m_garbled || (answered > 0 && m_timedOut)) {
        result.verdict = Verdict::Collision;
        return result;
    }
    if (m_exception) {
        result.verdict = Verdict::Exception;
        return result;
    }
    if (answered == 0) {
        return result;
    }
    result.verdict = Verdict::Module;
    for (std::size_t i = 0; i < m_reads.size(); ++i) {
        if (const auto id = wordOf(*m_answers[i], m_reads[i], module::kRegId)) {
            result.id = id;
        }
        if (const auto speed = wordOf(*m_answers[i], m_reads[i], module::kRegBaud)) {
            result.speed = speed;
        }
    }
    if (result.speed) {
        result.bitsPerSecond = module::BaudOfPosition(*result.speed);
    }
    return result;
}

} // namespace tvk58::scan
