/*
 * Finds the simulator program, runs it as a child process and enters the device path it prints
 * into the port map. StartDemo drives the sequence: FindSimulator picks the program,
 * DemoModule::Start launches it and blocks until its first output line, then DemoPortNumber
 * chooses the number the path is stored under. A failed search for a program, launch or port
 * number is reported through *error, so callers pass a valid pointer.
 */
#include "demo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

namespace tvk58 {

namespace {
constexpr int kStartWaitMs = 5000;
constexpr int kScannedPorts = 16;
} // namespace

SimulatorPlaces RunningProgramsPlaces() {
    SimulatorPlaces places;
    places.programFolder = QCoreApplication::applicationDirPath();
#ifdef TVK58_SIM_BUILD_PATH
    places.buildTreeProgram = QStringLiteral(TVK58_SIM_BUILD_PATH);
#endif
    // Empty parts are dropped, so an unset PATH gives an empty list and a stray "::" adds no
    // entry.
    places.searchPath = qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    return places;
}

QString FindSimulatorIn(const SimulatorPlaces& places) {
    const QString simulator = QStringLiteral("tvk58-sim");
    // A folder can carry the executable bit too, hence the isFile test.
    const auto executable = [](const QString& path) {
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable();
    };
    if (!places.programFolder.isEmpty()) {
        const QString beside = QDir(places.programFolder).filePath(simulator);
        if (executable(beside)) {
            return beside;
        }
    }
    if (!places.buildTreeProgram.isEmpty() && executable(places.buildTreeProgram)) {
        return places.buildTreeProgram;
    }
    if (places.searchPath.isEmpty()) {
        return {}; // findExecutable would take an empty list for the PATH itself
    }
    return QStandardPaths::findExecutable(simulator, places.searchPath);
}

QString FindSimulator() {
    // Taken as it stands, without a look at the disk: a wrong path surfaces in Start as a failed
    // launch.
    const QString fromEnv = qEnvironmentVariable("TVK58_SIM");
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
    return FindSimulatorIn(RunningProgramsPlaces());
}

int DemoPortNumber(const PortMap& map, const std::function<bool(const std::string&)>& exists) {
    for (int n = 1; n <= kScannedPorts; ++n) {
        // A number whose mapped device is absent counts as free: with COM1 and COM2 present and
        // COM3 mapped to an unplugged adapter, the result is 3, and StartDemo then overwrites that
        // entry.
        const std::string device = map.Device(n);
        if (device.empty() || !exists(device)) {
            return n;
        }
    }
    return map.FirstFree();
}

DemoModule::~DemoModule() { Stop(); }

bool DemoModule::Start(const QString& program, const QStringList& arguments, QString* error) {
    if (program.isEmpty()) {
        *error = QCoreApplication::translate("tvk58::frmMain", "找不到模拟模块程序 tvk58-sim");
        return false;
    }
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Should the tool die without cleaning up, the simulator goes with it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(QIODevice::ReadOnly);
    if (!m_process.waitForStarted(kStartWaitMs)) {
        *error = QCoreApplication::translate("tvk58::frmMain", "模拟模块无法启动: ") + program;
        return false;
    }
    // Output may arrive in pieces, so this waits for a whole line; the time limit applies to each
    // wait and begins anew with each piece.
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running &&
           m_process.waitForReadyRead(kStartWaitMs)) {
    }
    if (!m_process.canReadLine()) {
        *error = QCoreApplication::translate("tvk58::frmMain", "模拟模块没有给出设备路径");
        Stop();
        return false;
    }
    m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    // Whatever it prints later is read and dropped, so that it never blocks on a full pipe.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                     [this] { m_process.readAllStandardOutput(); });
    return !m_device.isEmpty();
}

void DemoModule::Stop() {
    // Makes a second call harmless, as when the destructor follows an explicit Stop.
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_process.terminate();
    if (!m_process.waitForFinished(2000)) {
        // A loaded machine may be slow to let it go; killed, it is gone once reaped.
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

int StartDemo(DemoModule& demo, PortMap& map, QString* error) {
    if (!demo.Start(FindSimulator(), {}, error)) {
        return 0;
    }
    const int port = DemoPortNumber(map, [](const std::string& d) { return QFileInfo::exists(QString::fromStdString(d)); });
    if (port == 0) {
        *error = QCoreApplication::translate("tvk58::frmMain", "没有空闲的串口号给模拟模块");
        demo.Stop();
        return 0;
    }
    map.Set(port, demo.DevicePath().toStdString());
    // The note is stored as untranslated source text.
    map.SetNote(port, kDemoNote);
    return port;
}

} // namespace tvk58
