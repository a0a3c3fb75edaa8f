// tvk58-sim: a simulated TVK58 module on a pseudo-terminal or a serial device. Frames end by the
// Modbus-RTU silence rule; replies go out after the configured latency, with the faults the
// command line asks for. Prints the device path as its first line and stops on SIGTERM/SIGINT.
#include "codec.h"
#include "sim_module.h"
#include "sim_options.h"
#include "sim_port.h"
#include "sim_text.h"
#include "tvk58_version.h"
#include "values.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <poll.h>
#include <random>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvk58::sim {
namespace {

using Us = std::uint64_t;

Us nowUs() {
    return Us(std::chrono::duration_cast<std::chrono::microseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count());
}

class Simulator {
public:
    Simulator(const Options& options, Port& port)
        : m_options(options), m_port(port), m_t0(nowUs()), m_module(options.module, 0),
          m_random(options.module.seed ^ 0x9E3779B9u), m_portLine(options.module.line) {
        scheduleGarbage(m_t0);
    }

    // Runs until a signal arrives on signalFd; false when the device went away.
    bool Run(int signalFd);

private:
    std::uint64_t ms(Us t) const { return (t - m_t0) / 1000; }
    void log(const char* what, const std::string& text) const;
    void frameEnded(Us now);
    void send(Us due, Bytes bytes, const char* what);
    void flushDue(Us now);
    void garbage(Us now);
    void scheduleGarbage(Us now);
    Us nextWake(Us now) const;
    // One character's time on the line at these settings; 0 unless --line-time.
    // What the master's characters take on the line: its own speed and stop bits, as it set the
    // pseudo-terminal, whatever the module listens with (a frame at another speed is short noise
    // to the module, not a long one).
    LineSettings heardLine() const {
        LineSettings heard = m_module.Line();
        if (const auto master = m_port.Observed(); master && master->speed > 0) {
            heard.baud = std::int32_t(master->speed);
            heard.stopPosition = master->twoStopBits ? 2 : 0;
        }
        return heard;
    }
    Us charUs(const LineSettings& line) const {
        return m_options.lineTime ? Us(BitsPerCharacter(line)) * 1000000 / Us(line.baud) : 0;
    }

    // A frame to send. Its byte i leaves when its character has crossed the line, at
    // due + (i + 1) * charUs; unpaced (charUs 0), all of it at due. Every queued frame goes out
    // at the port's present setting, which changes only once the queue is empty, so charUs is
    // the port's and not kept per frame.
    struct Outgoing {
        Us due;
        Bytes bytes;
        const char* what;
        std::size_t sent = 0;  // handed to the port so far
        std::size_t taken = 0; // of those, what the line took
        Us nextByte(Us charUs) const { return due + Us(sent + 1) * charUs; }
        Us end(Us charUs) const { return due + Us(bytes.size()) * charUs; }
    };

    const Options& m_options;
    Port& m_port;
    Us m_t0;
    Module m_module;
    std::minstd_rand m_random;
    LineSettings m_portLine; // what a device is set to
    Bytes m_rx;
    Us m_lastRx = 0; // when the last byte heard had crossed the line
    std::deque<Outgoing> m_out;
    unsigned m_replies = 0;
    Us m_nextGarbage = 0;
};

void Simulator::log(const char* what, const std::string& text) const {
    if (m_options.verbose) {
        const Us t = nowUs() - m_t0;
        std::fprintf(stderr, "tvk58-sim [%6llu.%03llu] %s %s\n", (unsigned long long)(t / 1000000),
                     (unsigned long long)(t / 1000 % 1000), what, text.c_str());
    }
}

void Simulator::scheduleGarbage(Us now) {
    const Us mean = Us(m_options.garbageEveryMs) * 1000;
    m_nextGarbage = now + mean / 2 + m_random() % (mean + 1);
}

void Simulator::send(Us due, Bytes bytes, const char* what) {
    // Frames leave one after another: nothing the module sends unasked cuts into a reply.
    if (!m_out.empty()) {
        due = std::max(due, m_out.back().end(charUs(m_portLine)));
    }
    m_out.push_back({due, std::move(bytes), what});
}

void Simulator::frameEnded(Us now) {
    Bytes frame;
    frame.swap(m_rx);
    log("rx", GetHEXString(frame));
    if (const auto master = m_port.Observed(); master && !Understands(m_module.Line(), *master)) {
        const ObservedLine& m = *master;
        log("--", "noise: master at " + std::to_string(m.speed) + (m.twoStopBits ? " 2 stop bits" : " 1 stop bit") +
                      (m.parityOdd ? ", odd" : "") + "; module at " + Describe(m_module.Line()));
        return;
    }
    Heard heard = m_module.Hear(frame, ms(now));
    log("--", heard.note);
    if (!heard.reply) {
        return;
    }
    Bytes reply = std::move(*heard.reply);
    ++m_replies; // exception replies count too
    if (m_options.dropEvery > 0 && m_replies % unsigned(m_options.dropEvery) == 0) {
        log("-- dropped, not sent:", GetHEXString(reply));
        return;
    }
    if (m_options.badCrcEvery > 0 && m_replies % unsigned(m_options.badCrcEvery) == 0) {
        reply.back() ^= 0xFF;
    }
    const Us due = now + Us(m_options.latencyMs) * 1000;
    if (m_options.splitMs > 0 && reply.size() > 1) {
        const auto half = reply.begin() + std::ptrdiff_t(reply.size() / 2);
        send(due, Bytes(reply.begin(), half), "tx (part 1)");
        send(due + Us(m_options.splitMs) * 1000, Bytes(half, reply.end()), "tx (part 2)");
    } else {
        send(due, std::move(reply), "tx");
    }
}

void Simulator::flushDue(Us now) {
    const Us pace = charUs(m_portLine);
    while (!m_out.empty() && m_out.front().due <= now) {
        Outgoing& out = m_out.front();
        if (m_options.silent) {
            log("-- silent, not sent:", GetHEXString(out.bytes));
            m_out.pop_front();
            continue;
        }
        // The characters that have crossed the line by now, as a UART hands them over; unpaced,
        // the whole frame. What the line does not take is lost, as on a line.
        const std::size_t from = out.sent;
        while (out.sent < out.bytes.size() && out.nextByte(pace) <= now) {
            ++out.sent;
        }
        if (out.sent > from) {
            out.taken += m_port.Write(
                Bytes(out.bytes.begin() + std::ptrdiff_t(from), out.bytes.begin() + std::ptrdiff_t(out.sent)), now);
        }
        if (out.sent < out.bytes.size()) {
            break;
        }
        log(out.what, GetHEXString(out.bytes) + (out.taken < out.bytes.size()
                                                     ? " (line took " + std::to_string(out.taken) + " bytes)"
                                                     : ""));
        m_out.pop_front();
    }
    // A new line setting takes effect once what confirmed it has gone out.
    if (m_out.empty() && !(m_portLine == m_module.Line())) {
        m_portLine = m_module.Line();
        if (!m_port.Configure(m_portLine)) {
            std::fprintf(stderr, "tvk58-sim: %s: %s\n",
                         Say(txt::kCannotSet, {m_port.path(), Describe(m_portLine)}).c_str(),
                         std::strerror(errno));
        }
    }
}

void Simulator::garbage(Us now) {
    if (m_options.garbageBytes <= 0 || now < m_nextGarbage) {
        return;
    }
    if (!m_rx.empty() || !m_out.empty()) {
        m_nextGarbage = now + 50000; // not across a request or its reply
        return;
    }
    Bytes noise(std::size_t(m_options.garbageBytes));
    for (auto& b : noise) {
        b = std::uint8_t(m_random());
    }
    send(now, std::move(noise), "tx garbage");
    scheduleGarbage(now);
}

Us Simulator::nextWake(Us now) const {
    Us wake = now + 1000000;
    if (!m_rx.empty()) {
        wake = std::min(wake, m_lastRx + FrameSilenceUs(m_module.Line()));
    }
    if (!m_out.empty()) {
        // The next character to cross the line: never before due, and at due unpaced.
        wake = std::min(wake, m_out.front().nextByte(charUs(m_portLine)));
    }
    if (const auto due = m_module.NextDue()) {
        wake = std::min(wake, m_t0 + *due * 1000);
    }
    if (m_options.garbageBytes > 0) {
        wake = std::min(wake, m_nextGarbage);
    }
    if (const auto stale = m_port.NextStale()) {
        wake = std::min(wake, *stale);
    }
    return std::max(wake, now);
}

bool Simulator::Run(int signalFd) {
    for (;;) {
        Us now = nowUs();
        if (!m_rx.empty() && now >= m_lastRx + FrameSilenceUs(m_module.Line())) {
            frameEnded(now);
        }
        if (auto frame = m_module.Poll(ms(now))) {
            send(now, std::move(*frame), "tx auto");
        }
        garbage(now);
        m_port.DropStale(now);
        flushDue(now);

        const Us wait = nextWake(now) - now;
        const timespec timeout{time_t(wait / 1000000), long(wait % 1000000) * 1000};
        pollfd fds[2] = {{m_port.fd(), POLLIN, 0}, {signalFd, POLLIN, 0}};
        if (::ppoll(fds, 2, &timeout, nullptr) < 0 && errno != EINTR) {
            std::fprintf(stderr, "tvk58-sim: poll: %s\n", std::strerror(errno));
            return false;
        }
        if (fds[1].revents & POLLIN) {
            return true;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const std::size_t before = m_rx.size();
            const bool hungUp = (fds[0].revents & (POLLHUP | POLLERR)) != 0;
            if (!m_port.Read(m_rx) || (hungUp && m_rx.size() == before)) {
                std::fprintf(stderr, "tvk58-sim: %s\n", Say(txt::kGone, {m_port.path()}).c_str());
                return false;
            }
            if (m_rx.size() > before) {
                // A pseudo-terminal hands a request over at once; a line takes its characters'
                // time, and the silence that ends the frame starts after the last of them.
                const Us at = nowUs();
                m_lastRx = std::max(at, m_lastRx) + Us(m_rx.size() - before) * charUs(heardLine());
            }
            // A line that never falls silent for longer than the longest frame is noise.
            if (m_rx.size() > kMaxRtuFrameBytes) {
                log("-- noise, dropped:", std::to_string(m_rx.size()) + " bytes");
                m_rx.clear();
            }
        }
    }
}

// The symbolic link the caller asked for, replacing a stale link but never another file.
bool makeLink(const std::string& link, const std::string& target) {
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "tvk58-sim: %s\n", Say(txt::kNotALink, {link}).c_str());
            return false;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "tvk58-sim: %s: %s\n", Say(txt::kCannotLink, {link}).c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

// Removes the link only while it still points to this simulator's device.
void removeLink(const std::string& link, const std::string& target) {
    char seen[4096];
    const ssize_t n = ::readlink(link.c_str(), seen, sizeof seen - 1);
    if (n >= 0 && std::string(seen, std::size_t(n)) == target) {
        ::unlink(link.c_str());
    }
}

} // namespace
} // namespace tvk58::sim

int main(int argc, char** argv) {
    using namespace tvk58::sim;
    Options options;
    std::string error;
    if (std::string asked; !ChooseLanguage(argc, argv, asked)) {
        std::fprintf(stderr, "tvk58-sim: %s\n", Say(txt::kBadLang, {asked}).c_str());
        return kExitUsage;
    }
    switch (ParseOptions(argc, argv, options, error)) {
    case Parsed::Help: std::fputs(Usage(argv[0]).c_str(), stdout); return 0;
    case Parsed::Version: std::printf("tvk58-sim %s\n", tvk58::kVersion); return 0;
    case Parsed::Error:
        std::fprintf(stderr, "tvk58-sim: %s\n", Say(txt::kSeeHelp, {error}).c_str());
        return kExitUsage;
    case Parsed::Run: break;
    }

    // The signals are taken as events of the loop, so the loop always ends at a clean point.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    std::signal(SIGPIPE, SIG_IGN); // a parent that stops reading our output must not kill us

    Port port;
    const bool opened = options.device.empty() ? port.OpenPty(options.module.line, error)
                                               : port.OpenDevice(options.device, options.module.line, error);
    if (signalFd < 0 || !opened) {
        std::fprintf(stderr, "tvk58-sim: %s\n", signalFd < 0 ? std::strerror(errno) : error.c_str());
        return kExitDevice;
    }
    if (!options.link.empty() && !makeLink(options.link, port.path())) {
        return kExitDevice;
    }
    std::printf("%s\n", port.path().c_str());
    std::fflush(stdout);
    if (options.verbose) {
        std::fprintf(stderr, "tvk58-sim: station %d, %s on %s, ID %u, %s%s\n", options.module.station,
                     Describe(options.module.line).c_str(), port.path().c_str(), unsigned(options.module.id),
                     tvk58::DecimalText(options.module.temperature).c_str(), options.module.steady ? " steady" : "");
    }

    Simulator simulator(options, port);
    const bool clean = simulator.Run(signalFd);
    if (!options.link.empty()) {
        removeLink(options.link, port.path());
    }
    ::close(signalFd);
    return clean ? 0 : kExitDevice;
}
