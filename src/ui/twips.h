// Places and sizes are given in twips: 1440 to the inch, 15 to a pixel at 96 dots per inch.
#pragma once

#include <QRect>
#include <QSize>

namespace tvk58 {

constexpr int TwipsToPx(int twips) { return (twips * 2 + 15) / 30; }

inline QRect TwipRect(int left, int top, int width, int height) {
    return QRect(TwipsToPx(left), TwipsToPx(top), TwipsToPx(width), TwipsToPx(height));
}

inline QSize TwipSize(int width, int height) { return QSize(TwipsToPx(width), TwipsToPx(height)); }

} // namespace tvk58
