// The window's port polled as its 50 ms timer would, the injected clock moving 50 ms a poll, until
// the line has been silent long enough for the frame to be complete. Between polls it waits for
// bytes on the line, never for time.
#pragma once

#include "ccomm.h"
#include "qt_serial_layer.h"

#include <QSignalSpy>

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

} // namespace tvk58::test
