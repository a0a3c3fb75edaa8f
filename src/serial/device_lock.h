// An exclusive lock on a serial device, keyed on its real path: two programs (or two port objects
// in one) reaching one device through different names, a symlink and /dev/pts/N, would otherwise
// both open it and garble each other's replies. The holder's process id and program are written in
// the lock. A lock whose holder has ended never refuses anyone: the kernel drops a dead holder's
// lock, and the lock files a process holds are removed when a signal or exit() ends it.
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

    // The running process that holds a lock on the file (flock or fcntl), as the kernel lists it;
    // nullopt when nobody does, which a file left by a process that has ended is.
    static std::optional<long> LockerOf(const std::string& file);
    // The running process a lock file belongs to: its locker, or else the process id the file
    // names (first line, as Qt's and the UUCP lock files write it) while that process runs.
    static std::optional<long> HolderOfFile(const std::string& file);
    // The program a running process runs ("tvk58-cli"); empty when it cannot be seen.
    static std::string ProgramOf(long pid);

private:
    int m_fd = -1;
    std::string m_file;
    std::optional<long> m_holder;
};

// Lock files this process holds, removed when it ends without letting go of them: by exit() (the
// display's library ends the program so when its connection breaks) or by SIGTERM, SIGHUP or
// SIGINT left at their default. The process then ends by that signal, as it would have.
// RemoveHeldLockFiles is safe inside a signal handler; the others are for the main flow.
void AddHeldLockFile(const std::string& file);
void ForgetHeldLockFile(const std::string& file);
void RemoveHeldLockFiles();
void RemoveHeldLockFilesAtEnd();

} // namespace tvk58
