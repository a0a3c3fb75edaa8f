// tvk58-echo-relay: an RS-485 adapter that hears itself, between the tool and a module. Every byte
// the tool writes comes straight back to the tool before it goes on to the module, as a two-wire
// adapter without echo suppression delivers it; the module's bytes go to the tool. The tool's
// line settings are carried to the module side, so a simulated module still checks them. Given
// --module more than once it is a bus: the tool's bytes go to every module, and every module's
// frame comes to the tool whole, once the module has fallen silent for 3.5 characters, one after
// another in the order they end (modules that answer at other times, rather than collide); with
// --overlap each module's bytes come as they come, so two answering at once garble each other.
#include "pty_settings.h"
#include "sim_port.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <memory>
#include <string>
#include <vector>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

using tvk58::Bytes;

std::uint64_t nowUs() {
    return std::uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

const char kUsage[] = "usage: tvk58-echo-relay --module PATH [--module PATH ...] [--no-echo]\n"
                      "  --module PATH  the module's device (the path tvk58-sim printed); several: one bus\n"
                      "  --no-echo      a plain relay: the tool does not hear its own bytes\n"
                      "  --overlap      several modules: their bytes reach the tool as they come, so two answering\n"
                      "                 at once overlap and garble each other as on a bus\n"
                      "Prints the tool's device path as its first line; stops on SIGTERM/SIGINT.\n";

// The module side takes what the tool set on its side; PARENB does not survive on a pty, PARODD
// does. The speed set, or 0.
unsigned carryLineSettings(int toolMaster, int module) {
    tvk58_pty_settings seen{};
    if (tvk58_read_pty_settings(toolMaster, &seen) == 0) {
        const int parity = seen.parity_odd ? 1 : seen.parity_enabled ? 2 : 0;
        tvk58_set_line_settings(module, seen.speed, seen.two_stop_bits, parity);
        return seen.speed;
    }
    return 0;
}

// A module's frame on the bus, from its first byte to its last.
struct Pending {
    Bytes bytes;
    std::uint64_t lastUs = 0;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> modulePaths;
    bool echo = true;
    bool overlap = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--module" && i + 1 < argc) {
            modulePaths.push_back(argv[++i]);
        } else if (arg == "--no-echo") {
            echo = false;
        } else if (arg == "--overlap") {
            overlap = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "tvk58-echo-relay: unexpected %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (modulePaths.empty()) {
        std::fprintf(stderr, "tvk58-echo-relay: --module PATH is needed\n%s", kUsage);
        return 2;
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&stopSignals, s);
    }
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int signalFd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);

    std::vector<std::unique_ptr<tvk58::sim::Port>> modules;
    std::string error;
    for (const std::string& path : modulePaths) {
        modules.push_back(std::make_unique<tvk58::sim::Port>());
        if (!modules.back()->OpenDevice(path, tvk58::sim::LineSettings{}, error)) {
            std::fprintf(stderr, "tvk58-echo-relay: %s\n", error.c_str());
            return 1;
        }
    }
    // The tool's side keeps its slave open between clients, and drops what nobody reads, as the
    // simulator's own pseudo-terminal does.
    tvk58::sim::Port tool;
    if (!tool.OpenPty(tvk58::sim::LineSettings{}, error)) {
        std::fprintf(stderr, "tvk58-echo-relay: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", tool.path().c_str());
    std::fflush(stdout);
    std::vector<Pending> pending(modules.size());
    std::uint64_t silenceUs = 4011; // 3.5 eleven-bit characters at 9600 bit/s

    for (;;) {
        std::uint64_t now = nowUs();
        tool.DropStale(now);
        int waitMs = -1;
        if (const auto stale = tool.NextStale()) {
            waitMs = int((std::max(*stale, now) - now) / 1000 + 1);
        }
        for (const Pending& frame : pending) {
            if (!frame.bytes.empty()) {
                const int ends = int((std::max(frame.lastUs + silenceUs, now) - now) / 1000 + 1);
                waitMs = waitMs < 0 ? ends : std::min(waitMs, ends);
            }
        }
        std::vector<pollfd> fds{{tool.fd(), POLLIN, 0}, {signalFd, POLLIN, 0}};
        for (const auto& module : modules) {
            fds.push_back({module->fd(), POLLIN, 0});
        }
        if (::poll(fds.data(), nfds_t(fds.size()), waitMs) < 0 && errno != EINTR) {
            std::fprintf(stderr, "tvk58-echo-relay: poll: %s\n", std::strerror(errno));
            return 1;
        }
        if (fds[1].revents & POLLIN) {
            return 0;
        }
        now = nowUs();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            Bytes fromTool;
            if (!tool.Read(fromTool)) {
                std::fprintf(stderr, "tvk58-echo-relay: %s failed: %s\n", tool.path().c_str(), std::strerror(errno));
                return 1;
            }
            if (!fromTool.empty()) {
                if (echo) {
                    tool.Write(fromTool, now);
                }
                for (const auto& module : modules) {
                    if (const unsigned speed = carryLineSettings(tool.fd(), module->fd())) {
                        silenceUs = speed > 19200 ? 1750 : 3500u * 11u * 1000u / speed + 1;
                    }
                    module->Write(fromTool, now);
                }
            }
        }
        for (std::size_t m = 0; m < modules.size(); ++m) {
            const short revents = fds[2 + m].revents;
            if (!(revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            // A hung-up terminal reads 0 for ever: the module's master side has closed.
            Bytes fromModule;
            const bool hungUp = (revents & (POLLHUP | POLLERR)) != 0;
            if (!modules[m]->Read(fromModule) || (hungUp && fromModule.empty())) {
                std::fprintf(stderr, "tvk58-echo-relay: %s has gone away\n", modulePaths[m].c_str());
                return 1;
            }
            if (modules.size() == 1 || overlap) {
                tool.Write(fromModule, now);
            } else if (!fromModule.empty()) {
                pending[m].bytes.insert(pending[m].bytes.end(), fromModule.begin(), fromModule.end());
                pending[m].lastUs = now;
            }
        }
        for (Pending& frame : pending) {
            if (!frame.bytes.empty() && now >= frame.lastUs + silenceUs) {
                tool.Write(frame.bytes, now);
                frame.bytes.clear();
            }
        }
    }
}
