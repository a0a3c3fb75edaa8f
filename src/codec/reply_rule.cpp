#include "reply_rule.h"

#include "module.h"

#include <algorithm>

namespace tvk58 {

namespace {

constexpr std::uint8_t kExceptionBit = 0x80;
constexpr std::size_t kExceptionLength = 5;
constexpr std::size_t kRequestLength = 8;
constexpr std::size_t kMaxReadRegisters = 125;

bool stationFits(const AnswerShape& shape, std::uint8_t station) {
    return shape.station == module::kBroadcastStation || station == shape.station;
}

} // namespace

std::optional<AnswerShape> ShapeOfAnswer(const Bytes& request) {
    if (request.size() != kRequestLength || !CheckCRC(request)) {
        return std::nullopt;
    }
    AnswerShape shape;
    shape.station = request[0];
    shape.function = request[1];
    shape.reg = std::uint16_t(request[2] << 8 | request[3]);
    if (shape.function == module::kFnReadHolding) {
        const std::size_t count = std::size_t(request[4]) << 8 | request[5];
        if (count == 0 || count > kMaxReadRegisters) {
            return std::nullopt;
        }
        shape.byteCount = std::uint8_t(2 * count);
        shape.length = 5 + 2 * count;
        return shape;
    }
    if (shape.function == module::kFnWriteSingle) {
        shape.length = kRequestLength;
        return shape;
    }
    return std::nullopt;
}

ReplyVerdict MatchReply(const Bytes& request, const Bytes& frame) {
    const auto shape = ShapeOfAnswer(request);
    if (!shape) {
        return ReplyVerdict::NotARequest;
    }
    if (frame.size() < kExceptionLength) {
        return ReplyVerdict::TooShort;
    }
    if (!CheckCRC(frame)) {
        return ReplyVerdict::BadCrc;
    }
    if (!stationFits(*shape, frame[0])) {
        return ReplyVerdict::WrongStation;
    }
    if (frame[1] == (shape->function | kExceptionBit)) {
        return frame.size() == kExceptionLength ? ReplyVerdict::Exception : ReplyVerdict::WrongLength;
    }
    if (frame[1] != shape->function) {
        return ReplyVerdict::WrongFunction;
    }
    if (frame.size() != shape->length) {
        return ReplyVerdict::WrongLength;
    }
    if (shape->function == module::kFnReadHolding) {
        return frame[2] == shape->byteCount ? ReplyVerdict::Answer : ReplyVerdict::WrongLength;
    }
    // A write is answered by the echo of its register and of the value it took; another value
    // echoed means the module did not take the one asked for.
    if (!std::equal(request.begin() + 2, request.begin() + 4, frame.begin() + 2)) {
        return ReplyVerdict::WrongLength;
    }
    return std::equal(request.begin() + 4, request.begin() + 6, frame.begin() + 4) ? ReplyVerdict::Answer
                                                                                   : ReplyVerdict::WrongValue;
}

bool MayStartAnswer(const AnswerShape& shape, const std::uint8_t* bytes, std::size_t size) {
    if (size == 0 || shape.function == 0 || !stationFits(shape, bytes[0])) {
        return false;
    }
    if (size < 2) {
        return true;
    }
    if (bytes[1] == (shape.function | kExceptionBit)) {
        return true;
    }
    if (bytes[1] != shape.function) {
        return false;
    }
    if (shape.function == module::kFnReadHolding) {
        return size < 3 || bytes[2] == shape.byteCount;
    }
    const std::uint16_t reg = std::uint16_t(shape.reg);
    return (size < 3 || bytes[2] == (reg >> 8)) && (size < 4 || bytes[3] == (reg & 0xFF));
}

std::size_t AnswerLengthOf(const AnswerShape& shape, const std::uint8_t* bytes, std::size_t size) {
    return size >= 2 && bytes[1] == (shape.function | kExceptionBit) ? kExceptionLength : shape.length;
}

std::size_t ClaimedFrameLength(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::uint8_t function = bytes[1];
    if (function & kExceptionBit) {
        return (function & ~kExceptionBit) != 0 ? kExceptionLength : 0;
    }
    switch (function) {
    case 0x03:
    case 0x04:
        return size < 3 ? 0 : 5 + std::size_t(bytes[2]);
    case 0x05:
    case 0x06:
    case 0x0F:
    case 0x10:
        return kRequestLength;
    default:
        return 0;
    }
}

std::optional<std::size_t> FindAnswer(const Bytes& request, const Bytes& received, std::size_t from) {
    const auto shape = ShapeOfAnswer(request);
    if (!shape) {
        return std::nullopt;
    }
    for (std::size_t at = from; at + kExceptionLength <= received.size(); ++at) {
        if (!stationFits(*shape, received[at])) {
            continue;
        }
        const std::uint8_t function = received[at + 1];
        const std::size_t length = function == (shape->function | kExceptionBit) ? kExceptionLength
                                   : function == shape->function                 ? shape->length
                                                                                 : 0;
        if (length == 0 || at + length > received.size()) {
            continue;
        }
        const Bytes frame(received.begin() + std::ptrdiff_t(at), received.begin() + std::ptrdiff_t(at + length));
        const ReplyVerdict verdict = MatchReply(request, frame);
        if (verdict == ReplyVerdict::Answer || verdict == ReplyVerdict::Exception) {
            return at;
        }
    }
    return std::nullopt;
}

AutoLayout AutoSendLayout(const Bytes& frame) {
    if (frame.size() < 7 || frame[1] != module::kFnReadHolding || !CheckCRC(frame)) {
        return AutoLayout::None;
    }
    if (frame.size() == 7 && frame[2] == 2) {
        return AutoLayout::OneRegister;
    }
    if (frame.size() == 11 && frame[2] == 6) {
        return AutoLayout::ThreeRegisters;
    }
    return AutoLayout::None;
}

Bytes RegisterOfAnswer(const Bytes& answer, std::size_t index) {
    if (answer.size() < 5 || answer[1] != module::kFnReadHolding || 2 * index + 2 > answer[2] ||
        answer.size() < 5 + std::size_t(answer[2])) {
        return {};
    }
    const std::size_t at = 3 + 2 * index;
    return AppendCRC(Bytes{answer[0], module::kFnReadHolding, 2, answer[at], answer[at + 1]});
}

} // namespace tvk58
