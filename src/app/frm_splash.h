// The start-up window: the product line and the maker's link over a picture, shown for two seconds
// while the main window comes up behind it.
#pragma once

#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;
class QPainter;
class QTimer;

namespace tvk58 {

class frmSplash : public QWidget {
    Q_OBJECT
public:
    // showMain shows the main window; it is called once, at the hand-over.
    explicit frmSplash(std::function<void()> showMain, QWidget* parent = nullptr);

    QTimer* Timer1() const { return m_Timer1; }
    int TickCount() const { return m_tick; }

    void Form_Activate();
    void Timer1_Timer();
    void Form_Click();
    void labURL_Click();
    void labURL_MouseMove();
    void Frame1_MouseMove();

    static QString ProductLine();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void paintTitle(QPainter& p);

    std::function<void()> m_showMain;
    QTimer* m_Timer1 = nullptr;
    QGroupBox* m_Frame1 = nullptr;
    QLabel* m_Label1 = nullptr;
    QLabel* m_labURL = nullptr;
    int m_tick = 0;
    bool m_pressed = false;
};

} // namespace tvk58
