#include "ccomm.h"

#include "global.h"
#include "port_map.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tvk58 {

cComm::cComm(std::shared_ptr<ISerialLayer> layer, TickSource ticks, QObject* parent)
    : QObject(parent), m_layer(std::move(layer)), m_ticks(std::move(ticks)),
      m_RecvBuffer(kRecvBufferSize, 0) {
    Global::InitPortTables();
    qRegisterMetaType<tvk58::Bytes>();
}

cComm::~cComm() {
    if (m_readsOnArrival) {
        m_layer->SetArrivalHandler({});
    }
    if (m_oTimer) {
        m_oTimer->stop();
    }
    CloseComm();
}

void cComm::InitObject(QTimer* oFrmTimer) {
    if (m_oTimer) {
        disconnect(m_oTimer, nullptr, this, nullptr);
    }
    m_oTimer = oFrmTimer;
    if (!m_oTimer) {
        return;
    }
    m_oTimer->stop();
    m_oTimer->setInterval(kPollPeriodMs);
    connect(m_oTimer, &QTimer::timeout, this, &cComm::Poll, Qt::DirectConnection);
    // An owner with an event loop: bytes are also taken when they arrive, not up to a poll
    // period later.
    m_readsOnArrival = true;
    m_layer->SetArrivalHandler([self = QPointer<cComm>(this)](int port) {
        if (self && self->m_PortOpen && port == self->m_PortNumber) {
            self->Poll();
        }
    });
}

std::int32_t cComm::GetComPortList(std::vector<std::int32_t>& outComPortList) {
    outComPortList.assign(PortMap::kMaxPort, 0);
    std::int32_t count = 0;
    for (int n = 1; n <= PortMap::kMaxPort; ++n) {
        if (PortOpens(n)) {
            outComPortList[std::size_t(count++)] = n;
        }
    }
    return count;
}

bool cComm::PortOpens(std::int32_t port) {
    const bool opens = m_layer->sio_open(port) == kSioOk;
    m_layer->sio_close(port);
    return opens;
}

std::int32_t cComm::OpenComm(std::int32_t ComPort, std::int32_t Baudrate, std::int32_t StopBit,
                             std::int32_t Parity) {
    if (m_PortOpen) {
        return kAlreadyOpen;
    }
    // Positions in the stop-bit list (1, 2) and the parity list (none, odd, even); any other would
    // leave the port at whatever mode an earlier open set, so it is refused before anything changes.
    constexpr std::int16_t kStopCodes[] = {0, kModeStop2};
    constexpr std::int16_t kParityCodes[] = {0, kModeParityOdd, kModeParityEven};
    if (StopBit < 0 || StopBit > 1 || Parity < 0 || Parity > 2) {
        return kOpenFailed;
    }
    m_PortNumber = ComPort;
    m_SpeedCode = Global::BaudCodeOf(Baudrate);
    m_StopBitsCode = kStopCodes[StopBit];
    m_ParityCode = kParityCodes[Parity];
    if (m_SpeedCode == -1) {
        return kBadSpeed;
    }
    if (m_oTimer) {
        m_oTimer->stop();
    }
    if (m_layer->sio_open(m_PortNumber) == kSioOk && Configure()) {
        m_PortOpen = true;
        if (m_oTimer) {
            m_oTimer->start();
        }
        return kOpened;
    }
    m_layer->sio_close(m_PortNumber);
    return kOpenFailed;
}

namespace {

// To the nearest whole millisecond, a half to the even neighbour (nearbyint in the default rounding
// mode), so that each speed has one fixed time-out whatever the floating-point noise.
int roundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

} // namespace

int cComm::ConfiguredWriteTimeout(int baud) {
    // A speed of 0 or less would divide by zero: the floor values stand in.
    int t = baud > 0 ? roundHalfEven(1000.0 / baud) : 1;
    t = std::max(t, 1) * 3;
    return std::max(t, 100);
}

int cComm::SendWriteTimeout(int baud) {
    double v = baud > 0 ? 1000.0 / baud : 1.0;
    v = std::max(v, 1.0);
    return roundHalfEven(512.0 * v);
}

bool cComm::Configure() {
    if (m_layer->sio_ioctl(m_PortNumber, m_SpeedCode, m_ParityCode | m_DataBitsCode | m_StopBitsCode) != 0) {
        return false;
    }
    const int flowMode = (m_HwFlowCtrl == 1 ? kFlowHardware : 0) | (m_SwFlowCtrl == 1 ? kFlowSoftware : 0);
    if (m_layer->sio_flowctrl(m_PortNumber, flowMode) != 0) {
        return false;
    }
    if (m_layer->sio_DTR(m_PortNumber, m_DtrState) != 0) {
        return false;
    }
    if (m_HwFlowCtrl == 0 && m_layer->sio_RTS(m_PortNumber, m_RtsState) != 0) {
        return false;
    }
    m_layer->sio_SetWriteTimeouts(m_PortNumber, ConfiguredWriteTimeout(m_layer->sio_getbaud(m_PortNumber)));
    return true;
}

void cComm::CloseComm() {
    m_layer->sio_close(m_PortNumber);
    m_PortOpen = false;
}

int cComm::SendData(const Bytes& arrData) {
    int saved = 0;
    m_layer->sio_GetWriteTimeouts(m_PortNumber, saved);
    m_layer->sio_SetWriteTimeouts(m_PortNumber, SendWriteTimeout(m_layer->sio_getbaud(m_PortNumber)));
    const int size = static_cast<int>(std::min<std::size_t>(arrData.size(), INT32_MAX));
    const int written = m_layer->sio_write(m_PortNumber, arrData.data(), size);
    if (written == kSioLost) {
        // The device went away under the write: closed, like a loss found by the poll.
        const bool wasOpen = m_PortOpen;
        CloseComm();
        if (wasOpen) {
            emit OnLost();
        }
        return written;
    }
    m_layer->sio_SetWriteTimeouts(m_PortNumber, saved);
    // OnSend says the frame is on the line: a write that failed or stopped short has not put it there.
    if (written == size) {
        emit OnSend(arrData);
    }
    return written;
}

Bytes cComm::GetData() {
    Bytes data(m_RecvBuffer.begin(), m_RecvBuffer.begin() + m_DataLen);
    m_DataLen = 0;
    return data;
}

std::string cComm::DevicePath(std::int32_t port) const { return m_layer->DeviceOf(port); }
std::string cComm::PortDescription(std::int32_t port) const { return m_layer->DescriptionOf(port); }

void cComm::Poll() {
    const int n = m_layer->sio_read(m_PortNumber, m_ReadChunk.data(), kReadChunkSize);
    if (n == kSioLost) {
        // Closed by the layer already; the bytes received so far stay for GetData.
        const bool wasOpen = m_PortOpen;
        CloseComm();
        if (wasOpen) {
            emit OnLost();
        }
    } else if (n > 0) {
        const int count = std::min(n, kReadChunkSize);
        // A flood beyond the buffer is dropped, never written past it; the frame then fails its
        // CRC like any corrupt one, and the count tells the owner how much was lost.
        const int room = kRecvBufferSize - m_DataLen;
        const int kept = std::min(count, room);
        if (kept > 0) {
            std::memcpy(m_RecvBuffer.data() + m_DataLen, m_ReadChunk.data(), std::size_t(kept));
            m_DataLen += kept;
        }
        m_droppedBytes += std::uint64_t(count - kept);
        m_RecvIdle = false;
        m_LastRecvTick = m_ticks();
        emit OnData();
    }
    // Unsigned subtraction: the wrap of the counter does no harm.
    if (!m_RecvIdle && std::uint32_t(m_ticks() - m_LastRecvTick) > std::uint32_t(m_FrameGapMs)) {
        m_RecvIdle = true;
        emit OnComm();
    }
}

} // namespace tvk58
