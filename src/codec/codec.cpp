/*
 * Builds request frames from hex command text and checks the CRC on finished ones.
 * BuildRequestFrame parses the text with GetByteArrForHexString and hands the bytes to AppendCRC,
 * which gets the two closing bytes from GetCRC. GetCRC and CheckCRC share one crc16, so both
 * directions agree on the sum and its byte order.
 */
#include "codec.h"

#include <algorithm>
#include <cmath>

namespace tvk58 {

namespace {

// The sum starts at 0xFFFF, which is also the result for no bytes. For 01 03 00 00 00 01 it
// returns 0x0A84, so the frame ends in 84 0A.
std::uint16_t crc16(const std::uint8_t* data, std::size_t count) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // Bits leave at the low end, so the polynomial 0x8005 is applied in its bit-reversed
            // form, 0xA001.
            crc = (crc & 1u) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001u)
                             : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

} // namespace

void GetCRC(const Bytes& Data, std::int16_t Nums, std::uint8_t& crcL, std::uint8_t& crcH) {
    // A negative Nums becomes 0 before the cast, which would otherwise turn -1 into a huge count
    // and take in all of Data.
    const std::size_t count = std::min<std::size_t>(Data.size(), Nums < 0 ? 0 : std::size_t(Nums));
    const std::uint16_t crc = crc16(Data.data(), count);
    crcL = static_cast<std::uint8_t>(crc & 0xFFu);
    crcH = static_cast<std::uint8_t>(crc >> 8);
}

bool CheckCRC(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return false;
    }
    const std::uint16_t crc = crc16(data, size - 2);
    return data[size - 2] == (crc & 0xFFu) && data[size - 1] == (crc >> 8);
}

bool CheckCRC(const Bytes& Data, std::int16_t Nums) {
    if (Nums < 3 || std::size_t(Nums) > Data.size()) {
        return false;
    }
    return CheckCRC(Data.data(), std::size_t(Nums));
}

std::string GetHEXString(const Bytes& bData) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bData.size() * 3);
    for (std::size_t i = 0; i < bData.size(); ++i) {
        if (i > 0) {
            text.push_back(' ');
        }
        text.push_back(kDigits[bData[i] >> 4]);
        text.push_back(kDigits[bData[i] & 0x0F]);
    }
    return text;
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::optional<std::uint8_t> parsePiece(std::string_view piece) {
    if (piece.size() != 2) {
        return std::nullopt;
    }
    const int high = hexValue(piece[0]);
    const int low = hexValue(piece[1]);
    if (high < 0 || low < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(high * 16 + low);
}

} // namespace

std::optional<Bytes> GetByteArrForHexString(std::string_view inHexString,
                                            std::string_view Delimiter) {
    const auto first = inHexString.find_first_not_of(' ');
    if (first == std::string_view::npos || Delimiter.empty()) {
        return std::nullopt;
    }
    std::string_view rest = inHexString.substr(first, inHexString.find_last_not_of(' ') - first + 1);

    Bytes bytes;
    bytes.reserve(rest.size() / 3 + 1);
    while (true) {
        const auto at = rest.find(Delimiter);
        // Without a further delimiter, at is npos and substr takes the whole rest. After a closing
        // delimiter the rest is empty, which parsePiece refuses.
        const auto value = parsePiece(rest.substr(0, at));
        if (!value) {
            return std::nullopt;
        }
        bytes.push_back(*value);
        if (at == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(at + Delimiter.size());
    }
    return bytes;
}

Bytes AppendCRC(Bytes frame) {
    const auto n = frame.size();
    // Grown first, because GetCRC writes through references to the two new elements; its count n
    // keeps them out of the sum.
    frame.resize(n + 2);
    GetCRC(frame, static_cast<std::int16_t>(std::min<std::size_t>(n, 0x7FFF)), frame[n],
           frame[n + 1]);
    return frame;
}

std::optional<Bytes> BuildRequestFrame(std::string_view hexCommandText) {
    auto bytes = GetByteArrForHexString(hexCommandText, " ");
    // Two CRC bytes on top of 0x7FFD give 0x7FFF, the largest length an int16 count can hold.
    if (!bytes || bytes->size() > 0x7FFD) {
        return std::nullopt;
    }
    return AppendCRC(std::move(*bytes));
}

std::uint32_t RtuFrameSilenceUs(std::int32_t baud, int bitsPerCharacter) {
    if (baud > 19200 || baud <= 0) {
        return 1750;
    }
    // At 9600 bit/s with 10 bits a character, 3645.83 is rounded up to 3646.
    return std::uint32_t(std::ceil(3.5 * bitsPerCharacter * 1e6 / baud));
}

} // namespace tvk58
