// The simulated module as a child process serving a pseudo-terminal: the window's --demo lists it
// in the port panel like any port, the command line's production mode runs its simulated units on
// it; it stops when the program ends.
#pragma once

#include "port_map.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace tvk58 {

inline constexpr char kDemoNote[] = QT_TRANSLATE_NOOP("tvk58::frmMain", "模拟模块");

// Where the simulator program is looked for, in this order: beside the running program (where
// the package installs it), where the build tree makes it, then the folders of the PATH.
struct SimulatorPlaces {
    QString programFolder;
    QString buildTreeProgram; // empty in a program not built with the simulator's place
    QStringList searchPath;
};
// The places of the running program.
SimulatorPlaces RunningProgramsPlaces();
// The first executable tvk58-sim of places, or empty when there is none.
QString FindSimulatorIn(const SimulatorPlaces& places);
// The simulator program: $TVK58_SIM when it is set, otherwise the first of the running program's
// places.
QString FindSimulator();

// The port number for the simulator: the lowest of COM1-16 with no device present behind it, so
// the scanner's range covers it; then the lowest number with no device at all; 0 when none is free.
int DemoPortNumber(const PortMap& map, const std::function<bool(const std::string&)>& exists);

class DemoModule {
public:
    DemoModule() = default;
    DemoModule(const DemoModule&) = delete;
    DemoModule& operator=(const DemoModule&) = delete;
    ~DemoModule();

    // Starts the simulator and waits for the device path it prints first. On failure *error says
    // why, in the window's language.
    bool Start(const QString& program, const QStringList& arguments, QString* error);
    void Stop();
    QString DevicePath() const { return m_device; }

private:
    QProcess m_process;
    QString m_device;
};

// Starts the simulator and puts it into the map with its note; the port number, or 0 with *error.
int StartDemo(DemoModule& demo, PortMap& map, QString* error);

} // namespace tvk58
