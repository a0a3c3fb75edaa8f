// One device, one opener, whatever name it is opened by: two port objects of one process and two
// tvk58-cli processes on a pseudo-terminal and a symlink to it; the holder named, the device free
// again after a close, a loss or the holder's end; and a program that knows nothing of the lock
// shut out by the terminal's exclusive flag; the window lets go of them when its display goes or
// it gets SIGTERM.
#include "cli_run.h"
#include "device_lock.h"
#include "pty_master.h"
#include "qt_serial_layer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

// The two lock files a tvk58-cli holds on a device: Qt's and ours.
QStringList lockFilesOf(const QString& device) {
    const std::string real = DeviceLock::RealPath(device.toStdString());
    return {QString::fromStdString(QtSerialLayer::QtLockFileOf(device.toStdString())),
            QString::fromStdString(DeviceLock::LockFileOf(real))};
}

// An unprivileged user in the dialout group, as setpriv makes one for a child: no entry in the
// user database is needed for the kernel to treat it as that user. Its home is its own.
class DialoutUser {
public:
    explicit DialoutUser(uid_t uid) : m_uid(uid) {
        if (::chown(m_home.path().toLocal8Bit().constData(), uid, uid) != 0) {
            m_uid = 0;
        }
    }
    bool ok() const { return m_uid != 0 && m_home.isValid(); }
    // tvk58-cli with these arguments, as this user, the port map empty.
    void start(QProcess& p, const QStringList& args) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TVK58_PORTS", "");
        env.insert("HOME", m_home.path());
        env.remove("XDG_RUNTIME_DIR");
        p.setProcessEnvironment(env);
        p.start("setpriv", QStringList{"--reuid=" + QString::number(m_uid), "--regid=" + QString::number(m_uid),
                                       "--groups=dialout", TVK58_CLI} +
                               args);
    }

private:
    uid_t m_uid;
    QTemporaryDir m_home;
};

// Opens the simulated module's device to the dialout group, as udev has a serial adapter.
bool openToDialout(const QString& device) {
    const group* dialout = ::getgrnam("dialout");
    const QByteArray path = device.toLocal8Bit();
    return dialout && ::chown(path.constData(), uid_t(-1), dialout->gr_gid) == 0 && ::chmod(path.constData(), 0660) == 0;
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

    // A lock file left by a program that ended may name a process id that a running program of
    // another name has since been given (ids are used again): that program is no holder, and the
    // device opens. A file naming a running process of its own name still refuses.
    void aReusedProcessIdIsNoHolder_data() {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<int>("result");
        QTest::newRow("another program now") << QByteArray("tvk58-cli") << int(kSioOk);
        QTest::newRow("the same program") << QCoreApplication::applicationName().toUtf8() << int(kSioInUse);
    }
    void aReusedProcessIdIsNoHolder() {
        QFETCH(QByteArray, program);
        QFETCH(int, result);
        PtyMaster pty;
        QVERIFY(pty.ok());
        const QString qtLock = lockFilesOf(pty.path())[0];
        QFile left(qtLock);
        QVERIFY(left.open(QIODevice::WriteOnly | QIODevice::Truncate));
        left.write(QByteArray::number(qlonglong(ownPid())) + "\n" + program + "\nlocalhost\n");
        left.close();
        auto layer = layerOn(pty.path());
        QCOMPARE(layer->sio_open(kPort), result);
        if (result != int(kSioOk)) {
            QCOMPARE(layer->HolderOf(kPort), std::optional<long>(ownPid()));
            QFile::remove(qtLock);
        }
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

    // A real device held is in exclusive mode, which keeps out every other opener without
    // CAP_SYS_ADMIN and ends with its last close. A pseudo-terminal keeps the mode after its
    // opener is killed, for as long as its other end lives, so there it is never left set: the
    // lock keeps the device.
    void exclusiveAgainstOtherPrograms_data() {
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("exclusive");
        QTest::newRow("held") << true << 0;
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
        QTest::newRow("zh, tvk58-cli holds the pts") << true << "zh" << "串口被占用（进程 %1, tvk58-cli）：%2\n";
        QTest::newRow("en, this process holds the link") << false << "en" << "the port is busy (process %1, test_device_loc): %2\n";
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

    // One user's tvk58-cli killed while it holds the device leaves both lock files behind, in a
    // sticky folder where another user may not remove them; that other user (in dialout, not
    // root) opens the device at once all the same, and is told which file was left.
    void deadHolderOfAnotherUserIsTakenOver() {
        QVERIFY2(::geteuid() == 0, "makes two users: runs as root");
        const uid_t base = 61000 + uid_t(ownPid() % 2000) * 2;
        DialoutUser first(base), second(base + 1);
        QVERIFY(first.ok() && second.ok());
        SimProcess sim;
        QVERIFY(sim.start({"--verbose"}));
        QVERIFY(openToDialout(sim.path()));

        QProcess holder;
        first.start(holder, {"--device", sim.path(), "--station", "7", "--timeout", "600000", "read", "id"});
        QVERIFY(holder.waitForStarted());
        QVERIFY(heardRequest(sim.process()));
        for (const QString& file : lockFilesOf(sim.path())) {
            QVERIFY2(QFileInfo(file).ownerId() == base, qPrintable(file));
        }
        holder.kill();
        QVERIFY(holder.waitForFinished());
        for (const QString& file : lockFilesOf(sim.path())) {
            QVERIFY2(QFile::exists(file), qPrintable(file)); // the kill left them
        }

        QProcess next;
        second.start(next, {"--device", sim.path(), "--lang", "en", "read", "id"});
        QVERIFY(next.waitForFinished(60000));
        const QString err = QString::fromUtf8(next.readAllStandardError());
        QCOMPARE(next.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(next.readAllStandardOutput()), QString("id=14972\n"));
        QVERIFY2(err.contains(lockFilesOf(sim.path()).first()) && err.contains("sudo rm"), qPrintable(err));

        // The same user after its own program's end needs no way round: the files are its own.
        first.start(next, {"--device", sim.path(), "--lang", "en", "read", "id"});
        QVERIFY(next.waitForFinished(60000));
        QCOMPARE(next.exitCode(), 0);
    }

    // Killed by a signal that may be caught, a program lets both lock files go as it ends, and
    // still ends by that signal; a live holder is named with its program.
    void signalLetsLocksGo_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalLetsLocksGo() {
        QFETCH(int, signal);
        SimProcess sim;
        QVERIFY(sim.start({"--verbose"}));
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TVK58_PORTS", "");
        cli.setProcessEnvironment(env);
        cli.start(TVK58_CLI, {"--device", sim.path(), "--station", "7", "--timeout", "600000", "read", "id"});
        QVERIFY(cli.waitForStarted());
        QVERIFY(heardRequest(sim.process()));
        const CliRun refused = runOn(sim.path(), {"read", "id", "--lang", "en"});
        QCOMPARE(refused.err, QString("the port is busy (process %1, tvk58-cli): %2\n").arg(cli.processId()).arg(sim.path()));

        ::kill(pid_t(cli.processId()), signal);
        QVERIFY(cli.waitForFinished());
        QCOMPARE(cli.exitStatus(), QProcess::CrashExit);
        QCOMPARE(cli.exitCode(), signal);
        for (const QString& file : lockFilesOf(sim.path())) {
            QVERIFY2(!QFile::exists(file), qPrintable(file));
        }
    }

    // The window with the port open lets both lock files go when it loses its display (the X
    // server ends under it) and when it gets SIGTERM. The display is an Xvfb of the test's own,
    // on a number the server picks, so that tests running side by side never share one.
    void windowLetsLocksGo_data() {
        QTest::addColumn<bool>("displayLost");
        QTest::newRow("the X server ends") << true;
        QTest::newRow("SIGTERM") << false;
    }
    void windowLetsLocksGo() {
        QFETCH(bool, displayLost);
        QProcess xvfb;
        xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        QVERIFY(xvfb.waitForStarted());
        while (!xvfb.canReadLine() && xvfb.waitForReadyRead(20000)) {
        }
        const QString display = ":" + QString::fromLatin1(xvfb.readLine()).trimmed();
        QVERIFY2(display.size() > 1, qPrintable(xvfb.readAllStandardError()));

        SimProcess sim;
        QVERIFY(sim.start({}));
        QTemporaryDir home;
        QProcess window;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.remove("QT_QPA_PLATFORM");
        env.insert("HOME", home.path());
        env.remove("XDG_CONFIG_HOME");
        env.insert("TVK58_PORTS", "1=" + sim.path());
        // Debian's libxkbcommon-x11 hands strndup a keymap name that is not NUL-terminated inside
        // its length, which AddressSanitizer's strict string checks report as an overflow there.
        if (env.contains("ASAN_OPTIONS")) {
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":strict_string_checks=0");
        }
        window.setProcessEnvironment(env);
        window.start(TVK58_GUI);
        QVERIFY(window.waitForStarted());

        // 打开 pressed as a user does: the window is found once the splash has handed over, and
        // COM1, selected on a first run, opens.
        QProcess xdotool;
        xdotool.setProcessEnvironment(env);
        xdotool.start("xdotool",
                      {"search", "--sync", "--onlyvisible", "--name", "^TVK58 .*V1\\.1$"});
        if (!xdotool.waitForFinished(30000)) {
            window.waitForFinished(0); // what it said, if it ended
            QFAIL(window.readAllStandardError().constData());
        }
        const QString id = QString::fromLatin1(xdotool.readAllStandardOutput()).split('\n').first();
        QVERIFY(!id.isEmpty());
        // The centre of cmdOpenPort (1440, 585 inside Frame1 at 240, 840; 585 x 345 twips) in
        // pixels.
        xdotool.start("xdotool", {"mousemove", "--window", id, "131", "106", "click", "1"});
        QVERIFY(xdotool.waitForFinished(30000) && xdotool.exitCode() == 0);
        const QStringList locks = lockFilesOf(sim.path());
        for (const QString& file : locks) {
            QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(file), qPrintable(file), 20000);
        }

        if (displayLost) {
            xvfb.terminate();
            QVERIFY(xvfb.waitForFinished(20000));
        } else {
            window.terminate();
        }
        QVERIFY(window.waitForFinished(20000));
        if (!displayLost) {
            QCOMPARE(window.exitStatus(), QProcess::CrashExit);
            QCOMPARE(window.exitCode(), SIGTERM);
        }
        for (const QString& file : locks) {
            QVERIFY2(!QFile::exists(file), qPrintable(file));
        }
        xvfb.terminate();
        xvfb.waitForFinished(20000);
    }
};

QTEST_GUILESS_MAIN(TestDeviceLock)
#include "test_device_lock.moc"
