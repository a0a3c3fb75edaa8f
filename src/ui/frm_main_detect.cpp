// The window's side of the port and speed scanner: the auto-find button, a monitor line for each
// try, the port and speed selected where the module answered, and the advanced view that shows
// the button and the DE/PWM frames the window otherwise holds hidden.
#include "cautocomm.h"
#include "frm_main.h"
#include "settings.h"
#include "window_places.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tvk58 {

namespace {

// A search is over, or its scanner was released: the window takes frames again as before it, with
// Timer1 back at its own interval and off (the scanner left it off, or armed for a step that will
// not come).
template <class Before> void GiveBack(std::optional<Before>& before, std::int32_t& replyKind, QTimer* timer1) {
    if (!before) {
        return;
    }
    replyKind = before->replyKind;
    if (timer1) {
        timer1->stop();
        timer1->setInterval(before->timer1Ms);
    }
    before.reset();
}

} // namespace

void frmMain::NewScanner() {
    ReleaseScanner();
    m_oAC = new cAutoComm(this);
    connect(m_oAC, &cAutoComm::RecvData, this, &frmMain::oAC_RecvData, Qt::DirectConnection);
    connect(m_oAC, &cAutoComm::StartDetect, this, &frmMain::oAC_StartDetect, Qt::DirectConnection);
    connect(m_oAC, &cAutoComm::EndDetect, this, &frmMain::oAC_EndDetect, Qt::DirectConnection);
    connect(m_oAC, &cAutoComm::AllOK, this, &frmMain::oAC_AllOK, Qt::DirectConnection);
}

void frmMain::ReleaseScanner() {
    // A scanner released while one of its tries lets events run notices it and stops there.
    delete m_oAC.data();
    m_oAC = nullptr;
    GiveBack(m_beforeDetect, m_ReplyKind, m_Timer1);
}

bool frmMain::Scanning() const { return m_oAC && m_oAC->DetectState() != cAutoComm::kIdle; }

void frmMain::Command1_Click() {
    if (Scanning()) {
        return;
    }
    // The module's speed is not known until it is found: bt shows nothing meanwhile, so that a
    // click of its 设置 cannot move the module to a speed it was never seen at.
    m_bt->setCurrentIndex(-1);
    if (auto* address = findChild<QLineEdit*>("fhGPRSaddr")) {
        address->setText(" ");
    }
    const Bytes probe = AppendCRC(Bytes(module::kProbeRequest.begin(), module::kProbeRequest.end()));
    m_Command1->setEnabled(false);
    const BeforeDetect before{m_ReplyKind, m_Timer1->interval()};
    m_ReplyKind = -1;
    m_detectFound = false;
    ClearExchange();
    NewScanner();
    m_beforeDetect = before;
    // The scanner connects to Timer1 after the window's own tick handler (WireControls), so on
    // each tick the window switches the timer off first and the scanner then re-arms it; the
    // other order would stop the search at its first tick.
    m_oAC->InitComm(m_oComm.get(), m_Timer1, probe);
    m_oAC->StartAutoDetect();
    // The scanner closed the port; Open stays disabled until the search is over.
    SetButtonState();
}

void frmMain::oAC_StartDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate) {
    ShowMonitor(tr("开始检测: COM-%1, 波特率 = %2").arg(CurCommPort).arg(CurBaudrate));
}

void frmMain::oAC_EndDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate, bool isOK) {
    ShowMonitor(tr("完成检测: COM-%1, 波特率 = %2, %3")
                    .arg(CurCommPort)
                    .arg(CurBaudrate)
                    .arg(isOK ? tr("通讯正常") : tr("通讯超时")));
}

void frmMain::oAC_RecvData(tvk58::Bytes& outData, bool& isContinue) {
    ShowMonitor(tr("收到: ") + "\r\n" + "    " + QString::fromStdString(m_oAC->GetHEXString(outData)));
    isContinue = false;
    m_detectFound = true;
    // A port that was not listed at load leaves the selection as it is.
    const int port = m_ComboPort->findText("COM" + QString::number(m_oAC->ComPort()));
    if (port >= 0) {
        m_ComboPort->setCurrentIndex(port);
    }
    for (int i = 0; i < m_Combt->count(); ++i) {
        if (m_Combt->itemText(i).toInt() == m_oAC->Baudrate()) {
            m_Combt->setCurrentIndex(i);
            break;
        }
    }
    // The module's own speed box shows the speed it answered at (never 43000, which is not
    // tried, so bt_Rule leaves it as it is).
    m_bt->setCurrentIndex(m_bt->findText(QString::number(m_oAC->Baudrate())));
}

void frmMain::oAC_AllOK() {
    if (!m_detectFound) {
        ShowMonitor(tr("未发现设备!"));
    }
    ShowMonitor(tr("检测完成!"));
    // Raised from inside the scanner, which has stopped listening; it goes once this event is
    // over.
    if (m_oAC) {
        m_oAC->deleteLater();
        m_oAC = nullptr;
    }
    GiveBack(m_beforeDetect, m_ReplyKind, m_Timer1);
    m_Command1->setEnabled(true);
    SetButtonState();
}

void frmMain::SetAdvanced(bool on) {
    m_advanced = on;
    for (const auto& row : regs::kRegisters) {
        const ui::ControlRow& controls = ui::ControlsOf(row);
        if (!controls.hidden) {
            continue;
        }
        const QString name = QString::fromLatin1(controls.frame.data(), qsizetype(controls.frame.size()));
        if (auto* frame = findChild<QGroupBox*>(name)) {
            frame->setVisible(on);
        }
    }
    if (on) {
        m_Command1->setParent(this);
        m_Command1->setGeometry(Command1Advanced());
    } else {
        m_Command1->setParent(findChild<QGroupBox*>("Frame1"));
        m_Command1->setGeometry(Command1InPanel());
    }
    m_Command1->setVisible(on);
    const int before = width();
    setFixedSize(TwipSize(on ? kAdvancedWidthTwips : kUsualWidthTwips, kHeightTwips));
    // Widened or narrowed about its middle, so a centred window stays centred.
    move(x() - (width() - before) / 2, y());
}

void frmMain::LoadAdvanced() {
    const QString value = GetSetting("Config", "Advanced", "0").trimmed().toLower();
    if (value == "1" || value == "true") {
        SetAdvanced(true);
    }
}

} // namespace tvk58
