#include "qt_serial_layer.h"

#include "global.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <string_view>

#ifndef _WIN32
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tvk58 {

namespace {

// What QSerialPort may hold of received bytes for the poll: more than any frame and than the port
// object's receive buffer. Beyond it the device's own buffer fills and drops, as a real line's
// does; without it a line that sends faster than the poll reads would grow it without end.
constexpr qint64 kReadBufferBytes = 32 * 1024;

bool deniedToUser(const std::string& device) {
#ifdef _WIN32
    (void)device;
    return false;
#else
    return ::access(device.c_str(), R_OK | W_OK) != 0 && errno == EACCES;
#endif
}

#ifndef _WIN32
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A folder of this user's own for the private names of devices: made here if need be, and taken
// only when nobody else could have put anything in it.
std::string aliasFolder() {
    const std::string folder = "/tmp/tvk58-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        return {};
    }
    return folder;
}
#endif

} // namespace

// Qt's lock file for the name a port was given (a name outside /dev/ is kept whole).
static std::string qtLockOf(const QSerialPort& serial) {
    const std::string name = serial.portName().toStdString();
    return QtSerialLayer::QtLockFileOf(name.starts_with('/') ? name : "/dev/" + name);
}

QtSerialLayer::QtSerialLayer(PortMap map, QObject* parent) : QObject(parent), m_map(std::move(map)) {
    Global::InitPortTables();
    RemoveHeldLockFilesAtEnd();
}

std::string QtSerialLayer::QtLockFileOf(const std::string& name) {
#ifdef _WIN32
    (void)name;
    return {};
#else
    // Where QSerialPort 6 looks, in its order: the first folder it may read that holds the file
    // or that it may write.
    std::string port = name.starts_with("/dev/") ? name.substr(5) : name;
    std::replace(port.begin(), port.end(), '/', '_');
    std::vector<std::string> folders = {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                                        "/tmp", "/var/tmp", "/var/lock/lockdev", "/run/lock"};
    folders.push_back(QStandardPaths::writableLocation(QStandardPaths::TempLocation).toStdString());
    for (const std::string& folder : folders) {
        const std::string file = folder + "/LCK.." + port;
        if (::access(folder.c_str(), R_OK) == 0 && (exists(file) || ::access(folder.c_str(), W_OK) == 0)) {
            return file;
        }
    }
    return {};
#endif
}

QtSerialLayer::~QtSerialLayer() {
    for (auto& [number, port] : m_ports) {
        closeDevice(port);
    }
}

void QtSerialLayer::closeDevice(Port& p) {
    if (p.serial && p.serial->isOpen()) {
        p.serial->close(); // which also clears the terminal's exclusive flag and Qt's lock file
    }
    if (!p.qtLock.empty()) {
        ForgetHeldLockFile(p.qtLock);
        p.qtLock.clear();
    }
#ifndef _WIN32
    if (!p.alias.empty()) {
        ::unlink(p.alias.c_str());
        p.alias.clear();
    }
#endif
    p.lock.Release();
}

QtSerialLayer::Port* QtSerialLayer::openPort(int port) {
    const auto it = m_ports.find(port);
    if (it == m_ports.end() || !it->second.serial || !it->second.serial->isOpen()) {
        return nullptr;
    }
    return &it->second;
}

std::string QtSerialLayer::DeviceOf(int port) const { return m_map.Device(port); }

std::string QtSerialLayer::StableNameOf(int port) const {
    return tvk58::StableNameOf(m_map.Device(port), m_byIdFolder);
}

std::string QtSerialLayer::DescriptionOf(int port) const {
    const std::string mapped = m_map.Device(port);
    const std::string stable = StableNameOf(port);
    std::string device = mapped;
    if (!stable.empty()) {
        // An entry that is the stable name itself shows the device it leads to today.
        if (mapped == m_byIdFolder + "/" + stable) {
            device = DeviceBehind(mapped);
        }
        device += " (" + stable + ")";
    }
    return device;
}

int QtSerialLayer::LastOpenResult(int port) const {
    const auto it = m_ports.find(port);
    return it == m_ports.end() ? kSioOk : it->second.lastOpen;
}

std::optional<long> QtSerialLayer::HolderOf(int port) const {
    const auto it = m_ports.find(port);
    return it == m_ports.end() ? std::nullopt : it->second.holder;
}

std::string QtSerialLayer::HolderProgramOf(int port) const {
    const auto holder = HolderOf(port);
    return holder ? DeviceLock::ProgramOf(*holder) : std::string();
}

int QtSerialLayer::sio_open(int port) {
    Port& p = m_ports[port];
    p.holder.reset();
    p.lastOpen = openDevice(port, p);
    return p.lastOpen;
}

int QtSerialLayer::openDevice(int port, Port& p) {
    const std::string device = m_map.Device(port);
    if (device.empty()) {
        return kSioBadPort;
    }
    if (p.serial && p.serial->isOpen()) {
        p.holder = static_cast<long>(QCoreApplication::applicationPid());
        return kSioInUse;
    }
    if (!p.serial) {
        createSerial(port, p);
    }
    QSerialPort& serial = *p.serial;
    serial.clearError();
    serial.setPortName(QString::fromStdString(device));
    serial.setReadBufferSize(kReadBufferBytes);
    p.lost = false;
    p.writeTimeoutMs = 1000;
    // Qt's own lock is keyed on the name given, so a symlink and /dev/pts/N would both get in;
    // this one is keyed on the device itself. A device that does not exist has nothing to lock,
    // and the open below says so.
    const std::string real = DeviceLock::RealPath(device);
    if (!real.empty() && p.lock.Acquire(real) == DeviceLock::State::Busy) {
        p.holder = p.lock.Holder();
        return kSioInUse;
    }
    if (!serial.open(QIODevice::ReadWrite)) {
        if (const int refused = refusedOpen(device, real, p); refused != kSioOk) {
            p.lock.Release();
            return refused;
        }
    }
    holdOpened(real, p);
    return kSioOk;
}

void QtSerialLayer::createSerial(int port, Port& p) {
    p.serial = std::make_unique<QSerialPort>();
    // The first read or resource error means the device is gone; QSerialPort would otherwise
    // repeat it tens of thousands of times a second while isOpen() stays true.
    connect(p.serial.get(), &QSerialPort::errorOccurred, this,
            [this, port](QSerialPort::SerialPortError e) {
                if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError) {
                    markLost(port);
                }
            });
    // Not from inside sio_read, which moves waiting bytes over itself and raises readyRead.
    connect(p.serial.get(), &QSerialPort::readyRead, this, [this, port] {
        if (m_arrival && !m_reading) {
            m_arrival(port);
        }
    });
}

void QtSerialLayer::holdOpened(const std::string& real, Port& p) {
    QSerialPort& serial = *p.serial;
    p.qtLock = qtLockOf(serial);
    AddHeldLockFile(p.qtLock);
    p.pseudoTerminal = std::string_view(real).starts_with("/dev/pts/");
#ifndef _WIN32
    // Also shuts out programs that know nothing of the lock, unless they run with CAP_SYS_ADMIN.
    // QSerialPort 6.4 sets the flag as well; set here so that the exclusion does not rest on it.
    // A pseudo-terminal keeps the flag after its opener is killed, as long as its other end
    // lives, and then shuts out everyone but root; there the lock alone keeps the device.
    ::ioctl(static_cast<int>(serial.handle()), p.pseudoTerminal ? TIOCNXCL : TIOCEXCL);
#endif
    // Refused by pseudo-terminals and by drivers without the flag; the line works either way.
    if (m_lowLatency) {
        m_lowLatency(static_cast<int>(serial.handle()));
    }
}

// Why QSerialPort refused a device that is there, and a second try where a lock file left by a
// program that has ended stood in the way. kSioOk when the port is open after all.
int QtSerialLayer::refusedOpen(const std::string& device, const std::string& real, Port& p) {
    QSerialPort& serial = *p.serial;
    const auto error = serial.error();
    serial.clearError();
    if (error == QSerialPort::DeviceNotFoundError) {
        return kSioBadPort;
    }
    if (error == QSerialPort::PermissionError && deniedToUser(device)) {
        if (m_warnedDevices.insert(device).second) {
            std::cerr << "tvk58: no permission to open " << device
                      << "; add your user to the 'dialout' group (sudo adduser $USER dialout)"
                         " and log in again\n";
        }
        return kSioNoPermission;
    }
    if (error != QSerialPort::PermissionError) {
        return kSioOpenFailed;
    }
#ifndef _WIN32
    // Refused with the device there and allowed: Qt's lock file, or the terminal's exclusive
    // flag. A lock file that a running program holds names it; one left by a program that has
    // ended is removed, or, in a sticky folder that keeps another user's file, stepped round by
    // a private name for the device, which our own lock on the real path still keeps exclusive.
    const std::string qtLock = qtLockOf(serial);
    if (qtLock.empty() || !exists(qtLock)) {
        return kSioInUse;
    }
    p.holder = DeviceLock::HolderOfFile(qtLock);
    if (p.holder) {
        return kSioInUse;
    }
    if (::unlink(qtLock.c_str()) == 0) {
        return serial.open(QIODevice::ReadWrite) ? kSioOk : kSioInUse;
    }
    if (openByAlias(real, p)) {
        if (m_warnedDevices.insert(qtLock).second) {
            std::cerr << "tvk58: " << qtLock << " was left by a program that has ended; " << device
                      << " is opened all the same (sudo rm " << qtLock << " removes the file)\n";
        }
        return kSioOk;
    }
    std::cerr << "tvk58: " << qtLock << " was left by a program that has ended and keeps " << device
              << " shut; sudo rm " << qtLock << " removes it\n";
#endif
    return kSioInUse;
}

bool QtSerialLayer::openByAlias(const std::string& real, Port& p) {
#ifdef _WIN32
    (void)real;
    (void)p;
    return false;
#else
    const std::string folder = aliasFolder();
    if (folder.empty() || real.empty()) {
        return false;
    }
    std::string name = DeviceLock::LockFileOf(real);
    name = folder + "/" + name.substr(name.rfind('/') + 1, name.size() - name.rfind('/') - 1 - 5);
    ::unlink(name.c_str());
    if (::symlink(real.c_str(), name.c_str()) != 0) {
        return false;
    }
    p.serial->setPortName(QString::fromStdString(name));
    if (!p.serial->open(QIODevice::ReadWrite)) {
        p.serial->clearError();
        ::unlink(name.c_str());
        return false;
    }
    p.alias = name;
    return true;
#endif
}

void QtSerialLayer::markLost(int port) {
    const auto it = m_ports.find(port);
    if (it == m_ports.end() || !it->second.serial) {
        return;
    }
    it->second.lost = true;
    closeDevice(it->second);
}

int QtSerialLayer::sio_close(int port) {
    const auto it = m_ports.find(port);
    if (it == m_ports.end() || !it->second.serial) {
        return kSioNotOpen;
    }
    // The QSerialPort stays for the next open of the same number: closing may have been asked
    // from inside one of its own signals, where deleting it is not safe.
    closeDevice(it->second);
    it->second.lost = false;
    return kSioOk;
}

bool QtSerialLayer::refusedOnPty(const Port& p, bool applied) const {
    // A pseudo-terminal refuses what it cannot carry; count that as applied there only.
    return !applied && !(p.pseudoTerminal && p.serial->error() == QSerialPort::UnsupportedOperationError);
}

int QtSerialLayer::sio_ioctl(int port, int speedCode, int mode) {
    Port* p = openPort(port);
    if (!p) {
        return kSioNotOpen;
    }
    const std::int32_t baud = Global::BaudOfCode(speedCode);
    if (baud <= 0) {
        return kSioBadParameter;
    }
    QSerialPort& s = *p->serial;
    static constexpr QSerialPort::DataBits kBits[] = {QSerialPort::Data5, QSerialPort::Data6,
                                                      QSerialPort::Data7, QSerialPort::Data8};
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (mode & kModeParityMask) {
    case 0:
        break;
    case kModeParityOdd:
        parity = QSerialPort::OddParity;
        break;
    case kModeParityEven:
        parity = QSerialPort::EvenParity;
        break;
    default:
        return kSioBadParameter;
    }
    if (!s.setBaudRate(baud)) {
        return kSioBadParameter;
    }
    s.clearError();
    if (refusedOnPty(*p, s.setDataBits(kBits[mode & kModeBits8]))) {
        return kSioBadParameter;
    }
    s.clearError();
    if (!s.setStopBits((mode & kModeStop2) ? QSerialPort::TwoStop : QSerialPort::OneStop)) {
        return kSioBadParameter;
    }
    s.clearError();
    if (refusedOnPty(*p, s.setParity(parity))) {
        return kSioBadParameter;
    }
    s.clearError();
    return kSioOk;
}

int QtSerialLayer::sio_flowctrl(int port, int mode) {
    Port* p = openPort(port);
    if (!p) {
        return kSioNotOpen;
    }
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (mode & kFlowHardware) {
        flow = QSerialPort::HardwareControl;
    } else if (mode & kFlowSoftware) {
        flow = QSerialPort::SoftwareControl;
    }
    return p->serial->setFlowControl(flow) ? kSioOk : kSioBadParameter;
}

int QtSerialLayer::sio_DTR(int port, int state) {
    Port* p = openPort(port);
    if (!p) {
        return kSioNotOpen;
    }
    p->serial->clearError();
    const bool ok = !refusedOnPty(*p, p->serial->setDataTerminalReady(state != 0));
    p->serial->clearError();
    return ok ? kSioOk : kSioBadParameter;
}

int QtSerialLayer::sio_RTS(int port, int state) {
    Port* p = openPort(port);
    if (!p) {
        return kSioNotOpen;
    }
    p->serial->clearError();
    const bool ok = !refusedOnPty(*p, p->serial->setRequestToSend(state != 0));
    p->serial->clearError();
    return ok ? kSioOk : kSioBadParameter;
}

int QtSerialLayer::sio_getbaud(int port) {
    Port* p = openPort(port);
    return p ? p->serial->baudRate() : kSioNotOpen;
}

int QtSerialLayer::sio_read(int port, std::uint8_t* buffer, int len) {
    const auto it = m_ports.find(port);
    if (it != m_ports.end() && it->second.lost) {
        return kSioLost;
    }
    Port* p = openPort(port);
    if (!p || len <= 0) {
        return kSioNotOpen;
    }
    QSerialPort& s = *p->serial;
#ifndef _WIN32
    // Bytes wait in the kernel until Qt's notifier runs; move them over without waiting, and
    // without waitForReadyRead's time-out error when nothing is there.
    const int fd = static_cast<int>(s.handle());
    int queued = 0;
    if (s.bytesAvailable() < len && ::ioctl(fd, FIONREAD, &queued) == 0 && queued > 0) {
        m_reading = true;
        s.waitForReadyRead(0);
        m_reading = false;
    } else if (s.bytesAvailable() == 0) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            markLost(port);
            return kSioLost;
        }
    }
#endif
    if (p->lost || !s.isOpen()) {
        return kSioLost;
    }
    const qint64 n = s.read(reinterpret_cast<char*>(buffer), len);
    if (n < 0) {
        markLost(port);
        return kSioLost;
    }
    return static_cast<int>(n);
}

int QtSerialLayer::sio_write(int port, const std::uint8_t* buffer, int len) {
    const auto it = m_ports.find(port);
    if (it != m_ports.end() && it->second.lost) {
        return kSioLost;
    }
    Port* p = openPort(port);
    if (!p) {
        return kSioNotOpen;
    }
    if (len <= 0) {
        return 0;
    }
    QSerialPort& s = *p->serial;
    const qint64 queued = s.write(reinterpret_cast<const char*>(buffer), len);
    if (queued != len) {
        s.clear(QSerialPort::Output);
        return p->lost ? kSioLost : kSioWriteFailed;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    while (s.bytesToWrite() > 0 && !p->lost) {
        const qint64 left = p->writeTimeoutMs - elapsed.elapsed();
        if (left <= 0 || !s.waitForBytesWritten(static_cast<int>(left))) {
            break;
        }
    }
    if (p->lost) {
        return kSioLost;
    }
    const qint64 unsent = s.bytesToWrite();
    if (unsent > 0) {
        // What did not leave in time is dropped, so it cannot trail into the next frame.
        s.clear(QSerialPort::Output);
        return unsent >= len ? kSioWriteFailed : static_cast<int>(len - unsent);
    }
    return len;
}

int QtSerialLayer::sio_SetWriteTimeouts(int port, int totalMs) {
    Port* p = openPort(port);
    if (!p) {
        return kSioNotOpen;
    }
    p->writeTimeoutMs = totalMs;
    return kSioOk;
}

int QtSerialLayer::sio_GetWriteTimeouts(int port, int& totalMs) {
    Port* p = openPort(port);
    if (!p) {
        return kSioNotOpen;
    }
    totalMs = p->writeTimeoutMs;
    return kSioOk;
}

bool QtSerialLayer::WaitReadable(int port, int ms) {
    Port* p = openPort(port);
    if (!p) {
        return false;
    }
    if (p->serial->bytesAvailable() > 0) {
        return true;
    }
#ifndef _WIN32
    pollfd pfd{static_cast<int>(p->serial->handle()), POLLIN, 0};
    return ::poll(&pfd, 1, ms) > 0 && (pfd.revents & POLLIN);
#else
    return p->serial->waitForReadyRead(ms);
#endif
}

} // namespace tvk58
