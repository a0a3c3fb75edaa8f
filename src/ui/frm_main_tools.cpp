// What the window offers beyond its designed controls for everyday field work: the options dialog
// and the keys that its other windows lend from it.
#include "frm_main.h"

#include "frm_options.h"
#include "monitor.h"
#include "settings.h"

#include <QAction>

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

} // namespace tvk58
