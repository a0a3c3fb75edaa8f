// What the word property tests share: the block shapes the command line reads in (a field's own
// read, read --all's plan, dump's plan), the words worth trying in them, and a paced line's
// delivery of a frame as the master's port hands it over, byte by byte or in pieces.
#pragma once

#include "fields.h"
#include "modbus_master.h"
#include "module.h"
#include "reply_rule.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace tvk58::test {

// Every block shape tvk58-cli reads: UnambiguousRead of each readable field (read FIELD, a write's
// read-back, the read before a first write), PlanReads of every readable field (read --all) and
// of the ID with every setting (dump, restore, produce's profile).
inline std::vector<rtu::ReadBlock> CliReadShapes() {
    std::set<std::pair<std::uint16_t, std::uint16_t>> seen;
    std::vector<rtu::ReadBlock> shapes;
    const auto add = [&](const rtu::ReadBlock& b) {
        if (seen.insert({b.first, b.count}).second) {
            shapes.push_back(b);
        }
    };
    std::vector<std::uint16_t> readable;
    for (const auto* row : cli::ReadableFields()) {
        add(rtu::UnambiguousRead(row->reg));
        readable.push_back(row->reg);
    }
    for (const auto& b : rtu::PlanReads(readable)) {
        add(b);
    }
    std::vector<std::uint16_t> profile{module::kRegId};
    for (const auto* row : cli::SettingFields()) {
        profile.push_back(row->reg);
    }
    for (const auto& b : rtu::PlanReads(profile)) {
        add(b);
    }
    return shapes;
}

inline Bytes ReadRequest(std::uint8_t station, const rtu::ReadBlock& b) {
    return AppendCRC(Bytes{station, module::kFnReadHolding, std::uint8_t(b.first >> 8), std::uint8_t(b.first & 0xFF),
                           std::uint8_t(b.count >> 8), std::uint8_t(b.count & 0xFF)});
}

// Whether a frame with a correct CRC, by the length its own first bytes claim, lies inside the
// answer after its first byte: what made an arriving answer's head look like noise before the
// exchange took answers by their own head (01 03 F2 .. FF FF 00 00 00 ..: FF FF 00 with CRC 00 00).
inline bool HasInnerFrame(const Bytes& answer) {
    for (std::size_t at = 1; at < answer.size(); ++at) {
        const std::size_t length = ClaimedFrameLength(answer.data() + at, answer.size() - at);
        if (length >= 5 && at + length <= answer.size() && CheckCRC(answer.data() + at, length)) {
            return true;
        }
    }
    return false;
}

// The edge words, then up to innerCount words whose answer (made by answerOf) holds such an inner
// frame, spread over the range, then randomCount random words.
template <typename AnswerOf>
std::vector<std::uint16_t> SampleWords(AnswerOf answerOf, std::size_t innerCount, std::size_t randomCount,
                                       std::uint32_t seed) {
    std::vector<std::uint16_t> words{0x0000, 0xFFFF, 0x00FF, 0xFF00, 0x8000, 0x7FFF};
    std::vector<std::uint16_t> inner;
    for (std::uint32_t w = 0; w <= 0xFFFF; ++w) {
        if (HasInnerFrame(answerOf(std::uint16_t(w)))) {
            inner.push_back(std::uint16_t(w));
        }
    }
    const std::size_t take = std::min(innerCount, inner.size());
    for (std::size_t i = 0; i < take; ++i) {
        words.push_back(inner[i * inner.size() / take]);
    }
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < randomCount; ++i) {
        words.push_back(std::uint16_t(random()));
    }
    return words;
}

} // namespace tvk58::test
