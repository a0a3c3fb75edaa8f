// The window's font is "宋体" (SimSun). Where no such family is installed (Linux), it maps to the
// Simplified Chinese Song face that is, so every caption renders in CJK at the window's sizes.
#pragma once

#include <QFont>

namespace tvk58 {

void InstallFontSubstitutions();

// "宋体" at a size in points. Qt fonts carry no script: the Chinese glyphs come from the face the
// substitutions above put in its place.
QFont SongFont(double pointSize, bool bold = false);

} // namespace tvk58
