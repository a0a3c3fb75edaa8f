// A simulated module served from inside the test on a pseudo-terminal the test holds: the
// simulator's own module logic, plus what tvk58-sim cannot be told from its command line: a
// hardware ID of its own, a steady process temperature to which the module adds its sensor
// calibration as a real one does, and a firmware that ignores the restart code.
#pragma once

#include "codec.h"
#include "module.h"
#include "pty_master.h"
#include "sim_module.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tvk58::test {

class UnitPeer {
public:
    struct Settings {
        std::uint16_t id = 0x3A7C;
        double temperature = 23.5;
        bool ignoreRestart = false;
    };

    explicit UnitPeer(Settings settings) : m_settings(settings) {}
    ~UnitPeer() { stop(); }
    UnitPeer(const UnitPeer&) = delete;
    UnitPeer& operator=(const UnitPeer&) = delete;

    bool start() {
        if (!m_line.ok()) {
            return false;
        }
        // Held open so that the master side never reads a hang-up between two clients.
        m_slave = ::open(m_line.path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        m_module = std::make_unique<sim::Module>(sim::ModuleConfig{}, nowMs());
        m_thread = std::thread([this] { serve(); });
        return m_slave >= 0;
    }
    QString path() const { return m_line.path(); }

    // Unplugged: the pseudo-terminal goes away.
    void stop() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        m_line.close();
        if (m_slave >= 0) {
            ::close(m_slave);
            m_slave = -1;
        }
    }

private:
    static std::uint64_t nowMs() {
        return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
    }

    static Bytes withValue(const Bytes& reply, std::uint16_t value) {
        Bytes body(reply.begin(), reply.end() - 2);
        body[3] = std::uint8_t(value >> 8);
        body[4] = std::uint8_t(value & 0xFF);
        return AppendCRC(body);
    }

    std::optional<Bytes> answer(const Bytes& frame) {
        const bool ours = frame.size() == 8 && CheckCRC(frame);
        const std::uint16_t reg = ours ? std::uint16_t(frame[2] << 8 | frame[3]) : 0;
        if (ours && m_settings.ignoreRestart && frame[1] == module::kFnWriteSingle && reg == module::kRegRestart) {
            Bytes echo(frame.begin(), frame.begin() + 6);
            echo[0] = m_module->Station();
            return AppendCRC(echo); // taken, and then nothing happens
        }
        auto reply = m_module->Hear(frame, nowMs()).reply;
        if (!reply || reply->size() != 7 || frame[1] != module::kFnReadHolding) {
            return reply;
        }
        if (reg == module::kRegId) {
            return withValue(*reply, m_settings.id);
        }
        if (reg == module::kRegTemperature) {
            const auto offset = std::int16_t(m_module->Value(module::kRegSensorCalibration).value_or(0));
            return withValue(*reply, std::uint16_t(std::lround(m_settings.temperature * 10) + offset));
        }
        return reply;
    }

    void serve() {
        Bytes frame;
        while (!m_stop) {
            pollfd pfd{m_line.fd(), POLLIN, 0};
            // A frame ends after a silence of a few characters.
            const int ready = ::poll(&pfd, 1, frame.empty() ? 20 : 3);
            if (ready > 0 && (pfd.revents & POLLIN)) {
                std::uint8_t buffer[256];
                const ssize_t n = ::read(m_line.fd(), buffer, sizeof buffer);
                if (n > 0) {
                    frame.insert(frame.end(), buffer, buffer + n);
                }
                continue;
            }
            if (!frame.empty()) {
                if (const auto reply = answer(frame)) {
                    m_line.write(QByteArray(reinterpret_cast<const char*>(reply->data()), qsizetype(reply->size())));
                }
                frame.clear();
            }
        }
    }

    Settings m_settings;
    PtyMaster m_line;
    int m_slave = -1;
    std::unique_ptr<sim::Module> m_module;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

} // namespace tvk58::test
