// Ctrl+C, SIGTERM and SIGHUP for the commands that change a module. The first signal only asks
// the command to stop at its next stopping point and says so; the second ends the program at
// once, writing the last words the command published, so that even then the user learns what
// the module was left with.
#pragma once

#include <QByteArray>

#include <csignal>

namespace tvk58::cli {

// The handlers, for as long as this lives; the previous ones come back after it.
class SignalGuard {
public:
    SignalGuard();
    ~SignalGuard();
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;
};

// A first signal has come.
bool StopRequested();

// The exit code of a run a signal cut short, as a shell gives it: 128 + the number of the signal
// that came first (130 Ctrl+C, 129 SIGHUP, 143 SIGTERM); 130 before any came.
int InterruptedExit();
// exit itself, or that code for an interrupted run.
int ExitCodeOf(int exit);

// Sleeps for ns nanoseconds, or less when a first signal comes meanwhile or has come already; a
// signal just before the sleep ends it too, instead of being noticed only after it.
void SleepUnlessStopped(long long ns);

// What the program says if a signal comes now: ack when the first one does (the command goes on
// to its stopping point), out and err when the second one does (the program ends, exit
// InterruptedExit()).
struct LastWords {
    QByteArray ack;
    QByteArray out;
    QByteArray err;
};
// Replaces what the handler would write; the handler never sees a half-made text.
void PublishLastWords(LastWords words);

// The signals wait while the main flow prints, so that a second signal in the middle of it does
// not print the same again; one that came meanwhile is handled when this ends.
class QuietSignals {
public:
    QuietSignals();
    ~QuietSignals();
    QuietSignals(const QuietSignals&) = delete;
    QuietSignals& operator=(const QuietSignals&) = delete;

private:
    sigset_t m_old;
};

} // namespace tvk58::cli
