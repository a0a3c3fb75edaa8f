// The main window's size and the auto-find button's two places: the layout sets them when it builds
// the window, the advanced view when it shows or hides the hidden functions.
#pragma once

#include "twips.h"

namespace tvk58 {

inline constexpr int kUsualWidthTwips = 10515;
// The hidden frames reach 15360 + 3135 twips; the same margin as right of the usual frames.
inline constexpr int kAdvancedWidthTwips = 18675;
inline constexpr int kHeightTwips = 8640;

// Command1's place in the port panel lies beyond the panel's width, and the panel has no free room
// for it; the advanced view shows it beside the revealed frames instead.
inline QRect Command1InPanel() { return TwipRect(4320, 240, 1335, 735); }
inline QRect Command1Advanced() { return TwipRect(11760, 1080, 1335, 735); }

} // namespace tvk58
