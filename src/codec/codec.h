// Modbus-RTU framing: CRC-16/MODBUS, hex text to bytes and back, frame checks.
// Stateless and free of Qt, so the window, the scanner, the simulator and the tests share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvk58 {

// A frame as it travels: element 0 is the first byte on the line.
using Bytes = std::vector<std::uint8_t>;

// The longest Modbus-RTU frame (station, function, at most 252 bytes of data, the CRC); a line
// that keeps talking beyond it is noise, not a frame.
inline constexpr std::size_t kMaxRtuFrameBytes = 256;

// CRC-16/MODBUS of the first Nums bytes of Data, computed bit by bit. crcL is the low byte (sent
// first), crcH the high byte. A Nums beyond the data or below 0 is clamped to what is there.
void GetCRC(const Bytes& Data, std::int16_t Nums, std::uint8_t& crcL, std::uint8_t& crcH);

// True when the frame's last two bytes hold the CRC of the bytes before them, low byte first.
// Frames of fewer than 3 bytes are false without looking at them.
bool CheckCRC(const Bytes& Data, std::int16_t Nums);
// The same for size bytes from data: a frame inside a longer buffer, checked without a copy.
bool CheckCRC(const std::uint8_t* data, std::size_t size);
inline bool CheckCRC(const Bytes& Data) {
    return Data.size() <= 0x7FFF && CheckCRC(Data, static_cast<std::int16_t>(Data.size()));
}

// Two upper-case hex digits per byte, single blanks between them.
std::string GetHEXString(const Bytes& bData);

// Hex command text ("01 03 00 00 00 01", either case, blanks at the ends ignored) to bytes.
// Anything else (empty text, an empty piece from two delimiters in a row, a piece that is not
// exactly two hex digits) gives nullopt, so the caller sends nothing.
std::optional<Bytes> GetByteArrForHexString(std::string_view inHexString,
                                            std::string_view Delimiter = " ");

// The bytes of a hex command text followed by their CRC, low byte first: a request ready to send.
std::optional<Bytes> BuildRequestFrame(std::string_view hexCommandText);

// The same for a request given as bytes.
Bytes AppendCRC(Bytes frame);

// Bits a character takes on the line: the start bit, eight data bits, a parity bit if any, the
// stop bits.
constexpr int RtuBitsPerCharacter(bool parity, bool twoStopBits) { return 1 + 8 + (parity ? 1 : 0) + (twoStopBits ? 2 : 1); }

// The silence that ends an RTU frame, in microseconds rounded up: 3.5 character times, and a fixed
// 1750 us above 19200 bit/s (or for a speed that is not positive).
std::uint32_t RtuFrameSilenceUs(std::int32_t baud, int bitsPerCharacter);

} // namespace tvk58
