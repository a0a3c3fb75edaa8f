/*
 * Draws a centred circle whose colour goes through setFillColor, which stores it, names it in the
 * accessible description and schedules the repaint.
 */
#include "lamp.h"

#include <QPainter>

namespace tvk58 {

Lamp::Lamp(QWidget* parent) : QWidget(parent) {
    setAccessibleName(tr("自动发送状态"));
    setFillColor(m_fill);
}

void Lamp::setFillValue(std::uint32_t value) {
    setFillColor(QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)));
}

void Lamp::setFillColor(const QColor& color) {
    m_fill = color;
    setAccessibleDescription(color.name());
    update();
}

void Lamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Window), 1));
    p.setBrush(m_fill);
    // The shorter side less 2 is the diameter: a 20 by 30 widget gives 18, with the corner at (1,
    // 6).
    const int side = qMin(width(), height()) - 2;
    p.drawEllipse(QRect((width() - side) / 2, (height() - side) / 2, side, side));
}

} // namespace tvk58
