#include "cautocomm.h"

#include "module.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tvk58 {

namespace {

// The speeds in the order they are tried. 56000 is not in the port object's speed table: the
// port object refuses it, and only that try ends.
constexpr auto& kTriedSpeeds = module::kScannedBauds;

} // namespace

cAutoComm::cAutoComm(QObject* parent)
    : QObject(parent), m_BaudList(kTriedSpeeds.begin(), kTriedSpeeds.end()),
      m_pump([] { QCoreApplication::processEvents(); }) {}

cAutoComm::~cAutoComm() {
    // Released in the middle of a search (the window closing): the borrowed timer was armed for
    // this scanner's next step, which will not come.
    if (m_DetectState != kIdle && m_oTimer) {
        m_oTimer->stop();
    }
}

int cAutoComm::BaseTimeoutMs(int probeBytes, std::int32_t baud) {
    if (baud <= 0) {
        return 100;
    }
    // Ten bit times a byte: a start bit, eight data bits, one stop bit, as every try is opened.
    const long t = std::lround(10.0 * probeBytes * 1000.0 / baud * 4.5);
    return t < 100 ? 100 : int(t);
}

int cAutoComm::EarlyEndMs(int probeBytes, std::int32_t baud) {
    const LineTime line = LineTime::Of(baud > 0 ? baud : 1);
    return line.Ms(std::size_t(probeBytes) + 1) + line.SilenceMs() + kLatencyAllowanceMs;
}

int cAutoComm::TryWindowMs(int probeBytes, std::int32_t baud) {
    return std::min(BaseTimeoutMs(probeBytes, baud), EarlyEndMs(probeBytes, baud));
}

void cAutoComm::SetEventPump(EventPump pump) { m_pump = std::move(pump); }

std::int32_t cAutoComm::Baudrate() const {
    if (m_BaudIndex < 0 || m_BaudIndex > LastBaudIndex()) {
        return 0;
    }
    return m_BaudList[std::size_t(m_BaudIndex)];
}

std::uint32_t cAutoComm::Now() const { return m_oComm ? m_oComm->Now() : 0; }

void cAutoComm::Detach() {
    if (m_oComm) {
        disconnect(m_oComm, nullptr, this, nullptr);
    }
    if (m_oTimer) {
        disconnect(m_oTimer, nullptr, this, nullptr);
    }
}

void cAutoComm::InitComm(cComm* oFrmComm, QTimer* oFrmTimer, const Bytes& arrSendBuff) {
    Detach();
    if (oFrmComm) {
        oFrmComm->CloseComm();
    }
    if (oFrmTimer) {
        oFrmTimer->stop();
        oFrmTimer->setInterval(kFirstTickMs);
    }
    m_oComm = oFrmComm;
    m_oTimer = oFrmTimer;
    // Direct connections: the events are raised synchronously, and the timer's owner has
    // connected its own tick handler before, so it runs first on every tick.
    if (m_oComm) {
        connect(m_oComm, &cComm::OnData, this, &cAutoComm::oComm_OnData, Qt::DirectConnection);
    }
    if (m_oTimer) {
        connect(m_oTimer, &QTimer::timeout, this, &cAutoComm::oTimer_Timer, Qt::DirectConnection);
    }
    m_ProbeFrame = arrSendBuff;
    m_DetectState = kIdle;
    m_ComPort = 0;
    m_BaudIndex = -1;
}

void cAutoComm::StartAutoDetect() {
    m_DetectState = kTryDue;
    m_ComPort = 0;
    m_BaudIndex = -1;
    if (m_oTimer) {
        m_oTimer->start();
    }
}

void cAutoComm::Arm(int intervalMs) {
    if (!m_oTimer) {
        return;
    }
    m_oTimer->stop();
    m_oTimer->setInterval(std::max(intervalMs, 0));
    m_oTimer->start();
}

void cAutoComm::ArmForExchange() {
    const std::optional<std::uint32_t> due = m_exchange.NextDeadline();
    // Differences, not values: the wrap of the tick counter does no harm. A tick that comes early
    // finds the deadline not yet reached and arms again for the rest.
    Arm(due ? std::max(0, std::int32_t(*due - Now())) : 0);
}

void cAutoComm::Rearm() {
    Arm(kRearmMs);
    m_DetectState = kTryDue;
}

void cAutoComm::Finish() {
    // The search is over: stop listening before telling anyone, so that a listener may release
    // this object at once and a late frame cannot start the timer again.
    Detach();
    m_DetectState = kIdle;
    emit AllOK();
}

bool cAutoComm::PumpEvents() {
    const QPointer<cAutoComm> self(this);
    // A copy runs: a listener that releases this object inside the pump destroys m_pump with it.
    if (const EventPump pump = m_pump) {
        pump();
    }
    return !self.isNull();
}

void cAutoComm::oTimer_Timer() {
    if (m_oTimer) {
        m_oTimer->stop();
    }
    switch (m_DetectState) {
    case kTryDue:
        NextTry();
        break;
    case kWaiting:
        Waiting();
        break;
    case kQuiet:
        Quiet();
        break;
    case kCollecting:
        ReplyArrived();
        break;
    default:
        break;
    }
}

void cAutoComm::NextTry() {
    if (m_BaudIndex == LastBaudIndex() || m_ComPort == 0) {
        m_BaudIndex = -1;
        ++m_ComPort;
        if (m_ComPort > kLastPort) {
            Finish();
            return;
        }
    }
    ++m_BaudIndex;
    const std::int32_t port = m_ComPort;
    const std::int32_t speed = Baudrate();
    emit StartDetect(port, speed);
    if (!m_oComm) {
        emit EndDetect(port, speed, false);
        Rearm();
        return;
    }
    m_oComm->CloseComm();
    if (!PumpEvents() || !m_oComm) {
        return;
    }
    // Each port and speed is a fresh line: nothing outstanding, the echo not known, its own
    // character time.
    m_exchange.Reset();
    m_exchange.SetLineTime(LineTime::Of(speed));
    const std::int32_t opened = m_oComm->OpenComm(port, speed, 0, 0);
    if (m_oComm->PortOpen()) {
        if (!DiscardWaiting() || !m_oComm) {
            return;
        }
        const QPointer<cAutoComm> self(this);
        const bool sent = m_oComm->SendData(m_ProbeFrame) == int(m_ProbeFrame.size());
        if (self.isNull() || !m_oComm) {
            return;
        }
        if (!sent) {
            // A probe that did not go out whole can have no reply: the try ends now, not found.
            m_oComm->CloseComm();
            emit EndDetect(port, speed, false);
            Rearm();
            return;
        }
        // Awaited from the end of the write, before any event runs: the answer may come at once.
        const int window = TryWindowMs(int(m_ProbeFrame.size()), speed);
        m_exchange.Begin(m_ProbeFrame, Now(), window, LineTime::Of(speed).GraceMs());
        m_DetectState = kWaiting;
        ArmForExchange();
        PumpEvents();
        return;
    }
    emit EndDetect(port, speed, false);
    // A port that will not open ends its run; a speed the port object refuses ends only this
    // try, so the faster speeds after it are still tried on the same port.
    if (opened != cComm::kBadSpeed) {
        m_BaudIndex = LastBaudIndex();
    }
    Rearm();
}

bool cAutoComm::DiscardWaiting() {
    // What arrived before the probe cannot be its reply: a late answer to an earlier try, or
    // noise. One poll moves what the line already holds into the receive buffer, then it goes.
    // The poll raises the port object's events, whose listeners may do anything.
    const QPointer<cAutoComm> self(this);
    m_discarding = true;
    m_oComm->Poll();
    if (self.isNull()) {
        return false;
    }
    m_discarding = false;
    if (m_oComm && m_oComm->DataLen() > 0) {
        m_oComm->GetData();
    }
    return true;
}

bool cAutoComm::PollLine() {
    // Bytes that reached the line just before a deadline are judged before it, even when the
    // notice of their arrival has not run yet.
    const QPointer<cAutoComm> self(this);
    if (m_oComm && m_oComm->PortOpen()) {
        m_oComm->Poll();
    }
    return !self.isNull();
}

void cAutoComm::oComm_OnData() {
    // Only a try that has written its probe hears the line: while it awaits the answer, and in
    // the quiet wait after a time-out, where what comes is a late answer and is dropped.
    if (m_discarding || !m_oComm || (m_DetectState != kWaiting && m_DetectState != kQuiet)) {
        return;
    }
    if (m_oComm->DataLen() == 0) {
        return;
    }
    Take(m_exchange.Feed(m_oComm->GetData(), Now()));
}

void cAutoComm::Take(const std::vector<LineEvent>& events) {
    for (const LineEvent& e : events) {
        switch (e.kind) {
        case LineEvent::Kind::Answer:
        case LineEvent::Kind::Exception:
            // A module answered the probe: the frame alone is the find, told at the next tick,
            // outside the port object's poll.
            if (m_DetectState == kWaiting) {
                m_ReplyBytes = e.bytes;
                m_DetectState = kCollecting;
                Arm(kCollectMs);
            }
            break;
        case LineEvent::Kind::TimedOut:
            if (m_DetectState == kWaiting) {
                // The port stays open for the quiet wait, so that a late answer is heard there.
                m_DetectState = kQuiet;
                ArmForExchange();
                emit EndDetect(m_ComPort, Baudrate(), false);
                return;
            }
            break;
        default:
            // The adapter's echo, noise, a late answer, another station's or an automatic frame:
            // no module answered the probe.
            break;
        }
    }
}

void cAutoComm::Waiting() {
    if (!PollLine() || m_DetectState != kWaiting) {
        return;
    }
    const QPointer<cAutoComm> self(this);
    Take(m_exchange.Tick(Now()));
    // A listener of EndDetect may have released this object.
    if (!self.isNull() && m_DetectState == kWaiting) {
        ArmForExchange();
    }
}

void cAutoComm::Quiet() {
    if (!PollLine() || m_DetectState != kQuiet) {
        return;
    }
    if (!m_exchange.MaySend(Now())) {
        ArmForExchange();
        return;
    }
    if (m_oComm) {
        m_oComm->CloseComm();
    }
    Rearm();
}

void cAutoComm::ReplyArrived() {
    m_continue = false;
    if (m_oComm) {
        m_oComm->CloseComm();
    }
    const std::int32_t port = m_ComPort;
    const std::int32_t speed = Baudrate();
    emit RecvData(m_ReplyBytes, m_continue);
    emit EndDetect(port, speed, true);
    if (!m_continue) {
        Finish();
    } else {
        Rearm();
    }
}

} // namespace tvk58
