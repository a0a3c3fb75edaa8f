#include "device_lock.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tvk58 {

#ifdef _WIN32

// A COM port on Windows opens once only, for every user: the system's own exclusion is the lock.
std::string DeviceLock::RealPath(const std::string& device) { return device; }
std::string DeviceLock::LockFileOf(const std::string&) { return {}; }
DeviceLock::State DeviceLock::Acquire(const std::string&) { return State::Unavailable; }
void DeviceLock::Release() {}

#else

namespace {

// The same directory for root and for every user: one that only some of them could write would
// split the programs into groups that never see each other's locks.
std::string lockDirectory() {
    struct stat st {};
    if (::stat("/run/lock", &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_IWOTH)) {
        return "/run/lock";
    }
    return "/tmp";
}

// One name per path and one path per name: '/' becomes '_', and every byte that could be misread
// ('_' and '%' among them) goes as %XX.
std::string nameOf(std::string_view realPath) {
    std::string name = "tvk58";
    for (const char c : realPath) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '.' || c == '-') {
            name += c;
        } else if (c == '/') {
            name += '_';
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            name += hex;
        }
    }
    return name + ".lock";
}

// The process id the holder wrote, when that process still runs: a file left by a program that
// died may still name it, or another that took the lock without the right to rewrite the file.
std::optional<long> holderIn(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) {
        return std::nullopt;
    }
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    if (end == text || pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM)) {
        return std::nullopt;
    }
    return pid;
}

// Opens the lock file, creating it when missing. An existing file is opened without O_CREAT: the
// kernel refuses O_CREAT on another user's file in a sticky directory (protected_regular) even to
// root. Read-only is enough to lock when the file belongs to someone else.
int openLockFile(const std::string& file) {
    for (;;) {
        int fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            return fd;
        }
        if (errno == EACCES || errno == EPERM) {
            return ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (errno != ENOENT) {
            return -1;
        }
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
}

} // namespace

std::string DeviceLock::RealPath(const std::string& device) {
    char resolved[PATH_MAX];
    return ::realpath(device.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string DeviceLock::LockFileOf(const std::string& realPath) { return lockDirectory() + "/" + nameOf(realPath); }

DeviceLock::State DeviceLock::Acquire(const std::string& realPath) {
    Release();
    m_holder.reset();
    const std::string file = LockFileOf(realPath);
    // A holder unlinks its file as it lets go; a lock taken on the unlinked file in that moment
    // guards nothing, so it is dropped and the file opened again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int fd = openLockFile(file);
        if (fd < 0) {
            return State::Unavailable;
        }
        // flock, not fcntl: its lock belongs to the open file, so two port objects of one process
        // exclude each other as two processes do.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            if (busy) {
                m_holder = holderIn(fd);
            }
            ::close(fd);
            return busy ? State::Busy : State::Unavailable;
        }
        struct stat locked {}, named {};
        if (::fstat(fd, &locked) != 0 || ::stat(file.c_str(), &named) != 0 || locked.st_ino != named.st_ino ||
            locked.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        const std::string pid = std::to_string(long(::getpid())) + "\n";
        if (::ftruncate(fd, 0) == 0) {
            (void)!::pwrite(fd, pid.data(), pid.size(), 0);
        }
        m_fd = fd;
        m_file = file;
        return State::Held;
    }
    return State::Unavailable;
}

void DeviceLock::Release() {
    if (m_fd < 0) {
        return;
    }
    // Unlinked while still locked, so no one can take the lock on a file about to vanish unseen.
    ::unlink(m_file.c_str());
    ::close(m_fd);
    m_fd = -1;
    m_file.clear();
}

#endif

} // namespace tvk58
