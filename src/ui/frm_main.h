// The main window: port panel, station address, the register frames with their read and set
// buttons, the command pipeline from a button to the line and back, and the monitor.
#pragma once

#include "cautocomm.h"
#include "ccomm.h"
#include "clock.h"
#include "codec.h"
#include "diagnostics.h"
#include "line_exchange.h"
#include "monitor.h"
#include "register_controls.h"
#include "request_queue.h"
#include "sio.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QFileSystemWatcher;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tvk58 {

class frmDiagnostics;
class frmOptions;
class frmRegisters;
class frmTrend;
class ProfileTool;
class frmScan;
struct WindowOptions;
class Lamp;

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
    // Appends a text and a line break to the monitor; kind: what the monitor's filter sees in it.
    void ShowMonitor(const QString& text, Monitor::Kind kind = Monitor::Kind::Note);
    // The monitor's view: a filter of its lines, a pause; the text keeps every line.
    Monitor& MonitorView() { return *m_monitor; }
    // The tool tip of a line of the monitor's view: what the frame on it means; empty for none.
    QString MonitorLineMeaning(int block, int positionInBlock) const;

    // The window's text for the caption: name, the maker's address in capitals, version.
    static QString Caption();

    // The advanced view shows what the window holds hidden by default: the DE and PWM frames,
    // right of the usual client area, which widens to hold them, and the auto-find button.
    void SetAdvanced(bool on);
    bool Advanced() const { return m_advanced; }
    // The scanner: the one made at load, then that of the latest search until it has ended.
    cAutoComm* oAC() const { return m_oAC; }

    // Whether the adapter echoes what is sent: found out by the first read (auto), or told.
    // Stored; a change applies from the next request on.
    void SetEchoMode(EchoMode mode);
    EchoMode EchoModeSetting() const { return m_exchange.Mode(); }
    // How long a request waits for its answer before the monitor says it got none; stored.
    int ReplyWindowMs() const { return m_replyWindowMs; }
    // Requests clicked while an earlier one still waits for its answer, or for the line to fall
    // quiet after a time-out; they go out in order.
    std::size_t QueuedRequests() const { return m_requests.Size(); }
    const LineExchange& Exchange() const { return m_exchange; }
    // The requests waiting for the line, for a poller: whether its own still wait, dropping them.
    RequestQueue& Requests() { return m_requests; }

    // The same as the row's read button, from the given source. A poller's read goes out only
    // while the port is open and no search runs, opens no box, and is not added while the
    // poller's read of the same register still waits or awaits its answer.
    void RequestRead(std::uint16_t reg, RequestSource source);
    // 读取全部 (F5, or the monitor's menu): every value shown, hidden frames too in the advanced
    // view, read in the order of the frames, each as its read button reads it.
    void ReadAll();
    // 停止 (Esc, or the monitor's menu): 读取全部, a profile being saved or loaded and a bus scan
    // end after the request on the line; their requests not yet sent are dropped. They end so by
    // themselves too after the time-outs in a row that bring the hint. The number dropped.
    std::size_t Stop();
    // Whether any of those runs still has requests waiting or on the line.
    bool RunWaiting() const;

    // What the line did since the port opened or since 清零, fed by the pipeline.
    Diagnostics& CommDiagnostics() { return m_diagnostics; }
    // The diagnostics window 通讯诊断 (F12, or the monitor's menu): made at its first opening.
    void ShowDiagnostics();
    frmDiagnostics* DiagnosticsWindow() const;
    // The trend window 实时曲线 (F6, or the monitor's menu): made at its first opening.
    void ShowTrend();
    frmTrend* TrendWindow() const;
    // 选项… (the monitor's menu): a dialog holding the reply time-out, the echo mode, the monitor's
    // lines and times, and the language; applied and stored when it is accepted.
    void ShowOptions();
    frmOptions* OptionsWindow() const;
    WindowOptions CurrentOptions() const;
    void ApplyOptions(const WindowOptions& options);
    void SetReplyWindowMs(int ms);
    // 寄存器读写… (the monitor's menu): the raw register tool, made at its first opening.
    void ShowRegisters();
    frmRegisters* RegistersWindow() const;
    // For the window's tools: the station of Slaveaddr (nullopt after the box that says why not);
    // a read of count registers from first in a shape no automatic frame has once they have been
    // seen (the asked ones then start at the request's index); a request sent through the queue
    // like a button's, refused with the button's box while the port is closed.
    std::optional<std::uint8_t> ToolStation();
    Request ToolRead(std::uint8_t station, std::uint16_t first, std::uint16_t count, RequestSource source) const;
    void SendToolRequest(Request request);
    // The read of a row as the window's own buttons ask it, for a tool's run; and whether the
    // port is open, the box shown when not.
    Request FieldRead(std::uint8_t station, const regs::RegisterRow& row, RequestSource source) const {
        return ReadRequest(station, row, source);
    }
    bool ToolPortOpen() { return PortOpenOrSay(); }
    // 保存配置… and 载入配置… (the monitor's menu): ask for a file, then save or load a profile.
    void SaveProfile();
    void LoadProfile();
    ProfileTool& Profiles();
    // 站号扫描… (the monitor's menu): the bus scan, made at its first opening.
    void ShowScan();
    frmScan* ScanWindow() const;
    // The keys of the monitor's menu (F5, F6, F12) reach the window from another window too, and
    // Esc closes that one.
    void LendKeys(QWidget* window);
    // Drops the requests of every run not yet sent; the number dropped.
    std::size_t DropRuns();
    // The monitor's menu entries of the toolbox: the view's filter, 暂停; and the line tool tips.
    void AddToolboxEntries(QMenu* menu);
    void WireToolbox();
    // The monitor's context menu as it would open at a point of the box, not yet shown.
    std::unique_ptr<QMenu> BuildMonitorMenu(const QPoint& at = {});
    // Whether each "发送: " and "接收: " line starts with its time; stored.
    void SetMonitorTimestamps(bool on);
    bool MonitorTimestamps() const { return m_monitorTimestamps; }
    // Asks for a file and writes the monitor's text to it (保存记录…).
    void SaveMonitor();
    // Asks for a file and appends every monitor line to it from now on, or stops (持续记录到文件…).
    void SetMonitorLog(bool on);
    bool MonitorLogging() const;

    // Brings the port list up to date while the port is closed: adapters that appeared join it,
    // those gone leave it, the selected entry stays when it still exists. Only a device whose
    // node changed since it was last seen is opened to try it. Run when the list is opened and
    // when a watched folder changes.
    void RefreshPortList();
    // The folders watched for adapters coming and going: those of the mapped devices.
    QStringList WatchedPortFolders() const;

signals:
    // 停止 was asked, or a run ended after time-outs in a row: whoever drives a run stops it.
    void RunsStopped();
    // What the line brought for a request, as the monitor shows it: its answer, an exception, a
    // time-out, a wrong value.
    void LineShown(const tvk58::Request& request, const tvk58::LineEvent& event);
    // What the line brought beside a request's answer while it was on the line: a frame that
    // answers no request, or bytes that make no frame; not shown as the request's.
    void LineStray(const tvk58::Request& request, const tvk58::LineEvent& event);
    // A measurement (TC, Module_T, RESDATA) shown as a number, from an answer or an automatic
    // frame; at: when its bytes came, on the tick clock.
    void ValueShown(std::uint16_t reg, double value, std::uint32_t at);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void cmdOpenPort_Click();
    void cmdClosePort_Click();
    void bt_Rule();
    void oComm_OnComm();
    void oComm_OnData();
    void oComm_OnLost();
    void Timer1_Timer();
    // After each poll of the port: bytes go to the exchange as they arrive, and the reply window
    // is watched.
    void timerPCComm_Timer();
    void txtMonitor_ContextMenu(const QPoint& at);
    void Command23_Click();
    void Command1_Click();
    void oAC_RecvData(tvk58::Bytes& outData, bool& isContinue);
    void oAC_StartDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate);
    void oAC_EndDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate, bool isOK);
    void oAC_AllOK();

private:
    void BuildLayout();
    void BuildTitle();
    void BuildPortPanel();
    void BuildStation();
    void BuildFixedValueButtons();
    void BuildMonitor();
    void WireControls();
    void WireMonitor();
    void Load();
    void Unload();
    void SetButtonState();
    void SetLineSettingsEnabled(bool enabled);
    // Why the last open of a port failed, for the monitor and the box at load.
    QString OpenFailureReason(std::int32_t port) const;
    void NewScanner();
    void ReleaseScanner();
    bool Scanning() const;
    void LoadAdvanced();
    // Starts following the devices behind the port numbers, from the list Load made.
    void WatchPorts(const std::vector<std::int32_t>& listed, std::int32_t count);
    // Adds the folders of the mapped devices not yet watched, or the nearest existing one above.
    void WatchPortFolders();
    // Remembers which adapter went away, so that its return is recognised and selected.
    void NotePortLost();
    // An entry of the port list: "COMn" with its device (and stable name) as the tool tip.
    void AddPortEntry(std::int32_t port);
    // A port's tool tip: the program's note on it in the window's language ("模拟模块"), then its
    // device and stable name.
    QString PortDescription(std::int32_t port) const;
    // What an adapter is recognised by when it comes back, under any number: its stable name
    // (maker, model, serial number) when it has one, else its device as the map names it.
    QString PortIdentity(std::int32_t port) const;
    // The entries Load selects from what the last open stored: the adapter by its identity, the
    // speed by its value, each by its position when that finds none.
    int RememberedPort(const std::vector<std::int32_t>& listed, std::int32_t count) const;
    int RememberedSpeed() const;
    void RememberPortChoice(std::int32_t port);

    void SendHexCommand(const QString& text, RequestSource source = RequestSource::Button);
    void SendRequest(Request request);
    // The read of a row as the window asks it: the designed one-register frame, or, once the
    // module's automatic frames have been seen, a read in a shape no automatic frame has.
    Request ReadRequest(std::uint8_t station, const regs::RegisterRow& row, RequestSource source) const;
    Request BlockRead(std::uint8_t station, const regs::RegisterRow& row, std::int32_t kind, RequestSource source) const;
    LineTime CurrentLineTime() const;
    void ArmLineTimer(std::uint32_t due);
    // Bytes in, reply window watched, next request sent: at each poll and at the line timer.
    void LineDue();
    // A frame outside any request: an automatic frame of this module, or a second frame of the
    // shape the last read awaited. True when it makes that read's answer ambiguous.
    bool NoteOutsideFrame(const Bytes& frame);
    void ExpireBurst(std::uint32_t now);
    void EmptyControl(const regs::RegisterRow& row);
    // The station byte of Slaveaddr, or nullopt after the box that says why not.
    std::optional<std::uint8_t> StationOrSay();
    // Whether the port is open; the box that a command with the port closed shows when not.
    bool PortOpenOrSay();
    void ProcessReply();
    void TrySendNext();
    void TakeBytes(bool final);
    void Keep(std::vector<LineEvent> events, std::uint32_t at);
    void ShowKept();
    struct Kept;
    void KeepLine(Kept line);
    void ShowKeptLine(const Kept& kept);
    void ShowLineEvent(const Kept& kept);
    // ShowLineEvent's steps: an answer's bytes into RecvBytes for its handler, and the monitor's
    // lines of a frame received.
    void TakeAnswer(const Kept& kept);
    void ShowReceived(const Kept& kept);
    void ShowWriteAnswer(const Kept& kept);
    void ShowAutoFrame(const Bytes& frame, std::uint32_t at);
    QString SilenceLine(const Brought& brought) const;
    QString HintLine(std::uint8_t station) const;
    // "发送: " or "接收: ", after the time at `at` when the monitor shows times.
    QString FrameHeader(const QString& head, std::uint32_t at) const;
    void DiagnosticsChanged();
    void ClearExchange();
    void LoadExchangeSettings();

    void ReadClick(const regs::RegisterRow& row, RequestSource source = RequestSource::Button);
    // A click on the row's set button beside its setting `which`.
    void SetClick(const regs::RegisterRow& row, std::size_t which);
    // Shows what the row's reply in RecvBytes says; at: when its bytes came.
    void HandleReply(const regs::RegisterRow& row, std::uint32_t at);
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

    // A monitor line waiting for Timer1: what the line brought, a frame sent after it, a note.
    struct Kept {
        enum class What : std::uint8_t { Event, Sent, Note };
        What what = What::Event;
        LineEvent event{LineEvent::Kind::Junk, {}, {}};
        Request request;      // the request on the line when it came; for Sent, the one written
        std::uint32_t at = 0; // when its last bytes came, when the reply window ended, when sent
        bool hint = false;    // a time-out that makes the run at one station long enough for a hint
        bool ambiguous = false; // one of two frames of the awaited shape: shown, never decoded
        bool problem = false;   // a note the monitor's filter counts among the problems
        QString note;
    };
    TickSource m_ticks;
    LineExchange m_exchange;
    int m_replyWindowMs = 1000;
    RequestQueue m_requests{m_exchange, m_ticks};
    Request m_current;               // the request on the line, or the last one
    // The reads answered in one-register or three-register frames since the line was last quiet
    // for a reply window: while a frame of their shape may still come, their answers may be
    // the module's automatic frames.
    struct Answered {
        Request request;
        std::uint32_t at = 0;
    };
    std::vector<Answered> m_burst;
    std::uint32_t m_burstLast = 0;
    bool m_autoSeen = false;         // this module's automatic frames seen since the port opened
    bool m_sayAutoSeen = false;      // the monitor is yet to say so
    // What each text box last showed from the module, for a refused text to give way to.
    std::map<const regs::RegisterRow*, QString> m_moduleText;
    QTimer* m_lineTimer = nullptr;
    std::vector<Kept> m_kept;        // what the line brought, shown at Timer1's tick
    std::uint32_t m_keptSince = 0;   // when the oldest of it came
    std::uint32_t m_bytesAt = 0;     // when the line's latest bytes were taken
    bool m_detectFound = false;      // the latest search found a module
    // What a search takes over from the window (its reply kind, Timer1's interval), given back
    // when the search ends or its scanner is released otherwise; empty while no search runs.
    struct BeforeDetect {
        std::int32_t replyKind = 0;
        int timer1Ms = 0;
    };
    std::optional<BeforeDetect> m_beforeDetect;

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
    bool m_monitorTimestamps = false;
    QAction* m_actDiagnostics = nullptr;
    QAction* m_actReadAll = nullptr;
    QAction* m_actStop = nullptr;
    // The rows of the register frames in the order of the frames: across, then down, the hidden
    // frames last.
    std::vector<const regs::RegisterRow*> m_frameRows;
    Diagnostics m_diagnostics;
    QPointer<frmDiagnostics> m_frmDiagnostics;
    QAction* m_actTrend = nullptr;
    QPointer<frmTrend> m_frmTrend;
    QPointer<frmOptions> m_frmOptions;
    QPointer<frmRegisters> m_frmRegisters;
    ProfileTool* m_profiles = nullptr;
    QPointer<frmScan> m_frmScan;

    // A device node as last seen (link and target: device, inode, change time; zeros when absent)
    // and whether it opened then, with its identity while it did (gone with the device).
    struct PortSeen {
        std::array<std::int64_t, 8> node{};
        bool opens = false;
        QString identity;
    };
    std::map<std::int32_t, PortSeen> m_portsSeen;
    QFileSystemWatcher* m_portWatcher = nullptr;
    QTimer* m_portSettle = nullptr;
    // The adapter that went away while open, until it is back: who it is, and its node then.
    QString m_lostIdentity;
    std::int32_t m_lostPort = 0;
    std::array<std::int64_t, 8> m_lostNode{};
};

} // namespace tvk58
