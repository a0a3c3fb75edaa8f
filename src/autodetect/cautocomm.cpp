#include "cautocomm.h"

#include "module.h"
#include "reply_rule.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <string_view>

namespace tvk58 {

namespace {

// The speeds in the order they are tried. 56000 is not in the port object's speed table: the
// port object refuses it, and only that try ends.
constexpr auto& kTriedSpeeds = module::kScannedBauds;

// Ten bit times a byte: a start bit, eight data bits, one stop bit, as every try is opened.
double lineMs(int bytes, std::int32_t baud) { return 10.0 * bytes * 1000.0 / baud; }

} // namespace

cAutoComm::cAutoComm(QObject* parent)
    : QObject(parent), m_BaudList(kTriedSpeeds.begin(), kTriedSpeeds.end()),
      m_pump([] { QCoreApplication::processEvents(); }) {}

cAutoComm::~cAutoComm() = default;

int cAutoComm::BaseTimeoutMs(int probeBytes, std::int32_t baud) {
    if (baud <= 0) {
        return 100;
    }
    const long t = std::lround(lineMs(probeBytes, baud) * 4.5);
    return t < 100 ? 100 : int(t);
}

int cAutoComm::TryTimeoutMs(int probeBytes, std::int32_t baud, int frameGapMs, int pollPeriodMs) {
    if (baud <= 0) {
        return BaseTimeoutMs(probeBytes, baud);
    }
    // The reply's last byte may land just after a poll: it is read one poll period later, and the
    // frame ends at the first poll strictly more than the gap after that read.
    const int poll = pollPeriodMs > 0 ? pollPeriodMs : 1;
    const int endOfFrameMs = poll + (frameGapMs / poll + 1) * poll;
    const double needed = lineMs(probeBytes, baud) + kModuleLatencyMs + lineMs(kReplyBytes, baud) + endOfFrameMs;
    const int widened = int(std::ceil(needed));
    return std::max(widened, BaseTimeoutMs(probeBytes, baud));
}

void cAutoComm::SetEventPump(EventPump pump) { m_pump = std::move(pump); }

std::int32_t cAutoComm::Baudrate() const {
    if (m_BaudIndex < 0 || m_BaudIndex > LastBaudIndex()) {
        return 0;
    }
    return m_BaudList[std::size_t(m_BaudIndex)];
}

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
        connect(m_oComm, &cComm::OnComm, this, &cAutoComm::oComm_OnComm, Qt::DirectConnection);
        connect(m_oComm, &cComm::OnSend, this, &cAutoComm::oComm_OnSend, Qt::DirectConnection);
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
    m_oTimer->setInterval(intervalMs);
    m_oTimer->start();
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
        TryTimedOut();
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
        if (!PumpEvents() || !m_oComm) {
            return;
        }
        m_DetectState = kWaiting;
        Arm(TryTimeoutMs(int(m_ProbeFrame.size()), speed, m_oComm->FrameGapMs(), cComm::kPollPeriodMs));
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

void cAutoComm::TryTimedOut() {
    if (m_oComm) {
        m_oComm->CloseComm();
    }
    Arm(kRearmMs);
    m_DetectState = kTryDue;
    emit EndDetect(m_ComPort, Baudrate(), false);
}

void cAutoComm::ReplyArrived() {
    // Bytes the port object no longer holds were taken by someone else: this try has no reply.
    if (!m_oComm || m_oComm->DataLen() == 0) {
        TryTimedOut();
        return;
    }
    const Bytes received = m_oComm->GetData();
    // Only a frame that answers the probe is a find: noise, the adapter's echo or another
    // module's frame is no answer, and the try ends like one that heard nothing.
    const auto at = FindAnswer(m_ProbeFrame, received);
    if (!at) {
        TryTimedOut();
        return;
    }
    const std::size_t length = ClaimedFrameLength(received.data() + *at, received.size() - *at);
    m_ReplyBytes.assign(received.begin() + std::ptrdiff_t(*at), received.begin() + std::ptrdiff_t(*at + length));
    m_continue = false;
    m_oComm->CloseComm();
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

void cAutoComm::oComm_OnComm() {
    // Only a try that has written its probe takes a reply. A frame that ends while the discard
    // runs, or with nothing left in the buffer (the end of bytes already dropped), is no reply.
    if (m_discarding || (m_DetectState != kWaiting && m_DetectState != kCollecting)) {
        return;
    }
    if (!m_oComm || m_oComm->DataLen() == 0) {
        return;
    }
    Arm(kCollectMs);
    m_DetectState = kCollecting;
}

void cAutoComm::oComm_OnSend(const tvk58::Bytes& SendBytes) { (void)SendBytes; }

} // namespace tvk58
