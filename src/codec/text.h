// Texts the codec composes for the user (a refusal, an exception line): pieces marked for the
// translation tools, each a pattern whose %1… are filled with data. The codec composes them in
// Chinese; the window looks each marked piece up in its own language. No Qt here.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Marks a text for the translation tools (they read it as QT_TRANSLATE_NOOP); it stands for the
// text itself, so constant tables keep their literals.
#define TVK58_TRANSLATE_NOOP(context, text) text

namespace tvk58 {

// The context the codec's marked texts are translated in, apart from the window's own: the
// register table's 打开 and 关闭 switch the automatic frames on and off, the window's open a port.
inline constexpr char kTextContext[] = "tvk58::Codec";

struct TextPiece {
    std::string_view pattern; // a literal; marked for translation unless `translated` is false
    std::vector<std::string> args = {};
    bool translated = true;
};
using UserText = std::vector<TextPiece>;

// pattern with %1 to %9 replaced by args in one pass, so that a % inside an argument stays as it
// is.
std::string Fill(std::string_view pattern, std::span<const std::string> args);

// The text in the codec's own language, Chinese.
std::string Compose(const UserText& text);

} // namespace tvk58
