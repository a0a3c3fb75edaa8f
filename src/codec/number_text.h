// Numbers as the window writes and reads them: tenths and whole values as text, text read as a
// decimal number the same way on every machine, and the rounding every encoding uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tvk58 {

// A value in tenths as the window shows it: 235 "23.5", -5 "-0.5", 100 "10", 0 "0".
std::string DecimalText(long long tenths);
// A whole value as the window shows it, without a point.
std::string WholeText(long long value);

// Text read as a decimal number the same way on every machine: blanks at either end are ignored,
// a sign, a point and an exponent are allowed; empty text, letters, hex, a decimal comma, and
// anything not finite ("1e999", "inf", "nan") are not numbers.
std::optional<double> ReadNumber(std::string_view text);

// The fewest decimals that write the number a text stands for, counted on the text itself so that
// no binary fraction blurs it: "12.70" 1, "0.05" 2, "1.5e1" 0, "250e-2" 1, "-0" 0. Nothing for a
// text that ReadNumber does not read.
std::optional<long long> DecimalPlaces(std::string_view text);

// The nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double x);

} // namespace tvk58
