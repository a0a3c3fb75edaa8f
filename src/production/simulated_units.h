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
    // program: the simulator, found once for every port.
    SimulatedUnits(std::optional<double> reference, QString program);
    ~SimulatedUnits();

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
