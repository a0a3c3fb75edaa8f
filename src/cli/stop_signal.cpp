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
};

// Two copies: the main flow fills the one the handler does not look at, then turns the handler to
// it. Only the main thread publishes (production's port workers publish nothing), so the handler
// finds the copy it is pointed at whole.
Words g_words[2];
std::atomic<int> g_current{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads it");
// Read by every port's worker, set by the handler in whichever thread the signal lands.
std::atomic<int> g_signals{0};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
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

// Only write(2), _exit(2) and plain loads and stores of memory nobody changes meanwhile: every
// text was made by the main flow beforehand.
void onSignal(int) {
    const int savedErrno = errno;
    const Words& words = g_words[g_current.load(std::memory_order_acquire)];
    if (g_signals.load() == 0) {
        g_signals.store(1);
        writeAll(STDERR_FILENO, words.ack);
        errno = savedErrno;
        return;
    }
    writeAll(STDOUT_FILENO, words.out);
    writeAll(STDERR_FILENO, words.err);
    RemoveHeldLockFiles(); // _exit skips the port's closing
    ::_exit(kExitInterrupted);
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
    g_words[idle] =
        Words{words.ack.toStdString(), words.out.toStdString(), words.err.toStdString()};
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
