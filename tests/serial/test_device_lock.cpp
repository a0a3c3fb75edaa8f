// One device, one opener, whatever name it is opened by: two port objects of one process and two
// tvk58-cli processes on a pseudo-terminal and a symlink to it; the holder named, the device free
// again after a close, a loss or the holder's end; and a program that knows nothing of the lock
// shut out by the terminal's exclusive flag.
#include "cli_run.h"
#include "device_lock.h"
#include "pty_master.h"
#include "qt_serial_layer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace tvk58;
using namespace tvk58::test;

namespace {

constexpr int kPort = 3;

long ownPid() { return long(QCoreApplication::applicationPid()); }

std::unique_ptr<QtSerialLayer> layerOn(const QString& device) {
    PortMap map;
    map.Set(kPort, device.toStdString());
    return std::make_unique<QtSerialLayer>(map);
}

// Whether the terminal is in exclusive mode (TIOCEXCL): asked on a descriptor of our own, since
// the flag belongs to the terminal, not to the descriptor that set it. Root may open it anyway.
int exclusiveFlag(const QString& device) {
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return -errno;
    }
    int exclusive = -1;
    const int asked = ::ioctl(fd, TIOCGEXCL, &exclusive);
    ::close(fd);
    return asked == 0 ? exclusive : -errno;
}

// Waits for the simulated module to log a request it heard: the program that sent it has the
// device open.
bool heardRequest(QProcess& sim) {
    sim.setReadChannel(QProcess::StandardError);
    QByteArray log;
    QDeadlineTimer deadline(20000);
    while (!log.contains(" rx ") && sim.state() == QProcess::Running && !deadline.hasExpired()) {
        sim.waitForReadyRead(int(deadline.remainingTime()));
        log += sim.readAllStandardError();
    }
    return log.contains(" rx ");
}

} // namespace

class TestDeviceLock : public QObject {
    Q_OBJECT

private slots:
    void secondNameIsRefused_data() {
        QTest::addColumn<bool>("firstByLink");
        QTest::addColumn<bool>("secondByLink");
        QTest::newRow("pts, then link") << false << true;
        QTest::newRow("link, then pts") << true << false;
        QTest::newRow("pts, then pts") << false << false;
    }
    void secondNameIsRefused() {
        QFETCH(bool, firstByLink);
        QFETCH(bool, secondByLink);
        LinkedPty pty;
        QVERIFY(pty.ok());
        const QString link = pty.link();

        auto first = layerOn(firstByLink ? link : pty.path());
        auto second = layerOn(secondByLink ? link : pty.path());
        QCOMPARE(first->sio_open(kPort), int(kSioOk));
        QCOMPARE(first->HolderOf(kPort), std::nullopt);
        QCOMPARE(second->sio_open(kPort), int(kSioInUse));
        QCOMPARE(second->LastOpenResult(kPort), int(kSioInUse));
        QCOMPARE(second->HolderOf(kPort), std::optional<long>(ownPid()));

        // The one that got in has the line to itself.
        const std::uint8_t frame[] = {0x01, 0x03, 0x00, 0x21};
        QCOMPARE(first->sio_write(kPort, frame, int(sizeof frame)), int(sizeof frame));
        QCOMPARE(pty.read(), QByteArray(reinterpret_cast<const char*>(frame), sizeof frame));

        QCOMPARE(first->sio_close(kPort), int(kSioOk));
        QCOMPARE(second->sio_open(kPort), int(kSioOk));
        QCOMPARE(second->LastOpenResult(kPort), int(kSioOk));
        QCOMPARE(second->HolderOf(kPort), std::nullopt);
        QCOMPARE(first->sio_open(kPort), int(kSioInUse));
    }

    void twoNumbersOfOneLayer() {
        LinkedPty pty;
        QVERIFY(pty.ok());
        const QString link = pty.link();
        PortMap map;
        map.Set(1, pty.path().toStdString());
        map.Set(2, link.toStdString());
        QtSerialLayer layer(map);
        QCOMPARE(layer.sio_open(1), int(kSioOk));
        QCOMPARE(layer.sio_open(2), int(kSioInUse));
        QCOMPARE(layer.HolderOf(2), std::optional<long>(ownPid()));
    }

    void lostDeviceLetsGo() {
        auto pty = std::make_unique<PtyMaster>();
        QVERIFY(pty->ok());
        const std::string real = DeviceLock::RealPath(pty->path().toStdString());
        auto layer = layerOn(pty->path());
        QCOMPARE(layer->sio_open(kPort), int(kSioOk));
        DeviceLock probe;
        QCOMPARE(probe.Acquire(real), DeviceLock::State::Busy);
        QCOMPARE(probe.Holder(), std::optional<long>(ownPid()));
        QVERIFY(QFile::exists(QString::fromStdString(DeviceLock::LockFileOf(real))));

        pty.reset(); // the far end goes away, as an adapter pulled
        std::uint8_t buffer[16];
        QCOMPARE(layer->sio_read(kPort, buffer, int(sizeof buffer)), int(kSioLost));
        QVERIFY(!QFile::exists(QString::fromStdString(DeviceLock::LockFileOf(real))));
        QCOMPARE(probe.Acquire(real), DeviceLock::State::Held);
    }

    // While the port is held the terminal is in exclusive mode, which keeps out every other
    // opener without CAP_SYS_ADMIN (programs that know nothing of the lock file); once it is
    // closed the mode is gone.
    void exclusiveAgainstOtherPrograms_data() {
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("exclusive");
        QTest::newRow("held") << true << 1;
        QTest::newRow("closed again") << false << 0;
    }
    void exclusiveAgainstOtherPrograms() {
        QFETCH(bool, held);
        QFETCH(int, exclusive);
        PtyMaster pty;
        QVERIFY(pty.ok());
        auto layer = layerOn(pty.path());
        QCOMPARE(layer->sio_open(kPort), int(kSioOk));
        if (!held) {
            QCOMPARE(layer->sio_close(kPort), int(kSioOk));
        }
        QCOMPARE(exclusiveFlag(pty.path()), exclusive);
    }

    // tvk58-cli on a device held by the other name, by another tvk58-cli or by a port object of
    // this process: refused, exit 4, the holding process named; once the holder has let go (or
    // ended: the kernel drops a dead holder's lock) the module answers.
    void secondProgramIsRefused_data() {
        QTest::addColumn<bool>("heldByCli");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("busy");
        // The port is named as it was given, by the device.
        QTest::newRow("zh, tvk58-cli holds the pts") << true << "zh" << "串口被占用（进程 %1）：%2\n";
        QTest::newRow("en, this process holds the link") << false << "en" << "the port is busy (process %1): %2\n";
    }
    void secondProgramIsRefused() {
        QFETCH(bool, heldByCli);
        QFETCH(QString, lang);
        QFETCH(QString, busy);
        QTemporaryDir dir;
        const QString link = dir.filePath("tty-module");
        SimProcess sim;
        QVERIFY(sim.start({"--verbose", "--link", link}));
        const QString asked = heldByCli ? link : sim.path();

        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TVK58_PORTS", "");
        cli.setProcessEnvironment(env);
        auto layer = layerOn(link);
        long holder = ownPid();
        if (heldByCli) {
            // The module is station 1: a read of station 7 waits out its time-out on an open port.
            cli.start(TVK58_CLI, {"--device", sim.path(), "--station", "7", "--timeout", "600000", "read", "id"});
            QVERIFY(cli.waitForStarted());
            QVERIFY(heardRequest(sim.process()));
            holder = long(cli.processId());
        } else {
            QCOMPARE(layer->sio_open(kPort), int(kSioOk));
        }

        const CliRun refused = runOn(asked, {"read", "id", "--lang", lang});
        QCOMPARE(refused.exit, 4);
        QCOMPARE(refused.err, busy.arg(holder).arg(asked));

        if (heldByCli) {
            cli.kill();
            QVERIFY(cli.waitForFinished());
        } else {
            layer->sio_close(kPort);
        }
        const CliRun after = runOn(asked, {"read", "id"});
        QCOMPARE(after.exit, 0);
        QCOMPARE(after.out, QString("id=14972\n"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceLock)
#include "test_device_lock.moc"
