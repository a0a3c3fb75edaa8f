// A serial layer with no device behind it: ports that open or not, settings that are refused,
// bytes handed in by the test, and a log of every call.
#pragma once

#include "sio.h"

#include <QStringList>

#include <deque>
#include <map>
#include <set>
#include <vector>

namespace tvk58::test {

class FakeLayer : public ISerialLayer {
public:
    std::set<int> openable;       // numbers that sio_open accepts
    bool refuseSettings = false;  // sio_ioctl fails
    int baud = 9600;              // what sio_getbaud reports
    int writeResult = -100;       // -100: write everything
    std::deque<std::vector<std::uint8_t>> incoming; // one entry per sio_read
    QStringList calls;
    std::set<int> open;
    std::map<int, int> writeTimeout;
    std::vector<int> writeTimeoutAtWrite;
    std::vector<std::vector<std::uint8_t>> written;

    int sio_open(int port) override {
        calls << QString("open %1").arg(port);
        if (const auto refused = openRefusal.find(port); refused != openRefusal.end()) {
            return lastOpen[port] = refused->second;
        }
        if (!openable.contains(port)) {
            return lastOpen[port] = kSioBadPort;
        }
        lastOpen[port] = kSioOk;
        open.insert(port);
        return kSioOk;
    }
    int sio_close(int port) override {
        calls << QString("close %1").arg(port);
        open.erase(port);
        return kSioOk;
    }
    int sio_ioctl(int port, int speedCode, int mode) override {
        calls << QString("ioctl %1 %2 %3").arg(port).arg(speedCode).arg(mode);
        return refuseSettings ? kSioBadParameter : kSioOk;
    }
    int sio_flowctrl(int port, int mode) override {
        calls << QString("flowctrl %1 %2").arg(port).arg(mode);
        return kSioOk;
    }
    int sio_DTR(int port, int state) override {
        calls << QString("DTR %1 %2").arg(port).arg(state);
        return kSioOk;
    }
    int sio_RTS(int port, int state) override {
        calls << QString("RTS %1 %2").arg(port).arg(state);
        return kSioOk;
    }
    int sio_getbaud(int) override { return baud; }
    int sio_read(int port, std::uint8_t* buffer, int len) override {
        if (!open.contains(port) || incoming.empty()) {
            return 0;
        }
        auto chunk = incoming.front();
        incoming.pop_front();
        if (chunk.size() == 1 && chunk[0] == 0xEE && lostMarker) {
            return kSioLost;
        }
        const int n = std::min<int>(len, int(chunk.size()));
        std::copy_n(chunk.begin(), n, buffer);
        if (n < int(chunk.size())) {
            incoming.push_front({chunk.begin() + n, chunk.end()});
        }
        return n;
    }
    int sio_write(int port, const std::uint8_t* buffer, int len) override {
        calls << QString("write %1 %2").arg(port).arg(len);
        writeTimeoutAtWrite.push_back(writeTimeout[port]);
        written.emplace_back(buffer, buffer + len);
        return writeResult == -100 ? len : writeResult;
    }
    int sio_SetWriteTimeouts(int port, int totalMs) override {
        calls << QString("settimeout %1 %2").arg(port).arg(totalMs);
        writeTimeout[port] = totalMs;
        return kSioOk;
    }
    int sio_GetWriteTimeouts(int port, int& totalMs) override {
        totalMs = writeTimeout[port];
        return kSioOk;
    }
    std::string DeviceOf(int port) const override { return "/dev/fake" + std::to_string(port); }
    int LastOpenResult(int port) const override {
        const auto last = lastOpen.find(port);
        return last == lastOpen.end() ? kSioOk : last->second;
    }
    // Ports whose device exists but refuses to open, with the layer's reason.
    std::map<int, int> openRefusal;
    std::map<int, int> lastOpen;

    // Bytes are there when the test has handed some in; the wait itself takes no time.
    bool WaitReadable(int port, int) override { return open.contains(port) && !incoming.empty(); }

    // With this set, an incoming chunk of the single byte EE reads as a lost device.
    bool lostMarker = false;
};

} // namespace tvk58::test
