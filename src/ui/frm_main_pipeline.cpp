// The window's command pipeline: a request (a button's, 读取全部's, a poller's) waits in the
// request queue until the line is free, goes out, and the bytes that come back go to the exchange
// the moment they arrive. The next request goes as soon as the answer is complete and the line is
// quiet; what the line brought is shown in the monitor at Timer1's tick, in order after the frame
// that asked: the answer decoded for the request that asked, the adapter's echo and late answers
// said and dropped, the module's automatic frames shown for what they are, and a reply window
// that ends without an answer said too. Every request sent and every event also goes to the
// diagnostics model.
#include "frm_main.h"

#include "frm_diagnostics.h"
#include "frm_options.h"
#include "message_box.h"
#include "modbus_master.h"
#include "monitor.h"
#include "settings.h"
#include "user_text.h"
#include "values.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

namespace tvk58 {

namespace {

constexpr int kDefaultReplyWindowMs = 1000;
// Bytes that keep coming without the silence that ends a frame (automatic sending every 0.1 s)
// are shown after this long all the same.
constexpr int kShowAtLatestMs = 300;

QString hexText(const Bytes& bytes) { return QString::fromStdString(GetHEXString(bytes)); }

// A stored setting the window cannot use is said on standard error, once a run however many
// windows read it, so that a mistyped settings file does not go unnoticed.
void warnSetting(const char* key, const QString& bad, const QString& used) {
    static std::set<std::string> warned;
    if (!warned.insert(key).second) {
        return;
    }
    const QString text = QCoreApplication::translate("tvk58::frmMain", "设置 %1=%2 无效, 改用 %3")
                             .arg(QString::fromLatin1(key), bad, used);
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(text));
    std::fflush(stderr);
}

} // namespace

void frmMain::LoadExchangeSettings() {
    const QString windowText =
        GetSetting("Config", "ReplyTimeout", QString::number(kDefaultReplyWindowMs)).trimmed();
    bool number = false;
    const int window = windowText.toInt(&number);
    if (number && window >= frmOptions::kReplyTimeoutMin && window <= frmOptions::kReplyTimeoutMax) {
        m_replyWindowMs = window;
    } else {
        m_replyWindowMs = kDefaultReplyWindowMs;
        warnSetting("ReplyTimeout", windowText, QString::number(kDefaultReplyWindowMs));
    }
    const QString echoText = GetSetting("Config", "EchoMode", "auto").trimmed();
    const auto mode = EchoModeOf(echoText.toLower().toStdString());
    if (!mode) {
        warnSetting("EchoMode", echoText, "auto");
    }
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
    m_autoSeen = false;
    m_burst.clear();
    m_moduleText.clear();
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
    Request request;
    request.frame = *frame;
    request.kind = m_ReplyKind;
    request.source = source;
    SendRequest(std::move(request));
}

void frmMain::SendRequest(Request request) {
    if (!PortOpenOrSay()) {
        return;
    }
    m_requests.Push(std::move(request));
    TrySendNext();
}

bool frmMain::PortOpenOrSay() {
    if (m_oComm->PortOpen()) {
        return true;
    }
    ShowMessage(this, tr("串口未打开!"), QMessageBox::Information);
    return false;
}

LineTime frmMain::CurrentLineTime() const {
    const int baud = std::max(1, m_layer->sio_getbaud(m_oComm->PortNumber()));
    return LineTime::Of(baud, m_Parity && m_Parity->currentIndex() > 0, m_StopBit && m_StopBit->currentIndex() == 1);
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
            // In order: after what came for the request before it, which may still wait to be
            // shown.
            Kept sent;
            sent.what = Kept::What::Sent;
            sent.request = request;
            sent.at = sentAt;
            KeepLine(std::move(sent));
        }
        m_current = request;
        return true;
    };
    if (m_oComm->PortOpen()) {
        m_exchange.SetLineTime(CurrentLineTime());
    }
    while (m_ReplyKind != -1 && m_oComm->PortOpen() && m_requests.Ready()) {
        // Bytes already waiting came before the request, so they are not its answer.
        TakeBytes(true);
        if (!m_requests.Ready()) {
            break;
        }
        Request* next = m_requests.Next();
        // A read queued before the module's automatic frames were seen goes in a shape they
        // cannot have.
        if (m_autoSeen && next->row && !next->write && !next->block) {
            *next = BlockRead(next->frame[0], *next->row, next->kind, next->source);
        }
        // A write's echo and its answer are the same bytes: while nothing has told whether the
        // adapter echoes, a read of the register goes first to find out, as the command line
        // does. Its answer is only logged.
        if (next->write && m_exchange.Mode() == EchoMode::Auto && !m_exchange.Echoes() && next->row) {
            m_requests.PushFront(BlockRead(next->frame[0], *next->row, 0, next->source));
        }
        if (m_requests.SendNext(write, m_replyWindowMs, m_exchange.Time().GraceMs() + cComm::kPollPeriodMs) !=
            RequestQueue::Sent::NotWritten) {
            break;
        }
    }
    // Woken at the next decision while anything is outstanding: an answer awaited, a quiet wait,
    // or a request waiting for the silence.
    const auto deadline = m_exchange.NextDeadline();
    if (deadline && (m_exchange.Waiting() || m_exchange.InQuietWait() || m_requests.Size() > 0)) {
        ArmLineTimer(*deadline);
    }
}

void frmMain::ArmLineTimer(std::uint32_t due) {
    // One single-shot timer at the next moment the line needs a decision: the reply window's end,
    // the quiet wait's end, the silence before the next request. The 50 ms poll stays as the
    // floor under it.
    const std::int32_t left = std::int32_t(due - m_ticks());
    m_lineTimer->start(std::max(0, left) + 1);
}

void frmMain::LineDue() {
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
    TrySendNext();
}

void frmMain::oComm_OnData() {
    if (m_ReplyKind == -1) {
        return; // a scan owns the port
    }
    const bool waiting = m_exchange.Waiting();
    TakeBytes(false);
    // The answer is in: the next request may go once the line has been quiet for the silence.
    if (waiting && !m_exchange.Waiting()) {
        TrySendNext();
    }
}

void frmMain::KeepLine(Kept line) {
    if (m_kept.empty()) {
        if (line.what == Kept::What::Event) {
            m_keptSince = m_ticks();
        } else {
            // Nothing waits to be shown before it.
            ShowKeptLine(line);
            return;
        }
    }
    m_kept.push_back(std::move(line));
}

void frmMain::Keep(std::vector<LineEvent> events, std::uint32_t at) {
    if (events.empty()) {
        return;
    }
    for (auto& e : events) {
        m_diagnostics.Saw(e, at);
        const bool hint = e.kind == LineEvent::Kind::TimedOut &&
                          m_diagnostics.TimeOutsInARow() == Diagnostics::kTimeOutsBeforeHint;
        ExpireBurst(at);
        const bool ambiguous = e.kind == LineEvent::Kind::Outside && NoteOutsideFrame(e.bytes);
        Kept k;
        k.ambiguous = ambiguous;
        k.event = std::move(e);
        k.request = m_current;
        k.at = at;
        k.hint = hint;
        if (k.event.kind == LineEvent::Kind::Answer && !m_current.write && !m_current.block && m_current.row) {
            m_burst.push_back({m_current, at});
            m_burstLast = at;
        }
        const bool endsRun = hint && k.request.source != RequestSource::Button && k.request.source != RequestSource::Poller;
        m_kept.push_back(std::move(k));
        if (m_kept.size() == 1) {
            m_keptSince = m_ticks();
        }
        if (endsRun) {
            // A run that keeps timing out at one station would only time out again at each of
            // its requests: it ends, under the hint.
            const std::size_t dropped = DropRuns();
            Kept note;
            note.what = Kept::What::Note;
            note.problem = true;
            note.note = tr("连续 %1 次应答超时, 已停止, 未发送的 %2 个请求已取消")
                            .arg(Diagnostics::kTimeOutsBeforeHint)
                            .arg(dropped);
            m_kept.push_back(std::move(note));
            emit RunsStopped();
        }
        if (m_sayAutoSeen) {
            m_sayAutoSeen = false;
            Kept note;
            note.what = Kept::What::Note;
            note.note = tr("检测到模块的自动发送帧: 此后读取改用自动帧没有的寄存器数, 以免把自动帧当作应答");
            m_kept.push_back(std::move(note));
        }
    }
    DiagnosticsChanged();
}

void frmMain::ExpireBurst(std::uint32_t now) {
    // A reply window after the last answer with nothing outstanding, and no frame of their shape
    // came: the answers of the run were the module's.
    if (!m_burst.empty() && !m_exchange.Waiting() && std::int32_t(now - m_burstLast) > m_replyWindowMs) {
        m_burst.clear();
    }
}

bool frmMain::NoteOutsideFrame(const Bytes& frame) {
    const auto station = StationByte(m_Slaveaddr->text().toStdString());
    const bool ours = station && (*station.value == module::kBroadcastStation || frame[0] == *station.value);
    if (!ours) {
        return false;
    }
    // A frame of the shape of one-register (or three-register) reads answered in this run: the
    // module sends such frames on its own, and one that came between a request and its answer
    // shifts every answer after it by one, each taken for the next request's. Which frame
    // answered which read cannot be told, so none of them is shown: they are asked again in a
    // shape no automatic frame has, and this frame is not shown as an automatic one either.
    const bool ambiguous = std::any_of(m_burst.begin(), m_burst.end(), [&](const Answered& a) {
        return MatchReply(a.request.frame, frame) == ReplyVerdict::Answer;
    });
    if (AutoSendLayout(frame) == AutoLayout::None && !ambiguous) {
        return false;
    }
    if (!m_autoSeen) {
        // Said once, under the frame that showed it.
        m_autoSeen = true;
        m_sayAutoSeen = m_AllowMonitor;
    }
    if (!ambiguous) {
        return false;
    }
    std::vector<Answered> burst = std::move(m_burst);
    m_burst.clear();
    for (auto it = burst.rbegin(); it != burst.rend(); ++it) {
        bool shown = true;
        for (auto& k : m_kept) {
            if (k.what == Kept::What::Event && k.event.kind == LineEvent::Kind::Answer && k.at == it->at &&
                k.request.frame == it->request.frame) {
                k.ambiguous = true;
                shown = false;
            }
        }
        if (shown) {
            // Already shown: the field loses a value that may not be the module's.
            EmptyControl(*it->request.row);
        }
        m_requests.PushFront(BlockRead(it->request.frame[0], *it->request.row, it->request.kind, it->request.source));
    }
    return true;
}

Request frmMain::BlockRead(std::uint8_t station, const regs::RegisterRow& row, std::int32_t kind,
                           RequestSource source) const {
    const rtu::ReadBlock block = rtu::UnambiguousRead(row.reg);
    Request request;
    request.frame = rtu::ReadFrame(station, block);
    request.kind = kind;
    request.source = source;
    request.row = &row;
    request.index = std::size_t(row.reg - block.first);
    request.block = true;
    return request;
}

Request frmMain::ReadRequest(std::uint8_t station, const regs::RegisterRow& row, RequestSource source) const {
    if (m_autoSeen) {
        return BlockRead(station, row, ui::ControlsOf(row).readKind, source);
    }
    Request request;
    request.frame = BuildRequestFrame(ReadText(station, row)).value_or(Bytes{});
    request.kind = ui::ControlsOf(row).readKind;
    request.source = source;
    request.row = &row;
    return request;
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
    LineDue();
    if (!m_kept.empty() && !m_Timer1->isActive() &&
        std::uint32_t(m_ticks() - m_keptSince) >= std::uint32_t(kShowAtLatestMs)) {
        m_Timer1->start();
    }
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
            ShowMonitor(tr("接收缓冲区溢出, 丢弃 %1 字节").arg(m_oComm->DroppedBytes() - m_droppedReported),
                        Monitor::Kind::Problem);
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
        ShowKeptLine(k);
    }
}

void frmMain::ShowKeptLine(const Kept& kept) {
    switch (kept.what) {
    case Kept::What::Sent:
        ShowMonitor(FrameHeader(tr("发送: "), kept.at) + "\r\n" + hexText(kept.request.frame), Monitor::Kind::Request);
        return;
    case Kept::What::Note:
        ShowMonitor(kept.note, kept.problem ? Monitor::Kind::Problem : Monitor::Kind::Note);
        return;
    case Kept::What::Event:
        ShowLineEvent(kept);
        return;
    }
}

void frmMain::ShowLineEvent(const Kept& kept) {
    const LineEvent& event = kept.event;
    const Request& request = kept.request;
    if (event.kind != LineEvent::Kind::Outside && event.kind != LineEvent::Kind::Junk) {
        emit LineShown(request, event);
    } else {
        emit LineStray(request, event);
    }
    switch (event.kind) {
    case LineEvent::Kind::Answer:
    case LineEvent::Kind::Exception:
    case LineEvent::Kind::WrongValue:
        TakeAnswer(kept);
        break;
    case LineEvent::Kind::Outside:
        m_RecvBytes = event.bytes;
        if (!kept.ambiguous) {
            ShowAutoFrame(event.bytes, kept.at);
        }
        break;
    case LineEvent::Kind::Echo:
        if (m_AllowMonitor) {
            ShowMonitor(tr("适配器回波, 已滤除: %1").arg(hexText(event.bytes)), Monitor::Kind::Problem);
        }
        return;
    case LineEvent::Kind::Late:
        if (m_AllowMonitor) {
            ShowMonitor(tr("超时后收到的迟到数据, 已丢弃: %1").arg(hexText(event.bytes)), Monitor::Kind::Problem);
        }
        return;
    case LineEvent::Kind::TimedOut:
        if (m_AllowMonitor) {
            ShowMonitor(SilenceLine(event.brought), Monitor::Kind::Problem);
            if (kept.hint && !event.bytes.empty()) {
                ShowMonitor(HintLine(event.bytes[0]), Monitor::Kind::Problem);
            }
        }
        return;
    case LineEvent::Kind::Junk:
        return; // bytes that make no frame are not shown, as ever; a time-out line counts them
    }
    if (m_AllowMonitor) {
        ShowReceived(kept);
    }
}

void frmMain::TakeAnswer(const Kept& kept) {
    const LineEvent& event = kept.event;
    const Request& request = kept.request;
    m_RecvBytes = event.bytes;
    if (kept.ambiguous) {
        return; // one of two frames of its shape: which was the answer cannot be told
    }
    if (request.write) {
        ShowWriteAnswer(kept);
    } else if (const regs::RegisterRow* row = ui::FindByReplyKind(request.kind)) {
        if (request.block && event.kind == LineEvent::Kind::Answer) {
            m_RecvBytes = RegisterOfAnswer(event.bytes, request.index);
        }
        HandleReply(*row, kept.at);
        m_RecvBytes = event.bytes;
    }
}

void frmMain::ShowReceived(const Kept& kept) {
    const LineEvent& event = kept.event;
    const Request& request = kept.request;
    const auto exception = ExceptionOf(event.bytes);
    const bool problem = exception || event.kind == LineEvent::Kind::WrongValue;
    ShowMonitor(FrameHeader(tr("接收: "), kept.at) + "\r\n" + hexText(event.bytes),
                problem ? Monitor::Kind::Problem : Monitor::Kind::Answer);
    // An exception reply carries no value; the line under it says what the module refused.
    if (exception) {
        ShowMonitor(Translated(ExceptionText(*exception)), Monitor::Kind::Problem);
    }
    if (event.kind == LineEvent::Kind::WrongValue && request.frame.size() >= 6 && event.bytes.size() >= 6) {
        const auto word = [](const Bytes& f) { return hexText(Bytes(f.begin() + 4, f.begin() + 6)); };
        ShowMonitor(tr("写入值不符: 写入 %1, 模块应答 %2").arg(word(request.frame), word(event.bytes)),
                    Monitor::Kind::Problem);
    }
}

void frmMain::ShowWriteAnswer(const Kept& kept) {
    const Request& request = kept.request;
    const regs::RegisterRow* row = request.row;
    if (!row) {
        return;
    }
    const bool holdsValue = regs::Readable(*row);
    if (kept.event.kind == LineEvent::Kind::Answer) {
        if (holdsValue) {
            // The box shows the value the module took, as its read would show it: a typed 0.35
            // that the module stores as 0.4 shows 0.4.
            const Bytes& echo = kept.event.bytes;
            m_RecvBytes = AppendCRC(Bytes{echo[0], module::kFnReadHolding, 2, echo[4], echo[5]});
            HandleReply(*row, kept.at);
            m_RecvBytes = echo;
        } else if (const regs::RegisterRow* confirms = ui::FindByReplyKind(request.kind)) {
            HandleReply(*confirms, kept.at);
        }
        return;
    }
    // Refused, or taken with another value: a value the module does not hold is not left
    // standing in its box; a read shows what it holds.
    if (holdsValue && m_oComm->PortOpen()) {
        m_requests.Push(ReadRequest(request.frame[0], *row, request.source));
        TrySendNext();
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
    // The likeliest cause first; the advanced view has the button that finds the speed, so it is
    // named with it.
    if (m_advanced) {
        return tr("提示: 站地址 %1 连续 %2 次应答超时, 请检查: 波特率和校验位是否与模块一致"
                  "(可先关闭串口, 用 \"自动查找\" 找出模块的串口和波特率); 站地址是否正确"
                  "(地址 0 仅在总线上只接一个模块时可用); RS-485 的 A/B 线是否接反; 终端电阻; "
                  "适配器的回波设置(监视框右键菜单 \"适配器回波\")")
            .arg(station)
            .arg(Diagnostics::kTimeOutsBeforeHint);
    }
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
