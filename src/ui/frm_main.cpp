#include "frm_main.h"

#include "maker.h"
#include "message_box.h"
#include "monitor.h"
#include "port_map.h"
#include "qt_serial_layer.h"
#include "settings.h"
#include "tvk58_version.h"
#include "values.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace tvk58 {

namespace {
constexpr int kBt43000 = 8;
constexpr int kBt9600 = 5;
} // namespace

frmMain::frmMain(std::shared_ptr<ISerialLayer> layer, TickSource ticks, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_layer(layer ? std::move(layer) : std::make_shared<QtSerialLayer>()), m_ticks(ticks) {
    setObjectName("frmMain");
    setWindowTitle(Caption());
    BuildLayout();
    m_monitor = std::make_unique<Monitor>(m_txtMonitor);
    m_monitor->SetText(tr("本软件不支持43000波特率") + "\r\n" + tr("自动查找功能只能接一个设备") + "\r\n");
    NewScanner();
    m_oComm = std::make_unique<cComm>(m_layer, std::move(ticks));
    WireControls();
    Load();
    LoadAdvanced();
    // Centred on the screen; a desktop without a window manager would leave it in the corner.
    if (const QScreen* s = screen()) {
        move(s->availableGeometry().center() - rect().center());
    }
}

frmMain::~frmMain() { Unload(); }

QString frmMain::Caption() {
    return tr("TVK58 调试软件") + " " + QString::fromUtf8(kMakerWebAddress).toUpper() + " " + kCaptionVersion;
}

void frmMain::WireControls() {
    connect(m_cmdOpenPort, &QPushButton::clicked, this, &frmMain::cmdOpenPort_Click);
    connect(m_cmdClosePort, &QPushButton::clicked, this, &frmMain::cmdClosePort_Click);
    connect(m_Command23, &QPushButton::clicked, this, &frmMain::Command23_Click);
    connect(m_Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    WireMonitor();
    // The rule on bt covers the user's click, every change of selection (the program's own too)
    // and the validation when it loses the focus.
    connect(m_bt, &QComboBox::activated, this, &frmMain::bt_Rule);
    connect(m_bt, &QComboBox::currentIndexChanged, this, &frmMain::bt_Rule);
    m_bt->installEventFilter(this);
    connect(m_oComm.get(), &cComm::OnComm, this, &frmMain::oComm_OnComm, Qt::DirectConnection);
    connect(m_oComm.get(), &cComm::OnData, this, &frmMain::oComm_OnData, Qt::DirectConnection);
    m_lineTimer = new QTimer(this);
    m_lineTimer->setObjectName("lineTimer");
    m_lineTimer->setSingleShot(true);
    connect(m_lineTimer, &QTimer::timeout, this, &frmMain::LineDue);
    connect(m_oComm.get(), &cComm::OnLost, this, &frmMain::oComm_OnLost, Qt::QueuedConnection);
    // The window's own tick handler is connected before anyone who borrows the timer.
    connect(m_Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer, Qt::DirectConnection);

    for (const auto& row : regs::kRegisters) {
        const ui::ControlRow& controls = ui::ControlsOf(row);
        if (!controls.readButton.empty()) {
            auto* read = findChild<QPushButton*>(QString::fromLatin1(controls.readButton.data(), qsizetype(controls.readButton.size())));
            connect(read, &QPushButton::clicked, this, [this, &row] { ReadClick(row); });
        }
        for (std::size_t which = 0; which < controls.set.size(); ++which) {
            const std::string_view name = controls.set[which].button;
            if (name.empty()) {
                continue;
            }
            auto* set = findChild<QPushButton*>(QString::fromLatin1(name.data(), qsizetype(name.size())));
            connect(set, &QPushButton::clicked, this, [this, &row, which] { SetClick(row, which); });
        }
    }
}

void frmMain::Load() {
    m_AllowMonitor = true;
    m_oComm->InitObject(m_timerPCComm);
    // After the port object's own poll, which it connected just now.
    connect(m_timerPCComm, &QTimer::timeout, this, &frmMain::timerPCComm_Timer, Qt::DirectConnection);
    LoadExchangeSettings();
    SetButtonState();
    m_StopBit->setCurrentIndex(0);
    m_Parity->setCurrentIndex(0);

    std::vector<std::int32_t> ports;
    const std::int32_t count = m_oComm->GetComPortList(ports);
    if (count == 0) {
        // Devices that exist but would not open are named with the reason, so that a user
        // without the right group or a port held by another program is not told there is none.
        QString reasons;
        for (int n = 1; n <= PortMap::kMaxPort; ++n) {
            const int result = m_layer->LastOpenResult(n);
            if (result != kSioOk && result != kSioBadPort) {
                reasons += "\r\nCOM" + QString::number(n) + " " + QString::fromStdString(m_oComm->DevicePath(n)) +
                           ": " + OpenFailureReason(n);
            }
        }
        ShowMessage(this, tr("未发现串口!") + reasons, QMessageBox::Information, tr("警告"));
    } else {
        m_ComboPort->clear();
        for (std::int32_t i = 0; i < count; ++i) {
            AddPortEntry(ports[std::size_t(i)]);
        }
        m_ComboPort->setCurrentIndex(RememberedPort(ports, count));
    }
    m_Combt->setCurrentIndex(RememberedSpeed());
    WatchPorts(ports, count);
}

void frmMain::Unload() {
    if (m_unloaded) {
        return;
    }
    m_unloaded = true;
    m_oComm->CloseComm();
    ReleaseScanner();
    m_oComm.reset();
}

void frmMain::closeEvent(QCloseEvent* event) {
    Unload();
    event->accept();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_bt && event->type() == QEvent::FocusOut) {
        bt_Rule();
    }
    return QWidget::eventFilter(watched, event);
}

void frmMain::SetButtonState() {
    const bool open = m_oComm && m_oComm->PortOpen();
    m_ComboPort->setEnabled(!open);
    // During a search the scanner opens and closes the port itself: Open waits for its end.
    m_cmdOpenPort->setEnabled(!open && !Scanning());
    m_cmdClosePort->setEnabled(open);
}

void frmMain::SetLineSettingsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_Command1, m_Combt, m_StopBit, m_Parity}) {
        w->setEnabled(enabled);
    }
}

void frmMain::cmdOpenPort_Click() {
    if (m_ComboPort->currentText().isEmpty()) {
        return;
    }
    const std::int32_t port = m_ComboPort->currentText().mid(3).toInt();
    const std::int32_t opened =
        m_oComm->OpenComm(port, m_Combt->currentText().toInt(), m_StopBit->currentIndex(), m_Parity->currentIndex());
    SetButtonState();
    RememberPortChoice(port);
    ClearExchange();
    if (m_oComm->PortOpen()) {
        SetLineSettingsEnabled(false);
    }
    if (m_oComm->PortOpen() && m_AllowMonitor) {
        // Which adapter this number is today: its device and stable name, as the tool tip shows.
        ShowMonitor(tr("已打开: %1 %2").arg(m_ComboPort->currentText(), PortDescription(port)));
    }
    if (!m_oComm->PortOpen() && m_AllowMonitor) {
        ShowMonitor(tr("打开失败: %1 %2, %3")
                        .arg(m_ComboPort->currentText(), QString::fromStdString(m_oComm->DevicePath(port)),
                             opened == cComm::kBadSpeed ? tr("PC端不支持该波特率") : OpenFailureReason(port)));
    }
    if (opened == cComm::kOpenFailed && m_layer->LastOpenResult(port) == kSioInUse) {
        // Another program (or another window) has the device, maybe under another name.
        QString text = tr("串口被占用!") + "\r\n" + m_ComboPort->currentText() + " " +
                       QString::fromStdString(m_oComm->DevicePath(port));
        if (const auto holder = m_layer->HolderNamed(port)) {
            text += " " + tr("进程 %1").arg(QString::fromStdString(*holder));
        }
        ShowMessage(this, text, QMessageBox::Information);
    }
}

QString frmMain::OpenFailureReason(std::int32_t port) const {
    switch (m_layer->LastOpenResult(port)) {
    case kSioInUse:
        if (const auto holder = m_layer->HolderNamed(port)) {
            return tr("已被其他程序占用 (进程 %1)").arg(QString::fromStdString(*holder));
        }
        return tr("已被其他程序占用");
    case kSioNoPermission:
        return tr("无权限: 请将用户加入 dialout 组, 然后重新登录");
    case kSioBadPort:
        return tr("设备不存在");
    case kSioOk: // it opened, but refused its line settings
    case kSioBadParameter:
        return tr("设备不接受该设置");
    default:
        return tr("无法打开");
    }
}

void frmMain::cmdClosePort_Click() {
    m_oComm->CloseComm();
    ClearExchange();
    SetButtonState();
    SetLineSettingsEnabled(true);
}

void frmMain::bt_Rule() {
    if (m_bt->currentIndex() == kBt43000) {
        m_bt->setCurrentIndex(kBt9600);
    }
}

void frmMain::Command23_Click() { m_monitor->SetText(" "); }

void frmMain::oComm_OnLost() {
    // Queued, so the box never opens inside the poll; raised once per loss, not per tick.
    ClearExchange();
    SetButtonState();
    SetLineSettingsEnabled(true);
    if (m_ReplyKind == -1) {
        return; // a scan owns the port: the loss ends its try, and it reports that itself
    }
    NotePortLost();
    ShowMessage(this, tr("串口已断开!") + "\r\n" + m_ComboPort->currentText() + " " +
                          QString::fromStdString(m_oComm->DevicePath(m_oComm->PortNumber())),
                QMessageBox::Warning);
}

} // namespace tvk58
