// What the tests of the window's toolbox share: the window opened on the simulated module (station
// 7 at 9600, steady at 23.5 °C, on this run's pacing, with any more of the simulator's options),
// polled in virtual time; the monitor's lines
// counted; an entry of a menu by its text.
#pragma once

#include "frm_main.h"
#include "sim_pace.h"
#include "window_fixture.h"
#include "window_poll.h"

#include <QMenu>

namespace tvk58::test {

class ToolboxFixture : public WindowFixture {
protected:
    std::unique_ptr<LineSim> sim;

    bool onModule(const QStringList& more = {}) {
        sim = std::make_unique<LineSim>();
        if (!sim->start(QStringList{"--steady", "--station", "7", "--temperature", "23.5"} + more)) {
            return false;
        }
        openWindow(sim->path(), {"9600", 0, "7"});
        return w->oComm().PortOpen();
    }
    // The window, then the module, then what the window stored.
    void closeAll() {
        closeWindow();
        sim.reset();
        ClearHooked();
    }
    int count(const QString& head) const { return int(w->MonitorText().count(head)); }
    bool pollUntil(const std::function<bool()>& done) { return PollWindowUntil(*w, *layer, 1, now, done, 400); }
    static QAction* menuEntry(const QMenu& menu, const QString& text) {
        for (QAction* a : menu.actions()) {
            if (a->text() == text) {
                return a;
            }
        }
        return nullptr;
    }
};

} // namespace tvk58::test
