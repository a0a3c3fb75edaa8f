// Whatever arrives on the line and whatever a user types, through the same plain C++ the window
// runs: a received frame through the CRC check and every reply kind's decoding to the text a
// control or the monitor would show, and text through the hex reader, the station byte and every
// set button's encoding. Besides not crashing, each step is held to what its callers rely on.
#include "codec.h"
#include "values.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace tvk58;

// A broken promise is a crash, so that the fuzzer keeps the input that showed it.
void require(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// A decoded number is shown as the window shows one: it reads back as a number.
void checkShown(const Shown& shown) {
    switch (shown.what) {
    case Shown::What::Text:
        require(shown.text == kErrorMark || ReadNumber(shown.text).has_value());
        break;
    case Shown::What::Select:
        require(shown.position >= 0);
        break;
    default:
        break;
    }
}

// What the window does with a received frame: too short or a bad CRC is dropped; an accepted one
// is decoded under every register's rule (the last command decides which) and logged as hex.
void receive(const Bytes& frame) {
    const bool whole = CheckCRC(frame);
    require(!whole || frame.size() >= 3);
    const std::string hex = GetHEXString(frame);
    require(hex.size() == (frame.empty() ? 0 : frame.size() * 3 - 1));
    // The monitor's hex text reads back as the very bytes it shows.
    if (!frame.empty()) {
        const auto back = GetByteArrForHexString(hex);
        require(back && *back == frame);
    }
    if (!whole) {
        return;
    }
    for (const auto& row : regs::kRegisters) {
        const Decoded value = DecodeValue(row, frame);
        // A number and its text are one value: the text reads back as the very number.
        if (value.kind == Decoded::Kind::Number) {
            require(value.Text() && ReadNumber(*value.Text()) == value.Number());
        }
        const Shown shown = ShownOf(value);
        checkShown(shown);
        if (shown.what == Shown::What::Select) {
            require(std::size_t(shown.position) < row.entries.size());
        }
    }
    if (const auto exception = ExceptionOf(frame)) {
        require(frame.size() == 5 && (exception->function & 0x80) != 0);
        require(!ExceptionLine(*exception).empty());
    }
}

// Text typed into a value box or the station box, or a command text: refused with a message or
// turned into a value the register takes, never anything in between.
void type(std::string_view text, int position) {
    if (const auto bytes = GetByteArrForHexString(text)) {
        require(!bytes->empty());
        const auto frame = BuildRequestFrame(text);
        require(frame && CheckCRC(*frame) && frame->size() == bytes->size() + 2);
    }
    require(!GetByteArrForHexString(text, "").has_value());

    const auto station = StationByte(text);
    require(station.value.has_value() == station.message.empty());

    for (const auto& row : regs::kRegisters) {
        for (const auto& button : row.set) {
            if (button.encoding == regs::Encode::None) {
                continue;
            }
            const auto word = EncodeValue(row, button, text, position);
            require(word.value.has_value() == word.message.empty());
            if (!word || !row.range.checked) {
                continue;
            }
            // An accepted value lies in the register's range, read as the module reads the word.
            const double scale = button.encoding == regs::Encode::Tenths ? 10.0 : 1.0;
            const double n = button.encoding == regs::Encode::WholeNumber
                                 ? double(*word.value)
                                 : double(std::int16_t(*word.value));
            require(n >= RoundHalfEven(row.range.min * scale) &&
                    n <= RoundHalfEven(row.range.max * scale));
            if (station) {
                require(BuildRequestFrame(WriteText(*station.value, row, *word.value)).has_value());
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes(data, data + size);
    // As received, and with a CRC the module would have put behind the same bytes, so that every
    // decoder sees frames that pass the check, not only the rare one that happens to.
    receive(bytes);
    if (size <= 0x7FFD) {
        receive(AppendCRC(bytes));
    }
    type(std::string_view(reinterpret_cast<const char*>(data), size),
         size > 0 ? int(data[0]) - 2 : -1);
    return 0;
}
