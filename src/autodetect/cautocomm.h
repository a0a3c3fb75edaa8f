// The port and speed scanner: tries COM1 to COM16 at each speed of its list, writes a probe and
// waits for any reply. It owns no port and no timer: it borrows the window's port object and
// timer, and reports every try and the find through its events.
#pragma once

#include "ccomm.h"
#include "codec.h"
#include "module.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QTimer;

namespace tvk58 {

class cAutoComm : public QObject {
    Q_OBJECT
public:
    // DetectState: 0 attached but not started (or the search is over), 1 a try is due at the next
    // tick, 2 probe written and waiting, 3 a reply has arrived and is being collected.
    enum State : std::int32_t { kIdle = 0, kTryDue = 1, kWaiting = 2, kCollecting = 3 };

    static constexpr std::int32_t kFirstPort = 1;
    static constexpr std::int32_t kLastPort = 16;
    static constexpr int kFirstTickMs = 300;   // from StartAutoDetect to the first try
    static constexpr int kRearmMs = 10;        // between tries
    static constexpr int kCollectMs = 300;     // after the last frame-complete event of a reply
    // What a try waits for beyond the line times: the module's own latency before it answers.
    static constexpr int kModuleLatencyMs = 250;
    // The length of the probe's reply.
    static constexpr int kReplyBytes = module::kProbeReplyBytes;

    explicit cAutoComm(QObject* parent = nullptr);
    ~cAutoComm() override;

    // Attaches the borrowed port object and timer and keeps a copy of the probe. Closes the port
    // and stops the timer first; a step whose object is missing is skipped.
    void InitComm(cComm* oFrmComm, QTimer* oFrmTimer, const Bytes& arrSendBuff);
    // The first try runs at the timer's tick 300 ms later.
    void StartAutoDetect();

    std::int32_t ComPort() const { return m_ComPort; }
    // The speed of the current try; 0 before the first speed of a port.
    std::int32_t Baudrate() const;
    std::int32_t DetectState() const { return m_DetectState; }
    const std::vector<std::int32_t>& BaudList() const { return m_BaudList; }
    const Bytes& ProbeFrame() const { return m_ProbeFrame; }
    std::string GetHEXString(const Bytes& bData) const { return tvk58::GetHEXString(bData); }

    // A try's base wait: ten bit times a byte of the probe, times 4.5, at least
    // 100 ms.
    static int BaseTimeoutMs(int probeBytes, std::int32_t baud);
    // The wait a try actually gets: long enough for the probe and the reply to cross the line,
    // for the module's latency and for the port object to see the end of the reply, so that a
    // reply is credited to the try that provoked it; never shorter than the base wait.
    static int TryTimeoutMs(int probeBytes, std::int32_t baud, int frameGapMs, int pollPeriodMs);

    // How the scanner lets pending events run inside a try (after closing the port, after writing
    // the probe). QCoreApplication::processEvents unless a test puts in its own.
    using EventPump = std::function<void()>;
    void SetEventPump(EventPump pump);

signals:
    // A reply has been collected; a listener sets isContinue to have the search go on.
    void RecvData(tvk58::Bytes& outData, bool& isContinue);
    void StartDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate);
    void EndDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate, bool isOK);
    void AllOK();

private slots:
    void oTimer_Timer();
    void oComm_OnComm();
    void oComm_OnSend(const tvk58::Bytes& SendBytes);

private:
    void NextTry();
    void TryTimedOut();
    void ReplyArrived();
    void Arm(int intervalMs);
    void Rearm();
    void Finish();
    void Detach();
    // Takes and drops what the line holds before the probe goes out; false when this object was
    // destroyed meanwhile.
    bool DiscardWaiting();
    // Runs the pump; false when this object was destroyed meanwhile (the window closed).
    bool PumpEvents();
    std::int32_t LastBaudIndex() const { return std::int32_t(m_BaudList.size()) - 1; }

    QPointer<cComm> m_oComm;
    QPointer<QTimer> m_oTimer;
    std::vector<std::int32_t> m_BaudList;
    Bytes m_ProbeFrame;
    std::int32_t m_DetectState = kIdle;
    std::int32_t m_ComPort = 0;
    std::int32_t m_BaudIndex = -1;
    Bytes m_ReplyBytes;
    bool m_continue = false;
    bool m_discarding = false;
    EventPump m_pump;
};

} // namespace tvk58
