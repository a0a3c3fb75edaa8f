// The window's port polled as its 50 ms timer would, the injected clock moving 50 ms a poll, until
// the line has been silent long enough for the frame to be complete; and the whole window ticked
// until a condition holds. Between polls they wait for bytes on the line, never for time. On a
// paced line a frame's bytes come a character time apart, far inside one tick: they are taken as
// they come, as the port's arrival handler takes them, with the clock standing still.
#pragma once

#include "ccomm.h"
#include "frm_main.h"
#include "pty_master.h"
#include "qt_serial_layer.h"

#include <QSignalSpy>
#include <QTimer>

#include <functional>

namespace tvk58::test {

// Takes the bytes arriving back to back, until the line pauses (a line that never pauses, a flood,
// is left after a bounded number of takes).
inline void TakeArriving(cComm& comm, QtSerialLayer& layer, int port) {
    constexpr int kPauseMs = 10; // real time; a paced character takes about 1 ms at 9600
    for (int i = 0; i < 64 && layer.WaitReadable(port, kPauseMs); ++i) {
        comm.Poll();
    }
}

inline bool PollUntilComplete(cComm& comm, QtSerialLayer& layer, int port, std::uint32_t& now) {
    QSignalSpy complete(&comm, &cComm::OnComm);
    if (comm.DataLen() == 0 && !layer.WaitReadable(port, 3000)) {
        qWarning("no reply on the line");
        return false;
    }
    for (int i = 0; i < 20 && complete.isEmpty(); ++i) {
        if (layer.WaitReadable(port, 5)) {
            TakeArriving(comm, layer, port);
        }
        comm.Poll();
        now += 50;
    }
    return complete.count() == 1;
}

// A scripted peer's frame as a paced line brings it: written a byte at a time, each taken by the
// port as it arrives (the clock moving a character's time at 9600) before the next is written.
// The last byte is left on the line for the receive that follows.
inline bool ArriveByteByByte(PtyMaster& peer, cComm& comm, QtSerialLayer& layer, int port, std::uint32_t& now,
                             const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (!peer.write(bytes.mid(i, 1))) {
            return false;
        }
        if (i + 1 == bytes.size()) {
            break;
        }
        if (!layer.WaitReadable(port, 3000)) {
            qWarning("byte %lld did not arrive", static_cast<long long>(i));
            return false;
        }
        comm.Poll();
        now += 1;
    }
    return true;
}

// Ticks the window's 50 ms poll timer as it runs (the port's poll, then the window's), the clock
// moving 50 ms a tick, and shows what came at each Timer1 tick, until done holds (at most ticks
// times).
inline bool PollWindowUntil(frmMain& w, QtSerialLayer& layer, int port, std::uint32_t& now,
                            const std::function<bool()>& done, int ticks = 100) {
    for (int i = 0; i < ticks && !done(); ++i) {
        // While an answer is awaited the peer gets real time for it at every tick, so that a
        // loaded machine cannot make the clock's reply window end before the peer has spoken.
        if (layer.WaitReadable(port, w.Exchange().Waiting() ? 200 : 5)) {
            TakeArriving(w.oComm(), layer, port);
        }
        QMetaObject::invokeMethod(w.timerPCComm(), "timeout");
        now += 50;
        if (w.Timer1()->isActive()) {
            QMetaObject::invokeMethod(w.Timer1(), "timeout");
        }
    }
    return done();
}

} // namespace tvk58::test
