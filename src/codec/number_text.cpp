#include "number_text.h"

#include <charconv>
#include <cmath>

namespace tvk58 {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view withoutBlanks(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The sign, digits and point in front of a number's exponent part.
struct Mantissa {
    bool negative = false;
    std::size_t start = 0;    // the first character after the sign
    std::size_t end = 0;      // the first character after the digits and the point
    std::size_t digits = 0;   // before and after the point
    bool significant = false; // a digit other than 0 among them
    long long order = 0;      // decimal exponent of the leading significant digit
};

Mantissa readMantissa(std::string_view text) {
    Mantissa m;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        m.negative = text[i] == '-';
        ++i;
    }
    m.start = i;
    long long integerDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++m.digits) {
        if (text[i] != '0' || m.significant) {
            m.significant = true;
            ++integerDigits;
        }
    }
    m.order = integerDigits - 1;
    if (i < text.size() && text[i] == '.') {
        ++i;
        long long leadingZeros = 0;
        for (; i < text.size() && isDigit(text[i]); ++i, ++m.digits) {
            if (!m.significant) {
                if (text[i] == '0') {
                    ++leadingZeros;
                } else {
                    m.significant = true;
                    m.order = -leadingZeros - 1;
                }
            }
        }
    }
    m.end = i;
    return m;
}

// The exponent part starting at i ("e-3"), with i moved past it: 0 when there is none, nothing
// when its digits are missing. Its size is capped, far past any double's range.
std::optional<long long> readExponent(std::string_view text, std::size_t& i) {
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        const std::size_t exponentStart = i;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            if (exponent < 100000) {
                exponent = exponent * 10 + (text[i] - '0');
            }
        }
        if (i == exponentStart) {
            return std::nullopt;
        }
        exponent = negativeExponent ? -exponent : exponent;
    }
    return exponent;
}

// The value of a text whose grammar is checked and whose mantissa has a significant digit.
std::optional<double> valueOf(std::string_view text, const Mantissa& mantissa, long long exponent) {
    double value = 0;
    const char* first = text.data() + mantissa.start;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range && mantissa.order + exponent < 0) {
        return mantissa.negative ? -0.0 : 0.0; // too small to tell from zero
    }
    if (error != std::errc() || end != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return mantissa.negative ? -value : value;
}

} // namespace

std::string DecimalText(long long tenths) {
    const unsigned long long size = tenths < 0 ? 0ULL - static_cast<unsigned long long>(tenths)
                                               : static_cast<unsigned long long>(tenths);
    std::string text = (tenths < 0 ? "-" : "") + std::to_string(size / 10);
    if (size % 10 != 0) {
        text += '.';
        text += char('0' + size % 10);
    }
    return text;
}

std::string WholeText(long long value) { return std::to_string(value); }

std::optional<double> ReadNumber(std::string_view text) {
    text = withoutBlanks(text);
    // The grammar is checked here, so that from_chars never sees what it would also take ("inf",
    // "nan", hex digits after "0x") and the order of magnitude is known if it over- or underflows.
    const Mantissa mantissa = readMantissa(text);
    if (mantissa.digits == 0) {
        return std::nullopt;
    }
    std::size_t i = mantissa.end;
    const auto exponent = readExponent(text, i);
    if (!exponent || i != text.size()) {
        return std::nullopt;
    }
    if (!mantissa.significant) {
        return mantissa.negative ? -0.0 : 0.0;
    }
    return valueOf(text, mantissa, *exponent);
}

std::optional<long long> DecimalPlaces(std::string_view text) {
    if (!ReadNumber(text)) {
        return std::nullopt;
    }
    text = withoutBlanks(text);
    const Mantissa mantissa = readMantissa(text);
    if (!mantissa.significant) {
        return 0;
    }
    std::size_t i = mantissa.end;
    const long long exponent = readExponent(text, i).value_or(0);
    // The digits as one whole number M with f of them after the point: the value is
    // M x 10^(exponent - f), and M's trailing zeros take back as many places.
    const std::string_view digits = text.substr(mantissa.start, mantissa.end - mantissa.start);
    const std::size_t point = digits.find('.');
    long long places = point == std::string_view::npos ? 0 : (long long)(digits.size() - point - 1);
    for (std::size_t k = digits.size(); k-- > 0 && (digits[k] == '0' || digits[k] == '.');) {
        places -= digits[k] == '0' ? 1 : 0;
    }
    places -= exponent;
    return places > 0 ? places : 0;
}

double RoundHalfEven(double x) {
    const double down = std::floor(x);
    const double rest = x - down;
    if (rest > 0.5) {
        return down + 1;
    }
    if (rest < 0.5) {
        return down;
    }
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

} // namespace tvk58
