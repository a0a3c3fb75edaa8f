// The serial layer on QSerialPort. Pseudo-terminals cannot carry DTR, RTS or parity; on them
// those refused calls count as applied, so the simulated module can be reached at any setting.
// An open device is held exclusively: by a lock on its real path and by TIOCEXCL, and asked for
// low-latency delivery.
#pragma once

#include "device_lock.h"
#include "low_latency.h"
#include "port_map.h"
#include "sio.h"
#include "stable_name.h"

#include <QObject>
#include <QSerialPort>

#include <map>
#include <memory>
#include <set>

namespace tvk58 {

class QtSerialLayer final : public QObject, public ISerialLayer {
    Q_OBJECT
public:
    explicit QtSerialLayer(PortMap map = PortMap::FromEnvironment(), QObject* parent = nullptr);
    ~QtSerialLayer() override;

    int sio_open(int port) override;
    int sio_close(int port) override;
    int sio_ioctl(int port, int speedCode, int mode) override;
    int sio_flowctrl(int port, int mode) override;
    int sio_DTR(int port, int state) override;
    int sio_RTS(int port, int state) override;
    int sio_getbaud(int port) override;
    int sio_read(int port, std::uint8_t* buffer, int len) override;
    int sio_write(int port, const std::uint8_t* buffer, int len) override;
    int sio_SetWriteTimeouts(int port, int totalMs) override;
    int sio_GetWriteTimeouts(int port, int& totalMs) override;
    std::string DeviceOf(int port) const override;
    std::string DescriptionOf(int port) const override;
    std::string StableNameOf(int port) const override;
    std::string NoteOf(int port) const override { return m_map.Note(port); }
    std::string StableNameFolder() const override { return m_byIdFolder; }
    int LastOpenResult(int port) const override;
    std::optional<long> HolderOf(int port) const override;
    std::string HolderProgramOf(int port) const override;
    // The lock file Qt's QSerialPort takes for a device opened by this name ("LCK..ttyUSB0").
    static std::string QtLockFileOf(const std::string& name);

    PortMap& Map() { return m_map; }
    // Where stable names are looked up (/dev/serial/by-id unless a test gives its own folder).
    void SetByIdFolder(std::string folder) { m_byIdFolder = std::move(folder); }
    void SetLowLatencyRequest(LowLatencyRequest request) { m_lowLatency = std::move(request); }

    bool WaitReadable(int port, int ms) override;
    void SetArrivalHandler(Arrival handler) override { m_arrival = std::move(handler); }

private:
    struct Port {
        std::unique_ptr<QSerialPort> serial;
        bool pseudoTerminal = false;
        bool lost = false;
        int writeTimeoutMs = 1000;
        DeviceLock lock;
        int lastOpen = kSioOk;
        std::optional<long> holder;
        std::string qtLock; // Qt's lock file while the port is open
        std::string alias;  // the private name the port was opened by, when it needed one
    };

    int openDevice(int port, Port& p);
    // The port object of a port, its loss and its arrivals reported.
    void createSerial(int port, Port& p);
    // Once open: Qt's lock file noted, the device kept to this program, low latency asked.
    void holdOpened(const std::string& real, Port& p);
    int refusedOpen(const std::string& device, const std::string& real, Port& p);
    bool openByAlias(const std::string& real, Port& p);
    void closeDevice(Port& p);
    Port* openPort(int port);
    void markLost(int port);
    bool refusedOnPty(const Port& p, bool applied) const;

    PortMap m_map;
    std::string m_byIdFolder = kSerialById;
    LowLatencyRequest m_lowLatency = RequestLowLatency;
    std::map<int, Port> m_ports;
    std::set<std::string> m_warnedDevices;
    Arrival m_arrival;
    bool m_reading = false; // inside sio_read
};

} // namespace tvk58
