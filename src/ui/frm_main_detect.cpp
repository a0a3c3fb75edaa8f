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
}

bool frmMain::Scanning() const { return m_oAC && m_oAC->DetectState() != cAutoComm::kIdle; }

void frmMain::Command1_Click() {
    if (Scanning()) {
        return;
    }
    m_bt->setCurrentIndex(0);
    if (auto* address = findChild<QLineEdit*>("fhGPRSaddr")) {
        address->setText(" ");
    }
    const Bytes probe = AppendCRC(Bytes(module::kProbeRequest.begin(), module::kProbeRequest.end()));
    m_Command1->setEnabled(false);
    m_ReplyKind = -1;
    m_detectFound = false;
    ClearExchange();
    NewScanner();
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
    m_Command1->setEnabled(true);
    SetButtonState();
}

void frmMain::SetAdvanced(bool on) {
    m_advanced = on;
    for (const auto& row : regs::kRegisters) {
        if (!row.hidden) {
            continue;
        }
        const QString name = QString::fromLatin1(row.frame.data(), qsizetype(row.frame.size()));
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
