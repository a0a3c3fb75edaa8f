// The window's port polled as its 50 ms timer would, the injected clock moving 50 ms a poll, until
// the line has been silent long enough for the frame to be complete; and the whole window ticked
// until a condition holds. Between polls they wait for bytes on the line, never for time.
#pragma once

#include "ccomm.h"
#include "frm_main.h"
#include "qt_serial_layer.h"

#include <QSignalSpy>
#include <QTimer>

#include <functional>

namespace tvk58::test {

inline bool PollUntilComplete(cComm& comm, QtSerialLayer& layer, int port, std::uint32_t& now) {
    QSignalSpy complete(&comm, &cComm::OnComm);
    if (comm.DataLen() == 0 && !layer.WaitReadable(port, 3000)) {
        qWarning("no reply on the line");
        return false;
    }
    for (int i = 0; i < 20 && complete.isEmpty(); ++i) {
        layer.WaitReadable(port, 5);
        comm.Poll();
        now += 50;
    }
    return complete.count() == 1;
}

// Ticks the window's 50 ms poll timer as it runs (the port's poll, then the window's), the clock
// moving 50 ms a tick, and shows what came at each Timer1 tick, until done holds (at most ticks
// times).
inline bool PollWindowUntil(frmMain& w, QtSerialLayer& layer, int port, std::uint32_t& now,
                            const std::function<bool()>& done, int ticks = 100) {
    for (int i = 0; i < ticks && !done(); ++i) {
        // While an answer is awaited the peer gets real time for it at every tick, so that a
        // loaded machine cannot make the clock's reply window end before the peer has spoken.
        layer.WaitReadable(port, w.Exchange().Waiting() ? 200 : 5);
        QMetaObject::invokeMethod(w.timerPCComm(), "timeout");
        now += 50;
        if (w.Timer1()->isActive()) {
            QMetaObject::invokeMethod(w.Timer1(), "timeout");
        }
    }
    return done();
}

} // namespace tvk58::test
