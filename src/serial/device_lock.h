// An exclusive lock on a serial device, keyed on its real path: two programs (or two port objects
// in one) reaching one device through different names, a symlink and /dev/pts/N, would otherwise
// both open it and garble each other's replies. The holder's process id is written in the lock.
#pragma once

#include <optional>
#include <string>

namespace tvk58 {

class DeviceLock {
public:
    enum class State {
        Held,        // the lock is ours until Release
        Busy,        // someone else holds it; Holder() names the process when its lock says so
        Unavailable, // no lock file could be made: nothing is known either way
    };

    DeviceLock() = default;
    ~DeviceLock() { Release(); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    // The device's real path, every symlink resolved; empty when the device does not exist.
    static std::string RealPath(const std::string& device);
    // The lock file for a real path: in /run/lock where every user may create files there, in
    // /tmp otherwise, so that every user's programs agree on one place.
    static std::string LockFileOf(const std::string& realPath);

    // Takes the lock for a real path without waiting.
    State Acquire(const std::string& realPath);
    void Release();
    bool Held() const { return m_fd >= 0; }
    // The process holding the lock that the last Acquire found busy, when it is still running.
    std::optional<long> Holder() const { return m_holder; }

private:
    int m_fd = -1;
    std::string m_file;
    std::optional<long> m_holder;
};

} // namespace tvk58
