// The simulated modules of a production demonstration: tvk58-sim children, one after another,
// each with its own ID and a steady reading a few tenths off the reference, so that a calibration
// passes.
#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace tvk58 {
class DemoModule;
}

namespace tvk58::cli {

class SimulatedUnits {
public:
    // program: the simulator as Prepare found it for another port, or empty to look for it.
    explicit SimulatedUnits(std::optional<double> reference, QString program = {});
    ~SimulatedUnits();

    // Finds the simulator program; false with *error when there is none. Looked for once for every
    // port, in the main thread: the look-up fills the application's path, which Qt caches without
    // a lock.
    bool Prepare(QString* error);
    const QString& Program() const { return m_program; }
    // Starts the simulated module of the unit (counted from 1) in place of the one before; its
    // pseudo-terminal in *device, or false with *error.
    bool Start(int unit, QString* device, QString* error);
    void Unplug();

private:
    double m_reference;
    QString m_program;
    std::unique_ptr<DemoModule> m_module;
};

} // namespace tvk58::cli
