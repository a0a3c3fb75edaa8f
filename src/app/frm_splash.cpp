/*
 * Draws a frameless start-up window and times the change to the main window. Activating the window
 * starts a 100 ms timer, whose tick count first runs the callback given to the constructor and
 * later closes the splash. The shared flag SplashActive gates that timer: it must be true before
 * the first activation or the count never begins, and the hand-over clears it. Mouse input takes
 * two ways: the window handles its own press and release and closes on a click, while an event
 * filter handles the frame and its labels, including the link.
 */
#include "frm_splash.h"

#include "fonts.h"
#include "maker.h"
#include "message_box.h"
#include "mod_open_file.h"
#include "module1.h"
#include "twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace tvk58 {

namespace {
// The splash's own version text: designed as it stands, not the product's version (the main
// window's caption shows that one), so it does not follow the project version.
constexpr char kSplashVersionText[] = "V1.0";
// Counted in 100 ms ticks: the main window is called up after about 15 x 100 ms = 1.5 s and the
// splash closes after about 2 s, so the two overlap for half a second.
constexpr int kHandOverTick = 15;
constexpr int kCloseTick = 20;
const QColor kLinkHover(0, 0, 255);
const QColor kLinkRest(0, 0, 0);

// Changes one role in a copy of the label's palette, so its other colours stay as they were.
void setTextColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// The deep blue ground, under a faint measuring grid.
void paintSky(QPainter& p, const QRectF& area) {
    QLinearGradient sky(area.topLeft(), area.bottomRight());
    sky.setColorAt(0.0, QColor(12, 40, 84));
    sky.setColorAt(0.6, QColor(18, 78, 140));
    sky.setColorAt(1.0, QColor(32, 120, 170));
    p.fillRect(area, sky);

    p.setPen(QPen(QColor(255, 255, 255, 22), 1));
    // Both loops count from 0, so the area has to start at the window's origin, as the one from
    // paintEvent does.
    for (int x = 0; x < int(area.width()); x += 40) {
        p.drawLine(QPointF(x, 0), QPointF(x, area.bottom()));
    }
    for (int y = 0; y < int(area.bottom()); y += 40) {
        p.drawLine(QPointF(0, y), QPointF(area.width(), y));
    }
}

// A temperature trace rising and settling.
void paintTrace(QPainter& p, const QRectF& area) {
    const int width = int(area.width());
    QPainterPath trace;
    const double base = area.bottom() - 150;
    trace.moveTo(0, base);
    for (int x = 0; x <= width; x += 4) {
        const double t = x / double(width);
        // t runs from 0 to 1 and settle climbs from 0 towards 1. Halfway, 1 - e^-2.5 is about
        // 0.92: the line is some 174 pixels above base and the ripple has shrunk from 6 pixels to
        // under half a pixel.
        const double settle = 1.0 - std::exp(-5.0 * t);
        trace.lineTo(x, base - 190 * settle + 6 * std::sin(x / 13.0) * (1.0 - settle));
    }
    p.setPen(QPen(QColor(255, 190, 70), 3));
    p.drawPath(trace);
}

void paintThermometer(QPainter& p, const QRectF& area) {
    const QPointF bulb(130, area.bottom() - 120);
    QRectF stem(bulb.x() - 14, 110, 28, bulb.y() - 110);
    p.setPen(QPen(QColor(230, 240, 250), 3));
    p.setBrush(QColor(255, 255, 255, 40));
    // The stem reaches down to the bulb's centre; the bulb is drawn after it and covers the lower
    // end.
    p.drawRoundedRect(stem, 14, 14);
    QRadialGradient hot(bulb, 34);
    hot.setColorAt(0, QColor(255, 120, 90));
    hot.setColorAt(1, QColor(200, 30, 30));
    p.setBrush(hot);
    p.drawEllipse(bulb, 34, 34);
    p.setPen(Qt::NoPen);
    // The column reuses the bulb's gradient. Beyond its 34 pixel radius a radial gradient keeps
    // its last colour, so the column above the bulb is an even dark red.
    p.drawRoundedRect(QRectF(bulb.x() - 7, 230, 14, bulb.y() - 230), 7, 7);
    p.setPen(QPen(QColor(230, 240, 250), 2));
    for (int i = 0; i < 9; ++i) {
        // Nine marks share eight gaps: i = 0 lies at y = 140 and i = 8 lies 200 pixels above the
        // bulb's centre. Even marks are 20 pixels long, odd ones 10.
        const double y = 140 + i * (bulb.y() - 200 - 140) / 8.0;
        p.drawLine(QPointF(stem.right() + 6, y), QPointF(stem.right() + (i % 2 ? 16 : 26), y));
    }
}
} // namespace

// The timer is only prepared here; ticks begin with Form_Activate. showMain may be empty, which
// the hand-over checks for.
frmSplash::frmSplash(std::function<void()> showMain, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_showMain(std::move(showMain)) {
    setObjectName("frmSplash");
    setWindowTitle("Form1");
    setFixedSize(TwipSize(12015, 10680));

    m_Timer1 = new QTimer(this);
    m_Timer1->setObjectName("Timer1");
    m_Timer1->setInterval(100);
    connect(m_Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);

    m_Frame1 = new QGroupBox(tr("版权信息"), this);
    m_Frame1->setObjectName("Frame1");
    m_Frame1->setGeometry(TwipRect(0, 9630, 12030, 1005));
    m_Frame1->setFont(SongFont(9));
    m_Frame1->setAutoFillBackground(true);
    // Without tracking, Qt reports moves only while a button is held, and the link's hover colour
    // depends on plain moves.
    m_Frame1->setMouseTracking(true);
    m_Frame1->installEventFilter(this);

    m_Label1 = new QLabel("Label1", m_Frame1);
    m_Label1->setObjectName("Label1");
    m_Label1->setGeometry(TwipRect(135, 270, 7260, 285));
    m_Label1->setFont(SongFont(9));
    // Moves over the label are its own: they do not reach the frame and leave the link's colour.
    m_Label1->setMouseTracking(true);
    m_Label1->installEventFilter(this);

    m_labURL = new QLabel(QString::fromUtf8(kMakerWebAddress), m_Frame1);
    m_labURL->setObjectName("labURL");
    m_labURL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labURL->setFont(SongFont(9));
    m_labURL->move(TwipRect(5190, 540, 2160, 180).topLeft());
    m_labURL->adjustSize(); // sizes itself to its text
    m_labURL->setCursor(Qt::PointingHandCursor);
    m_labURL->setMouseTracking(true);
    m_labURL->installEventFilter(this);
    setTextColour(m_labURL, kLinkRest);

    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Uses the size fixed above, and the screen's own offset, so the splash is centred on its
        // screen even when that one does not start at 0, 0.
        move(area.center() - rect().center());
    }
    Form_Load();
}

QString frmSplash::ProductLine() { return tr("TVK58 温度变送模块调试软件 Morvane") + " " + kSplashVersionText; }

void frmSplash::Form_Load() { m_Label1->setText(ProductLine()); }

void frmSplash::Form_Activate() {
    if (SplashActive) {
        // Starting a running timer would begin its interval again, so repeated activations would
        // put off the next tick. m_tick is left alone: a stopped count goes on from where it was.
        if (!m_Timer1->isActive()) {
            m_Timer1->start();
        }
    } else {
        m_Timer1->stop();
    }
}

void frmSplash::Timer1_Timer() {
    ++m_tick;
    if (m_tick == kHandOverTick) {
        // Cleared before the callback, so code reached from it already sees the splash as handed
        // over. The timer runs on towards the closing tick.
        SplashActive = false;
        if (m_showMain) {
            m_showMain();
        }
    } else if (m_tick == kCloseTick) {
        m_Timer1->stop();
        m_tick = 0;
        close();
    }
}

void frmSplash::Form_Click() {
    // With the timer stopped, no later tick can run the hand-over: a click before tick 15 closes
    // the splash without m_showMain being called.
    m_Timer1->stop();
    close();
}

void frmSplash::labURL_Click() {
    if (!ShellOpen(m_labURL->text(), QString(), SW_SHOWNOACTIVATE)) {
        // Not the splash's own box: the splash closes itself on its timer, box or no box.
        ShowMessage(nullptr, tr("无法打开网址!") + "\r\n" + m_labURL->text(), QMessageBox::Warning);
    }
}

void frmSplash::labURL_MouseMove() { setTextColour(m_labURL, kLinkHover); }

void frmSplash::Frame1_MouseMove() { setTextColour(m_labURL, kLinkRest); }

bool frmSplash::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        Form_Activate();
    }
    return QWidget::event(event);
}

// A click is a press and a release on the picture itself.
void frmSplash::mousePressEvent(QMouseEvent* event) {
    // Pressing another button clears the mark, so a left press followed by a right press is no
    // click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void frmSplash::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that took the press, even when the pointer has left it.
    // The position test lets the user cancel by dragging out of the window.
    if (m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_pressed = false;
        Form_Click();
        return;
    }
    m_pressed = false;
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
                       type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
    if (!mouse) {
        // Paint, resize and other events go on to the widget as usual.
        return QWidget::eventFilter(watched, event);
    }
    // The casts below rely on the mouse test above. A release reaches the label only after a press
    // there, so no pressed flag is needed as for the picture.
    if (watched == m_labURL) {
        if (type == QEvent::MouseMove) {
            labURL_MouseMove();
        } else if (type == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                   m_labURL->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            labURL_Click();
        }
    } else if (watched == m_Frame1 && type == QEvent::MouseMove) {
        Frame1_MouseMove();
    }
    // Clicks on the frame and its labels stay there: only the picture closes the splash.
    return true;
}

// The product's name and what it is for.
void frmSplash::paintTitle(QPainter& p) {
    // The text starts at x = 230, clear of the thermometer, whose longest marks end at 130 + 14 +
    // 26 = 170.
    QFont title = font();
    title.setFamily("Noto Sans CJK SC");
    title.setPointSizeF(64);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(230, 120, width() - 260, 110), Qt::AlignLeft | Qt::AlignVCenter, "TVK58");
    QFont sub = title;
    sub.setPointSizeF(26);
    sub.setBold(false);
    p.setFont(sub);
    p.setPen(QColor(220, 235, 250));
    p.drawText(QRectF(236, 235, width() - 260, 50), Qt::AlignLeft | Qt::AlignVCenter,
               tr("温度变送模块调试软件"));
    sub.setPointSizeF(13);
    p.setFont(sub);
    p.setPen(QColor(190, 215, 240));
    p.drawText(QRectF(238, 290, width() - 260, 30), Qt::AlignLeft | Qt::AlignVCenter,
               tr("热电偶 / 热电阻输入 · RS-485 · Modbus-RTU"));
}

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture fills what the copyright frame leaves at the bottom.
    const QRectF area(0, 0, width(), m_Frame1->y());
    // The order matters: the sky is opaque and would cover the rest, and the thermometer leaves
    // its red brush set, which would fill the trace's path if that were drawn later.
    paintSky(p, area);
    paintTrace(p, area);
    paintThermometer(p, area);
    paintTitle(p);
}

} // namespace tvk58
