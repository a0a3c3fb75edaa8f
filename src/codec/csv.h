// CSV as the tool's logs write it: every field quoted (a quote inside doubled), lines ending in
// CR LF, UTF-8 with a byte-order mark at the top so that a spreadsheet opens it as it is.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tvk58 {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// One line, every field quoted, ending in CR LF.
std::string CsvLine(std::span<const std::string> fields);
// The fields of one line as CsvLine writes it (quotes, doubled quotes, commas inside); the line
// break at its end, if any, is no part of the last field.
std::vector<std::string> CsvFields(std::string_view line);

} // namespace tvk58
