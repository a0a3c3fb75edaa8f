// The main window's controls at their places. Places and sizes are the window's own twips; the
// register frames take their controls from the register table, their places from the arrangement
// each frame has.
#include "fonts.h"
#include "frm_main.h"
#include "lamp.h"
#include "port_list.h"
#include "twips.h"
#include "user_text.h"
#include "window_places.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace tvk58 {

namespace {

// Builds the main window's widgets once, from two sources: kFrames says where each register frame
// stands and how it is arranged, and the register table with its controls says what goes into it.
// BuildLayout drives the rest: fixed panels first, then one buildRegisterFrame per kFrames entry,
// then lamp, monitor and timers. The small helpers all end in place, which gives each widget its
// object name, and those names tie the layout to code that later looks widgets up with findChild.
// Nothing here connects a signal or starts a timer.
constexpr double kWindowPt = 14.25;

// How a register frame arranges its set button, value control and read button.
enum class Arrangement { TextSetRead, WideTextSetRead, TextRead, IdTextRead, ListSetRead, SmallListSetRead,
                         SensorListSetRead, OnOffRead };

// One register frame: its place in the window's client area in twips, and its arrangement. The
// name has to equal the frame name of one register's controls, since that is how the row is found,
// and the arrangement has to offer a place for each button and control that row has.
struct FramePlace {
    const char* frame;
    int left, top, width, height;
    Arrangement arrangement;
    const char* tip; // the value control's tool tip
};

// In reading order, across and then down, the hidden frames after the usual ones: 读取全部 reads
// in this order.
// clang-format off
constexpr FramePlace kFrames[] = {
    {"Frame3", 240, 2040, 3135, 855, Arrangement::TextRead, ""},
    {"Frame2", 3600, 2040, 3135, 855, Arrangement::OnOffRead, ""},
    {"Frame24", 7200, 2040, 3135, 855, Arrangement::ListSetRead, QT_TRANSLATE_NOOP("tvk58::frmMain", "PC端不支持1.5，可使用2.0停止位测试")},
    {"Frame5", 240, 3000, 3135, 855, Arrangement::TextSetRead, ""},
    {"Frame13", 3600, 3000, 3135, 855, Arrangement::WideTextSetRead, "1~255"},
    {"Frame23", 7200, 3000, 3135, 885, Arrangement::ListSetRead, ""},
    {"Frame7", 240, 3960, 3135, 855, Arrangement::ListSetRead, QT_TRANSLATE_NOOP("tvk58::frmMain", "PC端不支持43000")},
    {"Frame12", 3600, 3960, 3135, 855, Arrangement::ListSetRead, ""},
    {"Frame20", 7200, 3960, 3135, 855, Arrangement::TextRead, QT_TRANSLATE_NOOP("tvk58::frmMain", "热电阻模式下也可以读到电阻值")},
    {"Frame6", 240, 4920, 3135, 855, Arrangement::TextSetRead, QT_TRANSLATE_NOOP("tvk58::frmMain", "温度值修正")},
    {"Frame11", 3600, 4920, 3135, 810, Arrangement::IdTextRead, QT_TRANSLATE_NOOP("tvk58::frmMain", "硬件随机编号")},
    {"Frame8", 7200, 4920, 3135, 855, Arrangement::TextRead, QT_TRANSLATE_NOOP("tvk58::frmMain", "热电偶冷端温度")},
    {"Frame21", 240, 5880, 3135, 855, Arrangement::TextSetRead, QT_TRANSLATE_NOOP("tvk58::frmMain", "冷端温度修正")},
    {"Frame4", 3600, 5880, 3135, 810, Arrangement::SensorListSetRead, QT_TRANSLATE_NOOP("tvk58::frmMain", "RTD型可选PT100/PT1000,TC型可选8种类型")},
    // Created hidden, right of the client area.
    {"Frame10", 15360, 1320, 3135, 885, Arrangement::SmallListSetRead, QT_TRANSLATE_NOOP("tvk58::frmMain", "DE脚输出功能")},
    {"Frame16", 11760, 2280, 3135, 855, Arrangement::TextSetRead, QT_TRANSLATE_NOOP("tvk58::frmMain", "可输入一位小数")},
    {"Frame9", 15360, 2280, 3135, 855, Arrangement::WideTextSetRead, "1~255"},
    {"Frame17", 11760, 3240, 3135, 855, Arrangement::TextSetRead, QT_TRANSLATE_NOOP("tvk58::frmMain", "可输入一位小数")},
    {"Frame14", 15360, 3240, 3135, 855, Arrangement::WideTextSetRead, "1~255"},
    {"Frame18", 11760, 4200, 3135, 855, Arrangement::TextSetRead, "1~255"},
    {"Frame19", 15360, 4200, 3135, 855, Arrangement::TextSetRead, ""},
};
// clang-format on

struct Places {
    // Rectangles are relative to the frame, not the window. A null rectangle means the arrangement
    // has no such part, as set in TextRead or value in OnOffRead.
    QRect set, value, read, second; // second: the "关闭" button of the on/off frame
    // Point size for list controls only; text fields take kWindowPt. SmallListSetRead alone
    // overrides it, with 9.
    double listPt = 10.5;
};

Places placesOf(Arrangement a) {
    switch (a) {
    case Arrangement::TextSetRead:
        return {TwipRect(120, 360, 855, 375), TwipRect(1080, 360, 855, 375), TwipRect(2160, 360, 855, 375), {}};
    case Arrangement::WideTextSetRead:
        return {TwipRect(120, 360, 855, 375), TwipRect(1080, 360, 975, 375), TwipRect(2160, 360, 855, 375), {}};
    case Arrangement::TextRead:
        return {{}, TwipRect(240, 360, 1695, 375), TwipRect(2160, 360, 855, 375), {}};
    case Arrangement::IdTextRead:
        return {{}, TwipRect(105, 315, 1695, 375), TwipRect(2025, 315, 855, 375), {}};
    case Arrangement::ListSetRead:
        return {TwipRect(120, 360, 735, 375), TwipRect(960, 360, 1215, 330), TwipRect(2280, 360, 735, 375), {}};
    case Arrangement::SmallListSetRead:
        return {TwipRect(120, 360, 735, 375), TwipRect(960, 360, 1215, 300), TwipRect(2280, 360, 735, 375), {}, 9};
    case Arrangement::SensorListSetRead:
        return {TwipRect(120, 360, 855, 375), TwipRect(1080, 360, 975, 330), TwipRect(2160, 360, 855, 375), {}};
    case Arrangement::OnOffRead:
        return {TwipRect(120, 360, 855, 375), {}, TwipRect(2040, 360, 855, 375), TwipRect(1080, 360, 855, 375)};
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new arrangement is left out.
    return {};
}

// A frame's tool tip, marked in the window's own context.
QString tipText(const char* tip) {
    // The context must be the one given to QT_TRANSLATE_NOOP in kFrames, or the lookup finds
    // nothing. Text without a translation comes back unchanged, so "1~255" needs no mark.
    return QCoreApplication::translate("tvk58::frmMain", tip);
}
// The length is passed because a string_view need not end in a zero byte.
QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Keeps the order, so index i of a list built from it is entry i of the table.
QStringList fromViews(std::span<const std::string_view> texts) {
    QStringList list;
    for (auto t : texts) {
        list << fromView(t);
    }
    return list;
}

// Makes any widget whose constructor takes a parent; the parent then owns it, and rect is in the
// parent's coordinates. The font is set on each widget because it would otherwise inherit the
// parent's, so a button in a 10.5 pt frame would not get its 14.25 pt.
template <class W>
W* place(QWidget* parent, const char* name, const QRect& rect, double pt, bool bold = false) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(rect);
    w->setFont(SongFont(pt, bold));
    return w;
}

QPushButton* button(QWidget* parent, std::string_view name, const QString& caption, const QRect& rect,
                    double pt = kWindowPt) {
    // The temporary string supplies the ending zero byte that a string_view may lack; it lives
    // until place has returned, and place copies the name.
    auto* b = place<QPushButton>(parent, std::string(name).c_str(), rect, pt);
    b->setText(caption);
    return b;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, const QRect& rect, double pt) {
    auto* f = place<QGroupBox>(parent, name, rect, pt);
    f->setTitle(caption);
    return f;
}

// Adding entries to an empty combo box makes the first one current, so callers that want no choice
// shown set the index to -1 afterwards.
template <class Combo = QComboBox>
Combo* list(QWidget* parent, const char* name, const QRect& rect, double pt, const QStringList& entries,
            const QString& tip = {}) {
    auto* c = place<Combo>(parent, name, rect, pt);
    c->addItems(entries);
    c->setToolTip(tip);
    return c;
}

// Gives a pointer into the register table, not owned by the caller, or nullptr when no row's
// controls name the frame.
const regs::RegisterRow* rowOfFrame(std::string_view frame) {
    for (const auto& row : regs::kRegisters) {
        if (ui::ControlsOf(row).frame == frame) {
            return &row;
        }
    }
    return nullptr;
}

void buildRegisterFrame(QWidget* window, const FramePlace& where) {
    const regs::RegisterRow* row = rowOfFrame(where.frame);
    // Checked in debug builds only; the row is dereferenced straight after, so a new kFrames entry
    // needs its row in the table first.
    Q_ASSERT(row);
    const ui::ControlRow& controls = ui::ControlsOf(*row);
    auto* f = frame(window, where.frame, TranslatedText(row->caption),
                    TwipRect(where.left, where.top, where.width, where.height), 10.5);
    const Places at = placesOf(where.arrangement);
    const QString control = fromView(controls.control);
    switch (controls.kind) {
    case ui::ControlKind::Text: {
        auto* edit = place<QLineEdit>(f, control.toLatin1().constData(), at.value, kWindowPt);
        edit->setAlignment(Qt::AlignCenter);
        edit->setToolTip(tipText(where.tip));
        break;
    }
    case ui::ControlKind::List:
    case ui::ControlKind::EditableList: {
        auto* c = list(f, control.toLatin1().constData(), at.value, at.listPt,
                       fromViews(row->entries), tipText(where.tip));
        if (controls.kind == ui::ControlKind::EditableList) {
            c->setEditable(true);
            // Enter on typed text would otherwise add that text to the list as a new entry.
            c->setInsertPolicy(QComboBox::NoInsert);
            c->setCurrentIndex(-1);
            // Has to follow setCurrentIndex(-1), which empties the edit field.
            c->setEditText(QCoreApplication::translate("tvk58::frmMain", "请选择"));
        } else {
            c->setCurrentIndex(-1);
        }
        break;
    }
    // No value widget is made inside the frame for these; the on/off lamp is a child of the
    // window, made in BuildLayout.
    case ui::ControlKind::Lamp:
    case ui::ControlKind::NoControl:
        break;
    }
    // A row without a set button leaves the name empty, and its arrangement then has no rectangle
    // for one.
    if (!controls.set[0].button.empty()) {
        button(f, controls.set[0].button, TranslatedText(row->set[0].caption), at.set);
    }
    if (!controls.set[1].button.empty()) {
        button(f, controls.set[1].button, TranslatedText(row->set[1].caption), at.second);
    }
    button(f, controls.readButton, QCoreApplication::translate("tvk58::frmMain", "读取"), at.read);
    // Hidden frames are built in full, so SetAdvanced only has to find them by name and show them.
    f->setVisible(!controls.hidden);
}

// The codec's setting a set button stands for.
const regs::Setting& settingOfButton(std::string_view name) {
    // Both set places of each row are searched, since an on/off row has two buttons with different
    // settings.
    for (const auto& row : regs::kRegisters) {
        const ui::ControlRow& controls = ui::ControlsOf(row);
        for (std::size_t which = 0; which < controls.set.size(); ++which) {
            if (controls.set[which].button == name) {
                return row.set[which];
            }
        }
    }
    Q_ASSERT_X(false, "settingOfButton", "button not in the register controls");
    return regs::kRegisters[0].set[0];
}

// The caption comes from the setting the button stands for, so the name must be listed in the
// register controls.
QPushButton* fixedButton(QWidget* parent, std::string_view name, const QRect& rect, double pt,
                         const QString& tip = {}) {
    auto* w = button(parent, name, TranslatedText(settingOfButton(name).caption), rect, pt);
    w->setToolTip(tip);
    return w;
}

} // namespace

void frmMain::BuildLayout() {
    setFont(SongFont(kWindowPt));
    setFixedSize(TwipSize(kUsualWidthTwips, kHeightTwips));

    BuildTitle();
    BuildPortPanel();
    BuildStation();
    BuildFixedValueButtons();

    for (const FramePlace& where : kFrames) {
        buildRegisterFrame(this, where);
        // Follows kFrames entry by entry, so changing the order of that table changes the order of
        // reading too.
        m_frameRows.push_back(rowOfFrame(where.frame));
    }
    // Works only after the loop, which creates this list as a register's value control; the
    // scanner code uses the pointer.
    m_bt = findChild<QComboBox*>("bt");

    // Frame2 ends at 3600 + 3135 = 6735 and Frame24 begins at 7200, so the lamp, from 6720 to
    // 7095, sits in the gap between them. As a child of the window made after the frames, it is
    // drawn above Frame2's edge.
    m_autosenden = new Lamp(this);
    m_autosenden->setObjectName("autosenden");
    m_autosenden->setGeometry(TwipRect(6720, 2400, 375, 375));

    BuildMonitor();

    m_timerPCComm = new QTimer(this);
    m_timerPCComm->setObjectName("timerPCComm");
    m_Timer1 = new QTimer(this);
    m_Timer1->setObjectName("Timer1");
    // Sets the interval without starting the timer. A search saves this value and GiveBack
    // restores it.
    m_Timer1->setInterval(300);
}

void frmMain::BuildTitle() {
    auto* title = place<QLabel>(this, "Label5", TwipRect(225, 120, 9960, 615), 27.75, true);
    title->setText(tr("TVK58调试软件"));
    title->setAlignment(Qt::AlignCenter);
    // A changed copy of the label's palette, so the other colour roles stay as they were.
    QPalette blue = title->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    title->setPalette(blue);
}

void frmMain::BuildPortPanel() {
    auto* panel = frame(this, "Frame1", tr("通迅口"), TwipRect(240, 840, 3930, 1095), 9);
    m_ComboPort = list<PortList>(panel, "ComboPort", TwipRect(120, 240, 975, 300), 9, {});
    // Entries must read as plain whole numbers: oAC_RecvData finds the detected speed by
    // converting each one with toInt.
    m_Combt = list(panel, "Combt", TwipRect(1200, 240, 1215, 330), 10.5, fromViews(module::kBaudEntries),
                   tr("不支持43000"));
    m_StopBit = list(panel, "StopBit", TwipRect(2520, 240, 1215, 330), 10.5, {"1", "2"}, tr("不支持1.5位"));
    m_Parity = list(panel, "Parity", TwipRect(2520, 600, 1215, 330), 10.5, {"None", "Odd", "Even"});
    for (QComboBox* c : {m_ComboPort, m_Combt, m_StopBit, m_Parity}) {
        // Clears the first entry that addItems made current, so the lists stay blank until
        // something selects a value.
        c->setCurrentIndex(-1);
    }
    m_cmdClosePort = button(panel, "cmdClosePort", tr("关闭"), TwipRect(480, 600, 555, 345), 9);
    m_cmdOpenPort = button(panel, "cmdOpenPort", tr("打开"), TwipRect(1440, 585, 585, 345), 9);
    m_Command1 = button(panel, "Command1", tr("自动查找"), Command1InPanel());
    m_Command1->setToolTip(tr("请先关闭串口"));
    // Without an explicit hide the button would appear together with its panel; SetAdvanced moves
    // it to the window and shows it.
    m_Command1->setVisible(false);
}

void frmMain::BuildStation() {
    auto* station = frame(this, "Frame15", tr("通迅地址"), TwipRect(4320, 1080, 1215, 810), 10.5);
    m_Slaveaddr = place<QLineEdit>(station, "Slaveaddr", TwipRect(105, 315, 975, 375), kWindowPt);
    m_Slaveaddr->setAlignment(Qt::AlignCenter);
    m_Slaveaddr->setText("0");
    m_Slaveaddr->setToolTip(tr("需要配置的设备的站地址,0为广播地址"));
}

// The buttons that write one fixed value: into and out of the setting mode, the reset of the line
// settings, the restart.
void frmMain::BuildFixedValueButtons() {
    fixedButton(this, "Command13", TwipRect(5640, 1080, 1095, 375), 10.5);
    fixedButton(this, "Command12", TwipRect(5640, 1560, 1095, 375), 10.5);
    fixedButton(this, "Command25", TwipRect(7320, 1080, 1335, 495), 9,
                tr("在模块上电2秒内发送指令可进行波特率，校验，停止位，站地址复位成9600，8 N 1"));
    fixedButton(this, "Command38", TwipRect(9000, 960, 1335, 615), kWindowPt, tr("远程重启模块"));
}

void frmMain::BuildMonitor() {
    // Spans 6720 to 7050 downwards while the monitor starts at 6840, an overlap of 210 twips.
    // Being made first, it would lie under the monitor without the raise at the end.
    m_Command23 = button(this, "Command23", "CLR", TwipRect(8880, 6720, 825, 330));

    m_txtMonitor = place<QPlainTextEdit>(this, "txtMonitor", TwipRect(240, 6840, 10050, 1605), 9);
    m_txtMonitor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtMonitor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The monitor is a record of the line: it can be selected and copied, not edited.
    m_txtMonitor->setReadOnly(true);
    // Lines the program appends would otherwise be kept as undo steps as well, though nobody can
    // undo them in a read-only box.
    m_txtMonitor->setUndoRedoEnabled(false);
    // The button's lower edge reaches into the monitor: it stays on top, caption whole.
    m_Command23->raise();
}

} // namespace tvk58
