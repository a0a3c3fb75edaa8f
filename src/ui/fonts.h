// The window's font is "宋体" (SimSun). Where no such family is installed (Linux), it maps to the
// Simplified Chinese Song face that is, so every caption renders in CJK at the window's sizes.
#pragma once

#include <QFont>

namespace tvk58 {

void InstallFontSubstitutions();

// "宋体" at a size in points, in the GB2312 script as the window asks.
QFont SongFont(double pointSize, bool bold = false);

} // namespace tvk58
