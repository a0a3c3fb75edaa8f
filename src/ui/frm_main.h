// The main window: port panel, station address, the register frames with their read and set
// buttons, the command pipeline from a button to the line and back, and the monitor.
#pragma once

#include "cautocomm.h"
#include "ccomm.h"
#include "clock.h"
#include "codec.h"
#include "register_table.h"
#include "sio.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tvk58 {

class Lamp;
class Monitor;

class frmMain : public QWidget {
    Q_OBJECT
public:
    // With no layer given, the window opens ports through QSerialPort and the environment's map.
    explicit frmMain(std::shared_ptr<ISerialLayer> layer = nullptr, TickSource ticks = GetTickCount,
                     QWidget* parent = nullptr);
    ~frmMain() override;

    cComm& oComm() { return *m_oComm; }
    QTimer* Timer1() const { return m_Timer1; }
    QTimer* timerPCComm() const { return m_timerPCComm; }
    std::int32_t ReplyKind() const { return m_ReplyKind; }
    bool AllowMonitor() const { return m_AllowMonitor; }
    // The monitor's whole text, line breaks as CR LF.
    QString MonitorText() const;
    // Appends a text and a line break to the monitor.
    void ShowMonitor(const QString& text);

    // The window's text for the caption: name, the maker's address in capitals, version.
    static QString Caption();

    // The advanced view shows what the window holds hidden by default: the DE and PWM frames,
    // right of the usual client area, which widens to hold them, and the auto-find button.
    void SetAdvanced(bool on);
    bool Advanced() const { return m_advanced; }
    // The scanner: the one made at load, then that of the latest search until it has ended.
    cAutoComm* oAC() const { return m_oAC; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void cmdOpenPort_Click();
    void cmdClosePort_Click();
    void bt_Rule();
    void oComm_OnComm();
    void oComm_OnLost();
    void Timer1_Timer();
    void Command23_Click();
    void Command1_Click();
    void oAC_RecvData(tvk58::Bytes& outData, bool& isContinue);
    void oAC_StartDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate);
    void oAC_EndDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate, bool isOK);
    void oAC_AllOK();

private:
    void BuildLayout();
    void WireControls();
    void Load();
    void Unload();
    void SetButtonState();
    void SetLineSettingsEnabled(bool enabled);
    void NewScanner();
    void ReleaseScanner();
    bool Scanning() const;
    void LoadAdvanced();

    void SendHexCommand(const QString& text);
    void ProcessReply();

    void ReadClick(const regs::RegisterRow& row);
    void SetClick(const regs::RegisterRow& row, const regs::SetButton& button);
    void HandleReply(const regs::RegisterRow& row);
    QWidget* ValueControl(const regs::RegisterRow& row) const;

    std::shared_ptr<ISerialLayer> m_layer;
    std::unique_ptr<cComm> m_oComm;
    QPointer<cAutoComm> m_oAC;
    bool m_advanced = false;
    bool m_AllowMonitor = false;
    std::int32_t m_ReplyKind = 0;
    Bytes m_RecvBytes;
    bool m_unloaded = false;
    std::uint64_t m_droppedReported = 0; // receive overflow already told in the monitor

    QTimer* m_timerPCComm = nullptr;
    QTimer* m_Timer1 = nullptr;
    QComboBox* m_ComboPort = nullptr;
    QComboBox* m_Combt = nullptr;
    QComboBox* m_StopBit = nullptr;
    QComboBox* m_Parity = nullptr;
    QPushButton* m_cmdOpenPort = nullptr;
    QPushButton* m_cmdClosePort = nullptr;
    QPushButton* m_Command1 = nullptr;
    QPushButton* m_Command23 = nullptr;
    QLineEdit* m_Slaveaddr = nullptr;
    QComboBox* m_bt = nullptr;
    Lamp* m_autosenden = nullptr;
    QPlainTextEdit* m_txtMonitor = nullptr;
    std::unique_ptr<Monitor> m_monitor;
};

} // namespace tvk58
