#include "device_lock.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>

#ifndef _WIN32
#include <atomic>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace tvk58 {

#ifdef _WIN32

// A COM port on Windows opens once only, for every user: the system's own exclusion is the lock.
std::string DeviceLock::RealPath(const std::string& device) { return device; }
std::string DeviceLock::LockFileOf(const std::string&) { return {}; }
DeviceLock::State DeviceLock::Acquire(const std::string&) { return State::Unavailable; }
void DeviceLock::Release() {}
std::optional<long> DeviceLock::LockerOf(const std::string&) { return std::nullopt; }
std::optional<long> DeviceLock::HolderOfFile(const std::string&) { return std::nullopt; }
std::string DeviceLock::ProgramOf(long) { return {}; }
void AddHeldLockFile(const std::string&) {}
void ForgetHeldLockFile(const std::string&) {}
void RemoveHeldLockFiles() {}
void RemoveHeldLockFilesAtEnd() {}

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

bool running(long pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// The process id the holder wrote, when that process still runs: a file left by a program that
// died may still name it, or another that took the lock without the right to rewrite the file.
std::optional<long> holderIn(int fd) {
    char text[160] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) {
        return std::nullopt;
    }
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    if (end == text || !running(pid)) {
        return std::nullopt;
    }
    // A process id is used again once its process has ended: the file's next line names the
    // program that wrote it (ours and Qt's alike), and a running process of another name is not
    // that holder. The kernel keeps a command name to 15 characters.
    if (*end == '\n') {
        std::string program(end + 1);
        program = program.substr(0, program.find('\n'));
        const std::string now = DeviceLock::ProgramOf(pid);
        const std::size_t same = std::min(program.size(), now.size());
        if (same > 0 && program.compare(0, same, now, 0, same) != 0) {
            return std::nullopt;
        }
    }
    return pid;
}

// Opens the lock file, creating it when missing. An existing file is opened without O_CREAT: the
// kernel refuses O_CREAT on another user's file in a sticky directory (protected_regular) even to
// root. Read-only is enough to lock when the file belongs to someone else.
int openLockFile(const std::string& file, const std::string& realPath) {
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
        if (fd >= 0) {
            // Whoever may open the device may rewrite the file when it takes the lock over from
            // a holder that has ended, so that the file names the live holder; the kernel lets
            // the file go to the device's group only for a member of it.
            struct stat device {};
            if (::stat(realPath.c_str(), &device) == 0 && ::fchown(fd, uid_t(-1), device.st_gid) == 0) {
                ::fchmod(fd, 0664);
            }
        }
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
        const int fd = openLockFile(file, realPath);
        if (fd < 0) {
            return State::Unavailable;
        }
        // flock, not fcntl: its lock belongs to the open file, so two port objects of one process
        // exclude each other as two processes do.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            if (busy) {
                m_holder = HolderOfFile(file);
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
        // A file taken over read-only keeps what its last writer wrote; the kernel's list of
        // locks still names this process.
        const std::string holder = std::to_string(long(::getpid())) + "\n" + ProgramOf(long(::getpid())) + "\n";
        if (::ftruncate(fd, 0) == 0) {
            (void)!::pwrite(fd, holder.data(), holder.size(), 0);
        }
        m_fd = fd;
        m_file = file;
        AddHeldLockFile(file);
        return State::Held;
    }
    return State::Unavailable;
}

std::optional<long> DeviceLock::LockerOf(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        return std::nullopt;
    }
    char key[64];
    std::snprintf(key, sizeof key, "%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    // "1: FLOCK  ADVISORY  WRITE 17965 fe:00:10780738 0 EOF"; a waiter's line has "->" and holds
    // nothing.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, where;
        long pid = 0;
        if (line.find("->") == std::string::npos && fields >> number >> kind >> mode >> access >> pid >> where &&
            where == key && running(pid)) {
            return pid;
        }
    }
    return std::nullopt;
}

std::optional<long> DeviceLock::HolderOfFile(const std::string& file) {
    if (const auto locker = LockerOf(file)) {
        return locker;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    const auto named = holderIn(fd);
    ::close(fd);
    return named;
}

std::string DeviceLock::ProgramOf(long pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

namespace {

// A fixed table, so that a signal handler can walk it: a slot is free (0), being written or
// cleared (1), or holds a file's path (2).
constexpr int kHeldSlots = 32;
struct HeldSlot {
    std::atomic<int> state{0};
    char path[PATH_MAX] = {};
};
HeldSlot g_held[kHeldSlots];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads it");

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Runs once: the disposition is back at its default, so the signal raised again ends the process
// as it would have, once this handler returns.
void removeAndEnd(int signal) {
    const int savedErrno = errno;
    RemoveHeldLockFiles();
    ::raise(signal);
    errno = savedErrno;
}

} // namespace

void AddHeldLockFile(const std::string& file) {
    if (file.size() >= PATH_MAX) {
        return;
    }
    for (HeldSlot& slot : g_held) {
        int expected = 0;
        if (slot.state.compare_exchange_strong(expected, 1)) {
            std::memcpy(slot.path, file.c_str(), file.size() + 1);
            slot.state.store(2);
            return;
        }
    }
}

void ForgetHeldLockFile(const std::string& file) {
    for (HeldSlot& slot : g_held) {
        int expected = 2;
        if (file == slot.path && slot.state.compare_exchange_strong(expected, 1)) {
            slot.path[0] = '\0';
            slot.state.store(0);
            return;
        }
    }
}

void RemoveHeldLockFiles() {
    for (HeldSlot& slot : g_held) {
        if (slot.state.load() == 2) {
            ::unlink(slot.path);
        }
    }
}

void RemoveHeldLockFilesAtEnd() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit(RemoveHeldLockFiles);
        for (const int signal : kEndingSignals) {
            struct sigaction now {};
            // A signal the program's starter ignores (nohup) or the program handles stays so.
            if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) {
                continue;
            }
            struct sigaction action {};
            action.sa_handler = removeAndEnd;
            action.sa_flags = SA_RESETHAND;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
    });
}

void DeviceLock::Release() {
    if (m_fd < 0) {
        return;
    }
    // Unlinked while still locked, so no one can take the lock on a file about to vanish unseen.
    // Another user's file (taken over from a holder that ended) stays in the sticky directory,
    // unlocked, for the next opener to take over in turn.
    ForgetHeldLockFile(m_file);
    ::unlink(m_file.c_str());
    ::close(m_fd);
    m_fd = -1;
    m_file.clear();
}

#endif

} // namespace tvk58
