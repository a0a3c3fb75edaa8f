// The port object: one serial port at a time, opened at a speed of the speed table, written frame
// by frame and polled on a timer that its owner lends it. A frame counts as complete once the line
// has been silent for more than FrameGapMs; OnComm then tells the owner to take the bytes.
#pragma once

#include "clock.h"
#include "codec.h"
#include "sio.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace tvk58 {

class cComm : public QObject {
    Q_OBJECT
public:
    static constexpr int kReadChunkSize = 1024;
    static constexpr int kRecvBufferSize = 20480;
    static constexpr int kPollPeriodMs = 50;

    // Results of OpenComm.
    enum OpenResult : std::int32_t { kOpened = 0, kOpenFailed = 1, kAlreadyOpen = 2, kBadSpeed = 3 };

    explicit cComm(std::shared_ptr<ISerialLayer> layer, TickSource ticks = GetTickCount,
                   QObject* parent = nullptr);
    ~cComm() override;

    void InitObject(QTimer* oFrmTimer);
    std::int32_t GetComPortList(std::vector<std::int32_t>& outComPortList);
    // Whether a port opens now; it is closed again at once. Not while this object has a port open.
    bool PortOpens(std::int32_t port);
    std::int32_t OpenComm(std::int32_t ComPort, std::int32_t Baudrate, std::int32_t StopBit,
                          std::int32_t Parity);
    void CloseComm();
    // Writes every byte; the layer's count written or its failure. A device found gone closes the
    // port and raises OnLost.
    int SendData(const Bytes& arrData);
    // Every byte received since the last take, and the buffer emptied; with nothing received,
    // no bytes: a take shorter than a frame is no reply.
    Bytes GetData();

    std::int32_t DataLen() const { return m_DataLen; }
    bool PortOpen() const { return m_PortOpen; }
    std::int32_t PortNumber() const { return m_PortNumber; }
    std::int32_t FrameGapMs() const { return m_FrameGapMs; }
    // The tick count now, on the clock that stamps received bytes: a borrower times by it too.
    std::uint32_t Now() const { return m_ticks(); }
    // The line has been silent for more than FrameGapMs since its last byte (or never spoke).
    bool LineSilent() const { return m_RecvIdle; }
    // Bytes that arrived while the receive buffer was full and were dropped; never reset.
    std::uint64_t DroppedBytes() const { return m_droppedBytes; }
    // The device behind a port number, for tool tips.
    std::string DevicePath(std::int32_t port) const;
    // The device and its stable name, as the layer describes them; without the port's note.
    std::string PortDescription(std::int32_t port) const;
    ISerialLayer& Layer() { return *m_layer; }

    // Write time-outs from the port's speed: after configuration, and around each write.
    static int ConfiguredWriteTimeout(int baud);
    static int SendWriteTimeout(int baud);

public slots:
    // One tick of the poll timer: take what has arrived, and end the frame after the silence.
    void Poll();

signals:
    // Bytes came and wait for GetData: raised by the poll that took them, which runs as soon as
    // the layer says they have arrived as well as on each tick of the poll timer.
    void OnData();
    void OnComm();
    void OnSend(const tvk58::Bytes& SendBytes);
    // The device went away while open (an adapter pulled); the port is closed already.
    void OnLost();

private:
    bool Configure();

    std::shared_ptr<ISerialLayer> m_layer;
    TickSource m_ticks;

    std::array<std::uint8_t, kReadChunkSize> m_ReadChunk{};
    std::uint32_t m_LastRecvTick = 0;
    bool m_RecvIdle = true;
    std::int32_t m_FrameGapMs = 100;
    std::vector<std::uint8_t> m_RecvBuffer;
    std::int32_t m_DataLen = 0;
    bool m_PortOpen = false;
    std::int32_t m_PortNumber = 1;
    std::int16_t m_SpeedCode = 12;
    std::int16_t m_ParityCode = 0;
    std::int16_t m_DataBitsCode = 3;
    std::int16_t m_StopBitsCode = 0;
    std::int16_t m_HwFlowCtrl = 0;
    std::int16_t m_SwFlowCtrl = 0;
    std::int16_t m_DtrState = 1;
    std::int16_t m_RtsState = 1;
    QPointer<QTimer> m_oTimer; // lent by the owner, who may destroy it first

    std::uint64_t m_droppedBytes = 0;
    bool m_readsOnArrival = false;
};

} // namespace tvk58

Q_DECLARE_METATYPE(tvk58::Bytes)
