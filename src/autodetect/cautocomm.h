// The port and speed scanner: tries COM1 to COM16 at each speed of its list, writes a probe and
// hands what comes back to the one exchange engine (LineExchange), whose verdict says whether a
// module answered. It owns no port and no timer: it borrows the window's port object and timer,
// and reports every try and the find through its events.
#pragma once

#include "ccomm.h"
#include "codec.h"
#include "line_exchange.h"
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
    // tick, 2 probe written and its answer awaited, 3 an answer has arrived and is told at the next
    // tick, 4 the try timed out and the port stays open until the line has been quiet (the
    // exchange's quiet wait), so that a late answer is heard and dropped, never taken by the next.
    enum State : std::int32_t { kIdle = 0, kTryDue = 1, kWaiting = 2, kCollecting = 3, kQuiet = 4 };

    static constexpr std::int32_t kFirstPort = 1;
    static constexpr std::int32_t kLastPort = 16;
    static constexpr int kFirstTickMs = 300;   // from StartAutoDetect to the first try
    static constexpr int kRearmMs = 10;        // between tries
    static constexpr int kCollectMs = 0;       // from the answer's verdict to RecvData
    // What a try allows the module beyond the line times before its answer's first byte: the
    // simulator's default latency is 20 ms, a USB adapter's latency timer adds up to 16 ms on each
    // side, and the designed waits from 2400 bit/s up allow 73-97 ms for it. A module slower than
    // this is not found at that speed; its late answer falls in the quiet wait and is dropped.
    static constexpr int kLatencyAllowanceMs = 100;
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

    // A try's base wait, the designed waits table: ten bit times a byte of the probe, times 4.5,
    // at least 100 ms.
    static int BaseTimeoutMs(int probeBytes, std::int32_t baud);
    // When a try that has heard no first byte of an answer may end: the probe's own line time,
    // the 3.5-character silence, the latency allowance and the first character (LineTime).
    static int EarlyEndMs(int probeBytes, std::int32_t baud);
    // The reply window a try gives the exchange: the base wait, ended early where EarlyEndMs comes
    // first. An answer that has begun in it gets the exchange's grace to finish.
    static int TryWindowMs(int probeBytes, std::int32_t baud);
    // The exchange of the current try (reset for each port and speed: a fresh line).
    const LineExchange& Exchange() const { return m_exchange; }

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
    void oComm_OnData();

private:
    void NextTry();
    // The verdicts of the exchange: an answer (or exception) is a find, told at the next tick;
    // a time-out ends the try and starts the quiet wait; echo, noise, late and other frames are
    // nothing.
    void Take(const std::vector<LineEvent>& events);
    void Waiting();
    void Quiet();
    void ReplyArrived();
    void Arm(int intervalMs);
    // Arms the borrowed timer for the exchange's next deadline.
    void ArmForExchange();
    void Rearm();
    void Finish();
    void Detach();
    // Takes and drops what the line holds before the probe goes out; false when this object was
    // destroyed meanwhile.
    bool DiscardWaiting();
    // Takes what the line holds now into the exchange; false when this object was destroyed
    // meanwhile.
    bool PollLine();
    // Runs the pump; false when this object was destroyed meanwhile (the window closed).
    bool PumpEvents();
    std::uint32_t Now() const;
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
    LineExchange m_exchange;
    EventPump m_pump;
};

} // namespace tvk58
