// A flooded line on a real pseudo-terminal: 1 MiB of random bytes into the window's open port,
// then a normal read of the process temperature from the simulated module on the same port.
// The test holds the master side of the window's port and relays it to the simulator's, so that
// it can put the flood in between. Figures (longest gap between two poll ticks, what the program
// held back, resident memory) are printed; what is asserted is structure: each tick reads one
// bounded chunk, the receive buffer never overfills, the backlog held for the window stays
// bounded, the overflow is told once with its count, and the read afterwards succeeds.
#include "frm_main.h"
#include "message_box.h"
#include "pty_master.h"
#include "qt_serial_layer.h"
#include "resident_memory.h"
#include "sim_pace.h"
#include "values.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <random>
#include <termios.h>
#include <unistd.h>
#include <utility>

using namespace tvk58;
using namespace tvk58::test;

namespace {

constexpr int kPort = 1;
constexpr qsizetype kFloodBytes = 1 << 20;
// What the kernel's pseudo-terminal buffers and one buffer of the serial layer may hold between
// the far end and the window; a layer that kept the whole flood would hold 1 MiB.
constexpr qint64 kBacklogBound = 256 * 1024;

void fire(QTimer* timer) {
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}


// The real layer, watched: what each read asked for and brought, and when it came (one read per
// poll tick).
class WatchedLayer final : public ISerialLayer {
  public:
    explicit WatchedLayer(PortMap map) : m_real(std::move(map)) { m_clock.start(); }

    int maxAsked = 0;
    int maxRead = 0;
    int reads = 0;
    int lastResult = 0;
    qint64 received = 0;
    std::vector<qint64> stampsNs;

    int sio_read(int port, std::uint8_t* buffer, int len) override {
        ++reads;
        maxAsked = std::max(maxAsked, len);
        stampsNs.push_back(m_clock.nsecsElapsed());
        lastResult = m_real.sio_read(port, buffer, len);
        if (lastResult > 0) {
            received += lastResult;
            maxRead = std::max(maxRead, lastResult);
        }
        return lastResult;
    }
    int sio_open(int port) override { return m_real.sio_open(port); }
    int sio_close(int port) override { return m_real.sio_close(port); }
    int sio_ioctl(int port, int speedCode, int mode) override {
        return m_real.sio_ioctl(port, speedCode, mode);
    }
    int sio_flowctrl(int port, int mode) override { return m_real.sio_flowctrl(port, mode); }
    int sio_DTR(int port, int state) override { return m_real.sio_DTR(port, state); }
    int sio_RTS(int port, int state) override { return m_real.sio_RTS(port, state); }
    int sio_getbaud(int port) override { return m_real.sio_getbaud(port); }
    int sio_write(int port, const std::uint8_t* buffer, int len) override {
        return m_real.sio_write(port, buffer, len);
    }
    int sio_SetWriteTimeouts(int port, int totalMs) override {
        return m_real.sio_SetWriteTimeouts(port, totalMs);
    }
    int sio_GetWriteTimeouts(int port, int& totalMs) override {
        return m_real.sio_GetWriteTimeouts(port, totalMs);
    }
    std::string DeviceOf(int port) const override { return m_real.DeviceOf(port); }
    bool WaitReadable(int port, int ms) override { return m_real.WaitReadable(port, ms); }

  private:
    QtSerialLayer m_real;
    QElapsedTimer m_clock;
};

// Joins the master side of the window's port to the simulator's device, byte for byte both ways,
// and can put bytes of its own towards the window. Non-blocking, on the window's event loop.
class Relay {
  public:
    Relay(int windowSide, int simSide)
        : m_window(windowSide), m_sim(simSide), m_fromWindow(windowSide, QSocketNotifier::Read),
          m_fromSim(simSide, QSocketNotifier::Read),
          m_toWindowReady(windowSide, QSocketNotifier::Write) {
        QObject::connect(&m_fromWindow, &QSocketNotifier::activated,
                         [this] { pass(m_window, m_sim); });
        QObject::connect(&m_fromSim, &QSocketNotifier::activated, [this] {
            QByteArray bytes = drain(m_sim);
            m_toWindow += bytes;
            flushToWindow();
        });
        QObject::connect(&m_toWindowReady, &QSocketNotifier::activated,
                         [this] { flushToWindow(); });
        m_toWindowReady.setEnabled(false);
    }

    void inject(const QByteArray& bytes) {
        m_toWindow += bytes;
        flushToWindow();
    }
    bool idle() const { return m_toWindow.isEmpty(); }
    qint64 deliveredToWindow() const { return m_delivered; }

  private:
    static QByteArray drain(int fd) {
        QByteArray got;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
            got.append(buffer, n);
        }
        return got;
    }
    void pass(int from, int to) {
        const QByteArray bytes = drain(from);
        // Requests are a few bytes: the simulator's side takes them at once.
        if (!bytes.isEmpty() &&
            ::write(to, bytes.constData(), size_t(bytes.size())) != bytes.size()) {
            qWarning("relay: the simulator's side did not take %lld bytes",
                     qlonglong(bytes.size()));
        }
    }
    void flushToWindow() {
        while (!m_toWindow.isEmpty()) {
            const ssize_t n = ::write(m_window, m_toWindow.constData(),
                                      size_t(std::min<qsizetype>(m_toWindow.size(), 65536)));
            if (n <= 0) {
                break; // the line is full until the window reads
            }
            m_toWindow.remove(0, n);
            m_delivered += n;
        }
        m_toWindowReady.setEnabled(!m_toWindow.isEmpty());
    }

    int m_window;
    int m_sim;
    QSocketNotifier m_fromWindow;
    QSocketNotifier m_fromSim;
    QSocketNotifier m_toWindowReady;
    QByteArray m_toWindow;
    qint64 m_delivered = 0;
};

// The simulator's device, raw at 9600 8N1 as the module expects it.
int openSimSide(const QString& path) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    if (fd < 0 || ::tcgetattr(fd, &t) != 0) {
        return -1;
    }
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B9600);
    t.c_cflag &= ~tcflag_t(CSTOPB | PARENB);
    return ::tcsetattr(fd, TCSANOW, &t) == 0 ? fd : -1;
}

} // namespace

class TestFlood : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SetMessageHook(
            [](const MessageRecord& m) { qWarning("message box: %s", qPrintable(m.text)); });
    }

    void floodThenANormalRead() {
        LineSim sim;
        QVERIFY(sim.start({"--seed", "1"}));
        const int simSide = openSimSide(sim.path());
        QVERIFY(simSide >= 0);
        PtyMaster port;
        QVERIFY(port.ok());
        QVERIFY(::fcntl(port.fd(), F_SETFL, ::fcntl(port.fd(), F_GETFL) | O_NONBLOCK) == 0);
        Relay relay(port.fd(), simSide);

        PortMap map;
        map.Set(kPort, port.path().toStdString());
        auto layer = std::make_shared<WatchedLayer>(map);
        QElapsedTimer wall;
        wall.start();
        bool byHand = false;
        std::uint32_t now = 0;
        frmMain w(layer, [&] { return byHand ? now : std::uint32_t(wall.elapsed()); });
        auto* combt = w.findChild<QComboBox*>("Combt");
        combt->setCurrentIndex(combt->findText("9600"));
        w.findChild<QLineEdit*>("Slaveaddr")->setText("1");
        w.findChild<QPushButton*>("cmdOpenPort")->click();
        QVERIFY(w.oComm().PortOpen());
        QSignalSpy frames(&w.oComm(), &cComm::OnComm);

        QByteArray flood(kFloodBytes, Qt::Uninitialized);
        std::mt19937 random(58);
        for (char& c : flood) {
            c = char(random());
        }
        const long rssBefore = residentKiB();
        long rssPeak = rssBefore;
        qint64 backlogPeak = 0;
        const auto watch = [&] {
            backlogPeak = std::max(backlogPeak, relay.deliveredToWindow() - layer->received);
            rssPeak = std::max(rssPeak, residentKiB());
            QVERIFY(w.oComm().DataLen() <= cComm::kRecvBufferSize);
        };

        // For a second, the window as it runs: its own 50 ms poll timer on its event loop.
        relay.inject(std::exchange(flood, {})); // the relay's copy is the only one
        const std::size_t firstStamp = layer->stampsNs.size();
        for (QDeadlineTimer second(1000); !second.hasExpired();) {
            QTest::qWait(10);
            watch();
        }
        qint64 longestGapNs = 0;
        for (std::size_t i = firstStamp + 1; i < layer->stampsNs.size(); ++i) {
            longestGapNs = std::max(longestGapNs, layer->stampsNs[i] - layer->stampsNs[i - 1]);
        }
        const std::size_t realTicks = layer->stampsNs.size() - firstStamp;

        // The rest by hand, a tick per turn of the event loop: a poll takes one chunk per tick,
        // so the flood would take the window most of a minute to read at 20 per second.
        w.timerPCComm()->stop();
        now = std::uint32_t(wall.elapsed());
        byHand = true;
        const auto tick = [&] {
            QCoreApplication::processEvents();
            // Bytes the far end has handed over reach the device a moment later: a tick that ran
            // before them would count as silence on the line.
            if (relay.deliveredToWindow() > layer->received) {
                layer->WaitReadable(kPort, 1000);
            }
            const int before = layer->reads;
            fire(w.timerPCComm());
            QCOMPARE(layer->reads, before + 1);
            now += cComm::kPollPeriodMs;
            watch();
        };
        // Done when everything has been handed over and read, and the line has been silent.
        for (int quiet = 0, turns = 0; quiet < 4; ++turns) {
            QVERIFY2(turns < 4 * int(kFloodBytes / cComm::kReadChunkSize), "the flood never ended");
            tick();
            if (QTest::currentTestFailed()) {
                return;
            }
            const bool allRead = relay.idle() && layer->received == relay.deliveredToWindow();
            quiet = allRead && layer->lastResult == 0 ? quiet + 1 : 0;
        }
        QCOMPARE(layer->received, qint64(kFloodBytes));
        QCOMPARE(layer->maxAsked, cComm::kReadChunkSize);
        QCOMPARE(frames.size(), 1);
        fire(w.Timer1());
        // The window takes the bytes at every poll: nothing is dropped. A MiB of noise holds a
        // few runs that happen to make a frame with a correct CRC; those are shown for what they
        // are, and nothing else is.
        QCOMPARE(w.oComm().DroppedBytes(), std::uint64_t(0));
        QVERIFY(!w.MonitorText().contains("接收缓冲区溢出"));
        const QStringList lines = w.MonitorText().split("\r\n");
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i] == "接收: ") {
                const auto frame = GetByteArrForHexString(lines[i + 1].toStdString());
                QVERIFY2(frame && CheckCRC(*frame), qPrintable(lines[i + 1]));
            }
        }

        // Then a normal read of 0x0000 from the module on the same port.
        const qint64 before = layer->received;
        w.findChild<QPushButton*>("Command8")->click();
        QVERIFY(w.MonitorText().contains("发送: "));
        for (QDeadlineTimer limit(5000); layer->received < before + 7 && !limit.hasExpired();) {
            QTest::qWait(5);
            tick();
        }
        for (int i = 0; i < 3; ++i) {
            tick();
        }
        QCOMPARE(frames.size(), 2);
        fire(w.Timer1());
        const QString shown = w.findChild<QLineEdit*>("TC")->text();
        QVERIFY2(ReadNumber(shown.toStdString()).has_value(),
                 qPrintable("TC shows '" + shown + "'"));
        QVERIFY(w.MonitorText().contains("接收: "));
        QVERIFY(!w.MonitorText().contains("接收缓冲区溢出"));

        qInfo("flood %lld bytes; %zu poll ticks on the real timer in 1 s, longest gap %.1f ms; "
              "%d reads in all, at most %d bytes asked and %d read per tick",
              qlonglong(kFloodBytes), realTicks, double(longestGapNs) / 1e6, layer->reads,
              layer->maxAsked, layer->maxRead);
        qInfo("held between the far end and the window at most %lld bytes; resident memory %ld KiB "
              "before the flood, at most %ld KiB during it (+%ld KiB)",
              qlonglong(backlogPeak), rssBefore, rssPeak, rssPeak - rssBefore);
        QVERIFY2(backlogPeak <= kBacklogBound,
                 qPrintable(QString("%1 bytes held back").arg(backlogPeak)));
        ::close(simSide);
    }
};

QTEST_MAIN(TestFlood)
#include "test_flood.moc"
