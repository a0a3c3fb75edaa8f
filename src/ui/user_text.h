// The codec's texts for the user in the language the window speaks: each marked piece looked up
// among the installed translations (Chinese, the source, when none is installed).
#pragma once

#include "text.h"

#include <QString>

#include <string_view>

namespace tvk58 {

// One marked text of the codec (a frame's caption, a button's caption), translated.
QString TranslatedText(std::string_view marked);

// A composed text, each piece translated before its data is filled in.
QString Translated(const UserText& text);

} // namespace tvk58
