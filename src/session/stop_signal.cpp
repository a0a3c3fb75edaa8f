#include "stop_signal.h"

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "device_lock.h"
#include "session.h"

namespace tvk58::cli {

namespace {

struct Words {
    std::string ack;
    std::string out;
    std::string err;
    // Where out's "exit" holds the three digits of an interrupted run's code, made before the
    // signal was known; npos when it holds none.
    std::size_t exitDigits = std::string::npos;
};

// Two copies: the main flow fills the one the handler does not look at, then turns the handler to
// it. Only the main thread publishes (production's port workers publish nothing), so the handler
// finds the copy it is pointed at whole.
Words g_words[2];
std::atomic<int> g_current{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads it");
// Read by every port's worker, set by the handler in whichever thread the signal lands.
std::atomic<int> g_signals{0};
// The signal that interrupted the run (the first); 0 before one came.
std::atomic<int> g_firstSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler sets it");

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void writeAll(int fd, const char* p, std::size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        p += n;
        left -= std::size_t(n);
    }
}

void writeAll(int fd, const std::string& text) {
    writeAll(fd, text.data(), text.size());
}

// Only write(2), _exit(2) and plain loads and stores of memory nobody changes meanwhile: every
// text was made by the main flow beforehand.
void onSignal(int signal) {
    const int savedErrno = errno;
    const Words& words = g_words[g_current.load(std::memory_order_acquire)];
    if (g_signals.load() == 0) {
        g_firstSignal.store(signal);
        g_signals.store(1);
        writeAll(STDERR_FILENO, words.ack);
        errno = savedErrno;
        return;
    }
    const int code = InterruptedExit();
    if (words.exitDigits == std::string::npos) {
        writeAll(STDOUT_FILENO, words.out);
    } else {
        const char digits[3] = {char('0' + code / 100), char('0' + code / 10 % 10),
                                char('0' + code % 10)};
        writeAll(STDOUT_FILENO, words.out.data(), words.exitDigits);
        writeAll(STDOUT_FILENO, digits, 3);
        writeAll(STDOUT_FILENO, words.out.data() + words.exitDigits + 3,
                 words.out.size() - words.exitDigits - 3);
    }
    writeAll(STDERR_FILENO, words.err);
    RemoveHeldLockFiles(); // _exit skips the port's closing
    ::_exit(code);
}

sigset_t signalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals) {
        sigaddset(&set, s);
    }
    return set;
}

struct sigaction g_previous[std::size(kSignals)];

} // namespace

SignalGuard::SignalGuard() {
    g_signals.store(0);
    PublishLastWords({});
    struct sigaction action {};
    action.sa_handler = onSignal;
    // One handler at a time: a SIGTERM during the handling of a Ctrl+C waits its turn and then
    // counts as the second. SA_RESTART keeps the main flow's own writes from failing with EINTR;
    // a wait for the line (poll) still returns early, and the exchange simply waits again.
    action.sa_mask = signalSet();
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    }
}

SignalGuard::~SignalGuard() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    }
}

int InterruptedExit() {
    const int signal = g_firstSignal.load();
    return 128 + (signal != 0 ? signal : SIGINT);
}

int ExitCodeOf(int exit) {
    return exit == kExitInterrupted ? InterruptedExit() : exit;
}

bool StopRequested() {
    return g_signals.load() != 0;
}

void SleepUnlessStopped(long long ns) {
    // The signals are held back from the check until ppoll, which lets them in and sleeps in one
    // step, so none can come between the two unseen.
    const sigset_t set = signalSet();
    sigset_t open;
    ::sigprocmask(SIG_BLOCK, &set, &open);
    if (g_signals == 0 && ns > 0) {
        const timespec wait{time_t(ns / 1000000000), long(ns % 1000000000)};
        ::ppoll(nullptr, 0, &wait, &open);
    }
    ::sigprocmask(SIG_SETMASK, &open, nullptr);
}

void PublishLastWords(LastWords words) {
    const int idle = 1 - g_current.load(std::memory_order_relaxed);
    Words made{words.ack.toStdString(), words.out.toStdString(), words.err.toStdString()};
    // A document made before any signal says 130; the handler puts the code of the signal that
    // came.
    static const std::string kExitKey = "\n    \"exit\": ";
    if (const std::size_t at = made.out.find(kExitKey);
        at != std::string::npos && g_firstSignal.load() == 0 &&
        made.out.compare(at + kExitKey.size(), 3, "130") == 0) {
        made.exitDigits = at + kExitKey.size();
    }
    g_words[idle] = std::move(made);
    g_current.store(idle, std::memory_order_release);
}

QuietSignals::QuietSignals() {
    const sigset_t set = signalSet();
    ::sigprocmask(SIG_BLOCK, &set, &m_old);
}

QuietSignals::~QuietSignals() {
    ::sigprocmask(SIG_SETMASK, &m_old, nullptr);
}

} // namespace tvk58::cli
