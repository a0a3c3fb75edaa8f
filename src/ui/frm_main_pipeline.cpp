// The window's command pipeline: a request (a button's, 读取全部's, a poller's) waits in the
// request queue until the line is free, the bytes that come back go through the exchange rule as
// they arrive, and what they were is shown in the monitor at Timer1's tick: the answer decoded for
// the request that asked, the adapter's echo and late answers said and dropped, the module's
// automatic frames shown for what they are, and a reply window that ends without an answer said
// too. Every request sent and every event also goes to the diagnostics model.
#include "frm_main.h"

#include "frm_diagnostics.h"
#include "message_box.h"
#include "monitor.h"
#include "settings.h"
#include "user_text.h"
#include "values.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace tvk58 {

namespace {

constexpr int kDefaultReplyWindowMs = 1000;
// Bytes that keep coming without the silence that ends a frame (automatic sending every 0.1 s)
// are shown after this long all the same.
constexpr int kShowAtLatestMs = 300;

QString hexText(const Bytes& bytes) { return QString::fromStdString(GetHEXString(bytes)); }

} // namespace

void frmMain::LoadExchangeSettings() {
    const int window = GetSettingInt("Config", "ReplyTimeout", kDefaultReplyWindowMs);
    m_replyWindowMs = window >= 50 && window <= 60000 ? window : kDefaultReplyWindowMs;
    const auto mode = EchoModeOf(GetSetting("Config", "EchoMode", "auto").trimmed().toLower().toStdString());
    m_exchange.SetEchoMode(mode.value_or(EchoMode::Auto));
}

void frmMain::SetEchoMode(EchoMode mode) {
    m_exchange.SetEchoMode(mode);
    const auto name = EchoModeName(mode);
    SaveSetting("Config", "EchoMode", QString::fromLatin1(name.data(), qsizetype(name.size())));
}

void frmMain::ClearExchange() {
    // A port opened anew, closed or lost: nothing is outstanding, and nothing learned of the
    // line still holds.
    m_exchange.Reset();
    m_requests.Clear();
    m_kept.clear();
    // Counted since the port opened: a port that opened anew starts the counters again, one that
    // closed or went away keeps them for a look afterwards. A search opens ports of its own.
    if (m_oComm && m_oComm->PortOpen() && m_ReplyKind != -1) {
        m_diagnostics.Clear();
        DiagnosticsChanged();
    }
}

void frmMain::SendHexCommand(const QString& text, RequestSource source) {
    const auto frame = BuildRequestFrame(text.toStdString());
    if (!frame) {
        // Every button builds its text from the table; a malformed one is a programming error,
        // and nothing goes on the line for it.
        Q_ASSERT_X(false, "SendHexCommand", "malformed command text");
        return;
    }
    if (!PortOpenOrSay()) {
        return;
    }
    m_requests.Push({*frame, m_ReplyKind, source});
    TrySendNext();
}

bool frmMain::PortOpenOrSay() {
    if (m_oComm->PortOpen()) {
        return true;
    }
    ShowMessage(this, tr("串口未打开!"), QMessageBox::Information);
    return false;
}

void frmMain::TrySendNext() {
    const auto write = [this](const Request& request) {
        // Only a frame written whole is logged as sent; a lost device is reported by OnLost.
        if (m_oComm->SendData(request.frame) != int(request.frame.size())) {
            if (m_oComm->PortOpen()) {
                ShowMessage(this, tr("发送失败!") + "\r\n" + hexText(request.frame), QMessageBox::Warning);
            }
            return false;
        }
        const std::uint32_t sentAt = m_ticks();
        m_diagnostics.Sent(request.frame, sentAt);
        DiagnosticsChanged();
        if (m_AllowMonitor) {
            ShowMonitor(FrameHeader(tr("发送: "), sentAt) + "\r\n" + hexText(request.frame));
        }
        m_currentKind = request.kind;
        return true;
    };
    // What came for the last request is shown before the next one goes out.
    while (m_kept.empty() && m_ReplyKind != -1 && m_oComm->PortOpen() && m_requests.Ready()) {
        // Bytes already waiting came before the request, so they are not its answer.
        TakeBytes(true);
        if (!m_kept.empty()) {
            ShowKept();
            continue;
        }
        // An answer that has begun may take its own line time to finish, and the poll and the
        // silence that ends it on top.
        const int baud = std::max(1, m_layer->sio_getbaud(m_oComm->PortNumber()));
        const int grace = int(std::int64_t(kMaxRtuFrameBytes) * 11 * 1000 / baud) + m_oComm->FrameGapMs() +
                          cComm::kPollPeriodMs;
        if (m_requests.SendNext(write, m_replyWindowMs, grace) != RequestQueue::Sent::NotWritten) {
            return;
        }
    }
}

void frmMain::Keep(std::vector<LineEvent> events, std::uint32_t at) {
    if (events.empty()) {
        return;
    }
    if (m_kept.empty()) {
        m_keptSince = m_ticks();
    }
    for (auto& e : events) {
        m_diagnostics.Saw(e, at);
        const bool hint = e.kind == LineEvent::Kind::TimedOut &&
                          m_diagnostics.TimeOutsInARow() == Diagnostics::kTimeOutsBeforeHint;
        m_kept.push_back({std::move(e), m_currentKind, at, hint});
    }
    DiagnosticsChanged();
}

void frmMain::TakeBytes(bool final) {
    // What the line brought is timed by when its bytes came, also when the silence that ends a
    // frame is noticed a poll later.
    if (m_oComm->DataLen() > 0) {
        m_bytesAt = m_ticks();
        Keep(m_exchange.Feed(m_oComm->GetData(), m_bytesAt, final), m_bytesAt);
    } else if (final) {
        Keep(m_exchange.Feed({}, m_ticks(), true), m_bytesAt);
    }
}

void frmMain::timerPCComm_Timer() {
    if (m_ReplyKind == -1 || !m_oComm) {
        return; // a scan owns the port
    }
    TakeBytes(m_oComm->LineSilent());
    std::vector<LineEvent> ticked = m_exchange.Tick(m_ticks());
    if (!ticked.empty()) {
        // A reply window ended: said at once, after what came before it.
        Keep(std::move(ticked), m_ticks());
        ShowKept();
    }
    if (!m_kept.empty() && !m_Timer1->isActive() &&
        std::uint32_t(m_ticks() - m_keptSince) >= std::uint32_t(kShowAtLatestMs)) {
        m_Timer1->start();
    }
    TrySendNext();
}

void frmMain::oComm_OnComm() {
    if (m_ReplyKind == -1) {
        return;
    }
    // The wait counts from the first complete frame; restarting it at every frame would never
    // let it end on a line that keeps talking.
    if (!m_Timer1->isActive()) {
        m_Timer1->start();
    }
}

void frmMain::Timer1_Timer() {
    m_Timer1->stop();
    if (m_ReplyKind != -1) {
        ProcessReply();
    }
}

void frmMain::ProcessReply() {
    if (m_ReplyKind == -1) {
        return;
    }
    TakeBytes(m_oComm->LineSilent());
    if (m_oComm->DroppedBytes() > m_droppedReported) {
        // A flooded line: the bytes beyond the buffer are gone, and the engineer sees why.
        if (m_AllowMonitor) {
            ShowMonitor(tr("接收缓冲区溢出, 丢弃 %1 字节").arg(m_oComm->DroppedBytes() - m_droppedReported));
        }
        m_droppedReported = m_oComm->DroppedBytes();
    }
    ShowKept();
    TrySendNext();
}

void frmMain::ShowKept() {
    std::vector<Kept> kept = std::move(m_kept);
    m_kept.clear();
    for (const auto& k : kept) {
        ShowLineEvent(k);
    }
}

void frmMain::ShowLineEvent(const Kept& kept) {
    const LineEvent& event = kept.event;
    const int kind = kept.kind;
    switch (event.kind) {
    case LineEvent::Kind::WrongValue:
    case LineEvent::Kind::Answer:
    case LineEvent::Kind::Exception:
        m_RecvBytes = event.bytes;
        if (const regs::RegisterRow* row = regs::FindByReplyKind(kind)) {
            HandleReply(*row, kept.at);
        }
        break;
    case LineEvent::Kind::Outside:
        m_RecvBytes = event.bytes;
        ShowAutoFrame(event.bytes, kept.at);
        break;
    case LineEvent::Kind::Echo:
        if (m_AllowMonitor) {
            ShowMonitor(tr("适配器回波, 已滤除: %1").arg(hexText(event.bytes)));
        }
        return;
    case LineEvent::Kind::Late:
        if (m_AllowMonitor) {
            ShowMonitor(tr("超时后收到的迟到数据, 已丢弃: %1").arg(hexText(event.bytes)));
        }
        return;
    case LineEvent::Kind::TimedOut:
        if (m_AllowMonitor) {
            ShowMonitor(SilenceLine(event.brought));
            if (kept.hint && !event.bytes.empty()) {
                ShowMonitor(HintLine(event.bytes[0]));
            }
        }
        return;
    case LineEvent::Kind::Junk:
        return; // bytes that make no frame are not shown, as ever; a time-out line counts them
    }
    if (m_AllowMonitor) {
        ShowMonitor(FrameHeader(tr("接收: "), kept.at) + "\r\n" + hexText(event.bytes));
        // An exception reply carries no value; the line under it says what the module refused.
        if (const auto exception = ExceptionOf(event.bytes)) {
            ShowMonitor(Translated(ExceptionText(*exception)));
        }
    }
}

void frmMain::ShowAutoFrame(const Bytes& frame, std::uint32_t at) {
    // Only the module this window talks to: another one on the bus sends its own.
    const auto station = StationByte(m_Slaveaddr->text().toStdString());
    if (!station || (*station.value != module::kBroadcastStation && frame[0] != *station.value)) {
        return;
    }
    const AutoLayout layout = AutoSendLayout(frame);
    if (layout == AutoLayout::None) {
        return;
    }
    const std::size_t count = layout == AutoLayout::OneRegister ? 1 : module::kMeasurements.size();
    for (std::size_t i = 0; i < count; ++i) {
        m_RecvBytes = RegisterOfAnswer(frame, i);
        HandleReply(*regs::FindRegister(module::kMeasurements[i]), at);
    }
    m_RecvBytes = frame;
}

QString frmMain::SilenceLine(const Brought& brought) const {
    const QString head = tr("应答超时(%1 ms): ").arg(m_replyWindowMs);
    switch (brought.what) {
    case Brought::What::Nothing:
        return head + tr("未收到任何数据");
    case Brought::What::OnlyEcho:
        return head + tr("只收到适配器回波");
    case Brought::What::BadCrc:
        return head + tr("收到 %1 字节, 校验错误").arg(brought.badBytes);
    case Brought::What::OtherStation:
        return head + tr("收到站地址 %1 的帧").arg(brought.station);
    case Brought::What::WrongLength:
        return head + tr("收到长度不符的帧");
    case Brought::What::OtherFrame:
        return head + tr("收到其他功能码的帧");
    }
    return head;
}

QString frmMain::HintLine(std::uint8_t station) const {
    return tr("提示: 站地址 %1 连续 %2 次应答超时, 请检查: 波特率和校验位是否与模块一致; 站地址是否正确"
              "(地址 0 仅在总线上只接一个模块时可用); RS-485 的 A/B 线是否接反; 终端电阻; "
              "适配器的回波设置(监视框右键菜单 \"适配器回波\")")
        .arg(station)
        .arg(Diagnostics::kTimeOutsBeforeHint);
}

QString frmMain::FrameHeader(const QString& head, std::uint32_t at) const {
    return m_monitorTimestamps ? m_diagnostics.Clock().Text(at) + " " + head : head;
}

void frmMain::DiagnosticsChanged() {
    if (m_frmDiagnostics) {
        m_frmDiagnostics->Refresh();
    }
}

} // namespace tvk58
