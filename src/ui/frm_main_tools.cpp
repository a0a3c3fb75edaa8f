// What the window offers beyond its designed controls for everyday field work: the options dialog
// and the keys that its other windows lend from it.
#include "frm_main.h"

#include "frame_meaning.h"
#include "modbus_master.h"
#include "frm_options.h"
#include "frm_registers.h"
#include "frm_scan.h"
#include "file_dialog.h"
#include "monitor.h"
#include "profile_tool.h"
#include "settings.h"

#include <QAction>
#include <QActionGroup>
#include <QHelpEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QToolTip>

#include <algorithm>

namespace tvk58 {

void frmMain::LendKeys(QWidget* window) {
    window->addAction(m_actReadAll);
    window->addAction(m_actDiagnostics);
    window->addAction(m_actTrend);
    auto* close = new QAction(window);
    close->setObjectName("actClose");
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
}

namespace {
// A monitor line's tool tip: what the frame on it means.
class MonitorTips : public QObject {
public:
    MonitorTips(frmMain& window, QPlainTextEdit* view) : QObject(view), m_window(window), m_view(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) {
            return QObject::eventFilter(watched, event);
        }
        const auto* help = static_cast<QHelpEvent*>(event);
        const QTextCursor at = m_view->cursorForPosition(help->pos());
        const QString meaning = m_window.MonitorLineMeaning(at.blockNumber(), at.positionInBlock());
        if (meaning.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), meaning, m_view);
        }
        return true;
    }

private:
    frmMain& m_window;
    QPlainTextEdit* m_view;
};

Bytes bytesOfHex(const QString& line) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{2}( [0-9A-F]{2})*$"));
    if (!hex.match(line).hasMatch()) {
        return {};
    }
    Bytes bytes;
    for (const QString& b : line.split(' ')) {
        bytes.push_back(std::uint8_t(b.toUInt(nullptr, 16)));
    }
    return bytes;
}

// The runs 停止 ends: each a series of requests the engineer started with one action.
constexpr RequestSource kRuns[] = {RequestSource::ReadAll, RequestSource::Profile, RequestSource::Scan};
} // namespace

std::size_t frmMain::DropRuns() {
    std::size_t dropped = 0;
    for (const RequestSource source : kRuns) {
        dropped += m_requests.Drop(source);
    }
    return dropped;
}

bool frmMain::RunWaiting() const {
    return std::any_of(std::begin(kRuns), std::end(kRuns), [this](RequestSource s) { return m_requests.Waiting(s); });
}

std::size_t frmMain::Stop() {
    const bool running = RunWaiting();
    const std::size_t dropped = DropRuns();
    if (running) {
        // After whatever the line brought before it, like every line of the pipeline.
        Kept note;
        note.what = Kept::What::Note;
        note.note = tr("已停止, 未发送的 %1 个请求已取消").arg(dropped);
        KeepLine(std::move(note));
    }
    // A run that drives itself (a bus scan, a profile load) stops on this too.
    emit RunsStopped();
    return dropped;
}

void frmMain::SetReplyWindowMs(int ms) {
    m_replyWindowMs = std::clamp(ms, 50, 60000);
    SaveSetting("Config", "ReplyTimeout", QString::number(m_replyWindowMs));
}

WindowOptions frmMain::CurrentOptions() const {
    WindowOptions o;
    o.replyTimeoutMs = m_replyWindowMs;
    o.echo = m_exchange.Mode();
    o.monitorLines = m_monitor->MaxLines();
    o.timestamps = m_monitorTimestamps;
    o.language = ChosenLanguage({}).value_or(Language::Chinese);
    return o;
}

void frmMain::ApplyOptions(const WindowOptions& options) {
    SetReplyWindowMs(options.replyTimeoutMs);
    SetEchoMode(options.echo);
    const int lines = std::clamp(options.monitorLines, frmOptions::kMonitorLinesMin, frmOptions::kMonitorLinesMax);
    m_monitor->SetMaxLines(lines);
    SaveSetting("Config", "MonitorLines", QString::number(lines));
    SetMonitorTimestamps(options.timestamps);
    SaveSetting("Config", "Language", options.language == Language::English ? "en" : "zh");
}

void frmMain::WireToolbox() { m_txtMonitor->viewport()->installEventFilter(new MonitorTips(*this, m_txtMonitor)); }

QString frmMain::MonitorLineMeaning(int block, int positionInBlock) const {
    // The lines of the view up to the one at the place, newest last: a frame's bytes stand under
    // its header, and an answer under the request that asked, as the pipeline shows them.
    const QTextDocument* doc = m_txtMonitor->document();
    QTextBlock b = doc->findBlockByNumber(block);
    if (!b.isValid()) {
        return {};
    }
    QStringList lines = b.text().left(positionInBlock).split(QChar::LineSeparator);
    lines.last() += b.text().mid(positionInBlock).section(QChar::LineSeparator, 0, 0);
    const Bytes frame = bytesOfHex(lines.last());
    if (frame.empty()) {
        return {};
    }
    const QString sent = tr("发送: ");
    const QString received = tr("接收: ");
    constexpr int kLinesBack = 64; // far enough for a request's answer with its notes between
    for (QTextBlock p = b.previous(); p.isValid() && lines.size() < kLinesBack; p = p.previous()) {
        lines = p.text().split(QChar::LineSeparator) + lines;
    }
    const qsizetype at = lines.size() - 1;
    if (at < 1) {
        return {};
    }
    if (lines[at - 1].endsWith(sent)) {
        return FrameMeaning::OfRequest(frame);
    }
    if (!lines[at - 1].endsWith(received)) {
        return {};
    }
    for (qsizetype i = at - 2; i >= 1; --i) {
        if (lines[i - 1].endsWith(sent)) {
            const Bytes request = bytesOfHex(lines[i]);
            return FrameMeaning::Of(frame, request.empty() ? nullptr : &request);
        }
    }
    return FrameMeaning::Of(frame);
}

void frmMain::AddToolboxEntries(QMenu* menu) {
    QMenu* view = menu->addMenu(tr("显示"));
    auto* group = new QActionGroup(view);
    const struct {
        Monitor::Filter filter;
        QString text;
    } filters[] = {{Monitor::Filter::All, tr("全部")},
                   {Monitor::Filter::Requests, tr("只显示发送")},
                   {Monitor::Filter::Answers, tr("只显示接收")},
                   {Monitor::Filter::Problems, tr("只显示问题")}};
    for (const auto& f : filters) {
        QAction* action = view->addAction(f.text);
        action->setCheckable(true);
        action->setChecked(m_monitor->CurrentFilter() == f.filter);
        group->addAction(action);
        const Monitor::Filter filter = f.filter;
        connect(action, &QAction::triggered, this, [this, filter] { m_monitor->SetFilter(filter); });
    }
    QAction* pause = menu->addAction(tr("暂停"));
    pause->setCheckable(true);
    pause->setChecked(m_monitor->Paused());
    connect(pause, &QAction::toggled, this, [this](bool on) { m_monitor->SetPaused(on); });
}

frmRegisters* frmMain::RegistersWindow() const { return m_frmRegisters; }

namespace {
// A tool window of the main window: made at its first opening, lent the main window's keys.
template <class Window> void showTool(frmMain& main, QPointer<Window>& window) {
    if (!window) {
        window = new Window(main, &main);
        main.LendKeys(window);
    }
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

void frmMain::ShowRegisters() { showTool(*this, m_frmRegisters); }

std::optional<std::uint8_t> frmMain::ToolStation() { return StationOrSay(); }

Request frmMain::ToolRead(std::uint8_t station, std::uint16_t first, std::uint16_t count, RequestSource source) const {
    if (const regs::RegisterRow* row = regs::FindRegister(first); row && count == 1) {
        Request request = ReadRequest(station, *row, source);
        request.kind = 0; // shown in the tool's table, not in the register's own box
        return request;
    }
    // One or three registers have the shape of the module's automatic frames: once they have been
    // seen, one more is read, and the tool shows the asked ones.
    const bool widen = m_autoSeen && (count == 1 || count == 3) && first + count <= 0xFFFF;
    const std::uint16_t asked = widen ? std::uint16_t(count + 1) : count;
    Request request;
    request.frame = rtu::ReadFrame(station, rtu::ReadBlock{first, asked});
    request.source = source;
    return request;
}

void frmMain::SendToolRequest(Request request) {
    // A write's echo and its answer are the same bytes: while nothing has told whether the
    // adapter echoes, a read of the register goes first to find out, as a set button's does.
    if (request.write && request.frame.size() >= 6 && m_exchange.Mode() == EchoMode::Auto && !m_exchange.Echoes() &&
        m_oComm->PortOpen()) {
        const std::uint16_t reg = std::uint16_t(request.frame[2] << 8 | request.frame[3]);
        m_requests.Push(ToolRead(request.frame[0], reg, 1, request.source));
    }
    SendRequest(std::move(request));
}

frmOptions* frmMain::OptionsWindow() const { return m_frmOptions; }

void frmMain::ShowOptions() {
    if (m_frmOptions) {
        m_frmOptions->raise();
        m_frmOptions->activateWindow();
        return;
    }
    m_frmOptions = new frmOptions(CurrentOptions(), this);
    m_frmOptions->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_frmOptions, &QDialog::accepted, this, [this] { ApplyOptions(m_frmOptions->Options()); });
    m_frmOptions->open();
}

frmScan* frmMain::ScanWindow() const { return m_frmScan; }

void frmMain::ShowScan() { showTool(*this, m_frmScan); }

ProfileTool& frmMain::Profiles() {
    if (!m_profiles) {
        m_profiles = new ProfileTool(*this);
    }
    return *m_profiles;
}

void frmMain::SaveProfile() {
    const QString path =
        AskFileToSave(this, {tr("保存配置"), QStringLiteral("tvk58-profile.json"), tr("配置文件 (*.json)")});
    if (!path.isEmpty()) {
        Profiles().Save(path);
    }
}

void frmMain::LoadProfile() {
    const QString path = AskFileToOpen(this, {tr("载入配置"), {}, tr("配置文件 (*.json)")});
    if (!path.isEmpty()) {
        Profiles().Load(path);
    }
}

} // namespace tvk58
