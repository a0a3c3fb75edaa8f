// The serial layer that cComm talks to: numbered ports, line settings by speed code and mode
// bits, writes with a time-out and non-blocking reads. The real one sits on QSerialPort; tests put
// in their own to make a port refuse its settings or to count calls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tvk58 {

// Results of the sio_* operations: 0 is success, a count for read and write, negative a failure.
enum SioResult : int {
    kSioOk = 0,
    kSioBadPort = -1,       // no device behind that number
    kSioOpenFailed = -2,    // the device exists but would not open
    kSioNoPermission = -3,  // the user may not open the device
    kSioBadParameter = -4,  // a setting the device refused
    kSioNotOpen = -5,       // the port is not open
    kSioWriteFailed = -6,   // the write failed or timed out before every byte left
    kSioLost = -7,          // the device went away while open; the layer has closed it
    kSioInUse = -8,         // another process or object holds the port
};

// Line-mode bits for sio_ioctl.
inline constexpr int kModeBits8 = 3;    // data bits: 0 five ... 3 eight
inline constexpr int kModeStop2 = 4;    // two stop bits
inline constexpr int kModeParityOdd = 8;
inline constexpr int kModeParityEven = 24;
inline constexpr int kModeParityMask = 0x38;

// Flow-control bits for sio_flowctrl.
inline constexpr int kFlowHardware = 3;
inline constexpr int kFlowSoftware = 12;

class ISerialLayer {
public:
    virtual ~ISerialLayer() = default;

    virtual int sio_open(int port) = 0;
    virtual int sio_close(int port) = 0;
    virtual int sio_ioctl(int port, int speedCode, int mode) = 0;
    virtual int sio_flowctrl(int port, int mode) = 0;
    virtual int sio_DTR(int port, int state) = 0;
    virtual int sio_RTS(int port, int state) = 0;
    virtual int sio_getbaud(int port) = 0;
    // Copies at most len bytes already received; never waits.
    virtual int sio_read(int port, std::uint8_t* buffer, int len) = 0;
    // Writes len bytes, giving up after the write time-out; the count written or a failure.
    virtual int sio_write(int port, const std::uint8_t* buffer, int len) = 0;
    virtual int sio_SetWriteTimeouts(int port, int totalMs) = 0;
    virtual int sio_GetWriteTimeouts(int port, int& totalMs) = 0;

    // Waits at most ms for bytes to arrive on an open port: for callers with no event loop to
    // wait in. False when nothing came (or the layer has nothing to wait on).
    virtual bool WaitReadable(int port, int ms) {
        (void)port;
        (void)ms;
        return false;
    }

    // Called, from the event loop, when bytes have arrived on an open port, so that a reader can
    // take them at once instead of at its next poll. One handler for the layer; a layer with no
    // event loop to call it from never does.
    using Arrival = std::function<void(int port)>;
    virtual void SetArrivalHandler(Arrival handler) { (void)handler; }

    // The device behind a port number, for the user to see; empty when there is none.
    virtual std::string DeviceOf(int port) const = 0;
    // What the port list's tool tip shows of the device: its path, and its stable name in brackets
    // when it has one. A note on the port (NoteOf) is for the one who shows it to say.
    virtual std::string DescriptionOf(int port) const { return DeviceOf(port); }
    // The device's name in /dev/serial/by-id (maker, model, serial number); empty when it has none.
    virtual std::string StableNameOf(int port) const {
        (void)port;
        return {};
    }
    // The program's own note on a port it made itself ("模拟模块"), untranslated; empty for others.
    virtual std::string NoteOf(int port) const {
        (void)port;
        return {};
    }
    // The folder those names live in, watched by whoever follows adapters coming and going;
    // empty when the layer has none.
    virtual std::string StableNameFolder() const { return {}; }

    // What the last sio_open of a port returned, for callers that only pass on success or failure.
    virtual int LastOpenResult(int port) const {
        (void)port;
        return kSioOk;
    }
    // The process holding a device that the last sio_open refused as in use, when the lock names it.
    virtual std::optional<long> HolderOf(int port) const {
        (void)port;
        return std::nullopt;
    }
    // The program that holder runs ("tvk58-cli"); empty when it cannot be seen.
    virtual std::string HolderProgramOf(int port) const {
        (void)port;
        return {};
    }
    // The holder as messages name it: "1234, tvk58-cli" (or only "1234" when the program is not
    // seen); nullopt when the holder is not known.
    std::optional<std::string> HolderNamed(int port) const {
        const auto holder = HolderOf(port);
        if (!holder) {
            return std::nullopt;
        }
        const std::string program = HolderProgramOf(port);
        return std::to_string(*holder) + (program.empty() ? "" : ", " + program);
    }
};

} // namespace tvk58
