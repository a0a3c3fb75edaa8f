#include "text.h"

namespace tvk58 {

std::string Fill(std::string_view pattern, std::span<const std::string> args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = std::size_t(pattern[i + 1] - '1');
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

std::string Compose(const UserText& text) {
    std::string out;
    for (const TextPiece& piece : text) {
        out += Fill(piece.pattern, piece.args);
    }
    return out;
}

} // namespace tvk58
