/*
 * Runs one simulated module at a time as a DemoModule, its ID and temperature worked out from the
 * unit number, so a unit gets the same values on every run.
 */
#include "simulated_units.h"

#include "demo.h"
#include "messages.h"

namespace tvk58::cli {

SimulatedUnits::SimulatedUnits(std::optional<double> reference, QString program)
    : m_reference(reference.value_or(23.5)), m_program(std::move(program)) {}

// Defined here, where DemoModule is a complete type, as unique_ptr needs to delete it.
SimulatedUnits::~SimulatedUnits() = default;

bool SimulatedUnits::Start(int unit, QString* device, QString* error) {
    // Errors from -0.5 to +0.5, different for neighbouring units; IDs that stay distinct
    // when they wrap (0x0111 is odd).
    const double offBy = ((unit * 7) % 11 - 5) / 10.0;
    // Unit 1 with reference 23.5 gets ID 0x3B8D and 23.7.
    const QStringList arguments = {"--seed", QString::number(unit), "--steady",
                                   "--id", QString::number((0x3A7C + 0x0111 * unit) & 0xFFFF),
                                   "--temperature", QString::number(m_reference + offBy, 'f', 1)};
    m_module = std::make_unique<DemoModule>();
    QString why;
    if (!m_module->Start(m_program, arguments, &why)) {
        *error = Tr(msg::kSimulatorFailed) + " " + why;
        return false;
    }
    *device = m_module->DevicePath();
    return true;
}

void SimulatedUnits::Unplug() { m_module.reset(); }

} // namespace tvk58::cli
