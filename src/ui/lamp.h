// The automatic-send lamp: a filled circle whose colour the module's state sets.
#pragma once

#include <QColor>
#include <QWidget>

namespace tvk58 {

class Lamp : public QWidget {
    Q_OBJECT
public:
    explicit Lamp(QWidget* parent = nullptr);
    QColor fillColor() const { return m_fill; }
    // A colour value with red in its low 8 bits, green in the next 8 and blue above them.
    void setFillValue(std::uint32_t value);
    void setFillColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_fill{64, 64, 64};
};

} // namespace tvk58
