// The monitor box and what hangs on it: its context menu (the standard entries, 保存记录…,
// 显示时间戳, 持续记录到文件…, 读取全部, 通讯诊断…, 实时曲线… and the adapter's echo mode), its
// stored line limit, and the diagnostics and trend windows it opens.
#include "frm_main.h"

#include "file_dialog.h"
#include "frm_diagnostics.h"
#include "frm_trend.h"
#include "message_box.h"
#include "monitor.h"
#include "settings.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTime>

namespace tvk58 {

namespace {
// Both limits count as usable values themselves; WireMonitor replaces a stored number outside them
// with the default and does not pull it to the nearer limit.
constexpr int kMonitorLinesAtLeast = 1000;
constexpr int kMonitorLinesAtMost = 10000000;

// An entry of the monitor's menu that its key reaches from anywhere in the window.
QAction* keyedAction(QWidget* window, const QString& text, const char* name, Qt::Key key) {
    // The window is the parent and owns the action, so it outlives each context menu that lists
    // it.
    auto* action = new QAction(text, window);
    action->setObjectName(name);
    action->setShortcut(QKeySequence(key));
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only while its action belongs to a widget; adding it to the window keeps
    // the key working when no menu exists.
    window->addAction(action);
    return action;
}
} // namespace

// Has to run before the first BuildMonitorMenu, which uses the four actions created here without
// checking them for null.
void frmMain::WireMonitor() {
    m_txtMonitor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_txtMonitor, &QPlainTextEdit::customContextMenuRequested, this, &frmMain::txtMonitor_ContextMenu);
    const int lines = GetSettingInt("Config", "MonitorLines", Monitor::kDefaultMaxLines);
    // A stored 1000 is kept, while 999 or 0 gives kDefaultMaxLines.
    m_monitor->SetMaxLines(lines >= kMonitorLinesAtLeast && lines <= kMonitorLinesAtMost ? lines
                                                                                         : Monitor::kDefaultMaxLines);
    m_monitorTimestamps = GetSettingInt("Config", "MonitorTimestamps", 0) != 0;
    // Times of day are the injected tick clock's, read against the wall clock once, so that the
    // monitor's times, the diagnostics' times and the response times all come from one clock.
    m_diagnostics.SetDayClock({m_ticks(), std::uint32_t(QTime::currentTime().msecsSinceStartOfDay())});

    m_actDiagnostics = keyedAction(this, tr("通讯诊断…"), "actDiagnostics", Qt::Key_F12);
    connect(m_actDiagnostics, &QAction::triggered, this, &frmMain::ShowDiagnostics);
    m_actReadAll = keyedAction(this, tr("读取全部"), "actReadAll", Qt::Key_F5);
    connect(m_actReadAll, &QAction::triggered, this, &frmMain::ReadAll);
    m_actTrend = keyedAction(this, tr("实时曲线…"), "actTrend", Qt::Key_F6);
    connect(m_actTrend, &QAction::triggered, this, &frmMain::ShowTrend);
    m_actStop = keyedAction(this, tr("停止"), "actStop", Qt::Key_Escape);
    connect(m_actStop, &QAction::triggered, this, &frmMain::Stop);
    WireToolbox();
}

QString frmMain::MonitorText() const { return m_monitor->Text(); }

// The log error is asked for after each line, so a failed write is told right under the line that
// met it. The notice goes straight to Append and not through ShowMonitor, so a log that fails
// cannot make this call itself again.
void frmMain::ShowMonitor(const QString& text, Monitor::Kind kind) {
    m_monitor->Append(text, kind);
    const QString error = m_monitor->TakeLogError();
    if (!error.isEmpty()) {
        // Said in the monitor, not in a box: this runs inside the poll, which a modal box must not
        // interrupt.
        m_monitor->Append(tr("记录文件写入失败, 已停止记录: %1").arg(error), Monitor::Kind::Problem);
    }
}

// Built anew for each request, so the check marks are read from the current state and need no
// updating elsewhere. The caller owns the menu; the shared actions from WireMonitor are only
// listed in it and survive its deletion.
std::unique_ptr<QMenu> frmMain::BuildMonitorMenu(const QPoint& at) {
    std::unique_ptr<QMenu> menu(m_txtMonitor->createStandardContextMenu(at));
    menu->addSeparator();
    menu->addAction(tr("保存记录…"), this, &frmMain::SaveMonitor);
    QAction* stamps = menu->addAction(tr("显示时间戳"));
    stamps->setCheckable(true);
    stamps->setChecked(m_monitorTimestamps);
    connect(stamps, &QAction::toggled, this, &frmMain::SetMonitorTimestamps);
    QAction* log = menu->addAction(tr("持续记录到文件…"));
    log->setCheckable(true);
    log->setChecked(MonitorLogging());
    // Connected after setChecked: the other way round, opening the menu while a log runs would
    // emit toggled and ask for a file again.
    connect(log, &QAction::toggled, this, &frmMain::SetMonitorLog);
    menu->addSeparator();
    menu->addAction(m_actReadAll);
    m_actStop->setEnabled(RunWaiting());
    menu->addAction(m_actStop);
    menu->addAction(m_actDiagnostics);
    menu->addAction(m_actTrend);
    menu->addAction(tr("寄存器读写…"), this, &frmMain::ShowRegisters);
    menu->addAction(tr("站号扫描…"), this, &frmMain::ShowScan);
    menu->addAction(tr("保存配置…"), this, &frmMain::SaveProfile);
    menu->addAction(tr("载入配置…"), this, &frmMain::LoadProfile);
    menu->addAction(tr("选项…"), this, &frmMain::ShowOptions);
    AddToolboxEntries(menu.get());

    QMenu* echo = menu->addMenu(tr("适配器回波"));
    // An action group is exclusive by default, so checking one mode unchecks the others; as a
    // child of the submenu it goes away with it.
    auto* group = new QActionGroup(echo);
    const struct {
        EchoMode mode;
        QString text;
    } modes[] = {{EchoMode::Auto, tr("自动判断")}, {EchoMode::On, tr("有回波")}, {EchoMode::Off, tr("无回波")}};
    for (const auto& m : modes) {
        QAction* action = echo->addAction(m.text);
        action->setCheckable(true);
        action->setChecked(m_exchange.Mode() == m.mode);
        group->addAction(action);
        const EchoMode mode = m.mode;
        // The mode is captured by value because the table is gone once this function returns,
        // before the menu is shown. Triggered fires just for the entry the user picks, whereas
        // toggled would also fire for the one losing its mark.
        connect(action, &QAction::triggered, this, [this, mode] { SetEchoMode(mode); });
    }
    return menu;
}

void frmMain::txtMonitor_ContextMenu(const QPoint& at) {
    // The temporary pointer lives until the end of this statement, so the menu exists while exec
    // blocks and is deleted right after.
    BuildMonitorMenu(at)->exec(m_txtMonitor->viewport()->mapToGlobal(at));
}

// FrameHeader reads the flag when a frame is shown, so text already in the monitor keeps its form.
void frmMain::SetMonitorTimestamps(bool on) {
    m_monitorTimestamps = on;
    SaveSetting("Config", "MonitorTimestamps", on ? "1" : "0");
}

void frmMain::SaveMonitor() {
    const QString path = AskFileToSave(this, {tr("保存记录"), QStringLiteral("tvk58-monitor.txt"), tr("文本文件 (*.txt)")});
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    const QByteArray text = MonitorText().toUtf8();
    // The count compared is in UTF-8 bytes, not characters. Flushing here brings out an error of
    // the buffered write while it can still be reported; the close in the destructor would hide
    // it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush()) {
        ShowMessage(this, tr("保存失败!") + "\r\n" + path + ": " + file.errorString(), QMessageBox::Warning);
    }
}

bool frmMain::MonitorLogging() const { return m_monitor->Logging(); }

void frmMain::SetMonitorLog(bool on) {
    if (!on) {
        m_monitor->StopLog();
        return;
    }
    const QString remembered = GetSetting("Config", "MonitorLogFile", QStringLiteral("tvk58-monitor.log"));
    const QString path =
        AskFileToSave(this, {tr("持续记录到文件"), remembered, tr("记录文件 (*.log *.txt)"), true});
    if (path.isEmpty()) {
        // Cancelling changes nothing in the log; the entry's mark is set again from MonitorLogging
        // when the next menu is built.
        return;
    }
    if (!m_monitor->StartLog(path)) {
        ShowMessage(this, tr("无法写入记录文件!") + "\r\n" + path + ": " + m_monitor->TakeLogError(),
                    QMessageBox::Warning);
        return;
    }
    // Stored only once the log has started, so a path that could not be written is not offered
    // next time.
    SaveSetting("Config", "MonitorLogFile", path);
}

frmDiagnostics* frmMain::DiagnosticsWindow() const { return m_frmDiagnostics; }

// The window is made at the first request and reused while the pointer is set; until then
// DiagnosticsWindow returns null and DiagnosticsChanged has nothing to refresh.
void frmMain::ShowDiagnostics() {
    if (!m_frmDiagnostics) {
        m_frmDiagnostics = new frmDiagnostics(m_diagnostics, this);
        LendKeys(m_frmDiagnostics);
    }
    m_frmDiagnostics->show();
    m_frmDiagnostics->raise();
    m_frmDiagnostics->activateWindow();
}

frmTrend* frmMain::TrendWindow() const { return m_frmTrend; }

void frmMain::ShowTrend() {
    if (!m_frmTrend) {
        m_frmTrend = new frmTrend(*this, m_ticks, this);
        LendKeys(m_frmTrend);
    }
    m_frmTrend->show();
    // Showing a window that is already visible does not bring it forward, so it is raised and
    // activated as well.
    m_frmTrend->raise();
    m_frmTrend->activateWindow();
}

} // namespace tvk58
