// Which bytes answer a request. Modbus-RTU answers carry no request id, so a frame counts as the
// answer only when its CRC, station, function and length all fit the request; everything else on
// the line (the adapter hearing itself, noise, the module's automatic frames, a late answer) is
// named for what it is. The window, the scanner and the command line's master share these rules.
#pragma once

#include "codec.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tvk58 {

// What the answer to a request looks like.
struct AnswerShape {
    std::uint8_t station = 0;  // 0: a broadcast, which the module answers from any station byte
    std::uint8_t function = 0; // 0x03 or 0x06
    std::size_t length = 0;    // of the normal answer, CRC included
    std::uint8_t byteCount = 0; // a read's byte count (2 per register); 0 for a write
    std::uint16_t reg = 0;     // the first register asked for, or written
};

// The shape of the answer to a request frame of function 0x03 (1 to 125 registers) or 0x06, CRC
// included; nullopt for anything else.
std::optional<AnswerShape> ShapeOfAnswer(const Bytes& request);

// How a whole frame stands against a request.
enum class ReplyVerdict : std::uint8_t {
    Answer,        // the answer: a read's registers, or a write's echo of its register
    Exception,     // the request's function with 0x80 and an exception code, 5 bytes
    TooShort,      // fewer than 5 bytes
    BadCrc,        // the CRC does not fit
    WrongStation,  // a frame with a correct CRC from another station
    WrongFunction, // a frame with a correct CRC of another function
    WrongLength,   // the right station and function, but not the length the request implies
    WrongValue,    // a write's echo of its register with another value: not written as asked
    NotARequest,   // the request itself has no known answer shape
};

ReplyVerdict MatchReply(const Bytes& request, const Bytes& frame);

// Whether the bytes at the front of what arrived can be the head of the answer (or exception) to
// a request of this shape, as far as they go: its station, then its function, then a read's byte
// count or a write's register. An answer's length is then known from its head, and nothing
// inside it is judged before that many bytes are in.
bool MayStartAnswer(const AnswerShape& shape, const std::uint8_t* bytes, std::size_t size);
// The length of the answer that such a head begins: the exception's 5 bytes or the shape's own.
std::size_t AnswerLengthOf(const AnswerShape& shape, const std::uint8_t* bytes, std::size_t size);

// The length a frame claims from its first bytes: a read answer (0x03, 0x04) 5 + its byte count,
// a write answer (0x05, 0x06, 0x0F, 0x10) 8, an exception (function with 0x80) 5. 0 while too few
// bytes are in to tell, and for a function byte that no answer carries.
std::size_t ClaimedFrameLength(const std::uint8_t* bytes, std::size_t size);

// Where a whole frame with a correct CRC answers the request (its answer or its exception) inside
// what arrived, starting anywhere: bytes of noise or an adapter's echo may come first. The offset,
// or nullopt.
std::optional<std::size_t> FindAnswer(const Bytes& request, const Bytes& received, std::size_t from = 0);

// The layouts of the module's automatic sending: a read answer of one register (the process
// temperature) or of three (process temperature, module temperature, resistance).
enum class AutoLayout : std::uint8_t { None, OneRegister, ThreeRegisters };
AutoLayout AutoSendLayout(const Bytes& frame);

// "SS 03 02 HI LO" and its CRC: register number `index` of a read answer as a one-register answer
// of its own, so that one decoding serves every read shape. Empty when the answer has no such
// register.
Bytes RegisterOfAnswer(const Bytes& answer, std::size_t index);

} // namespace tvk58
