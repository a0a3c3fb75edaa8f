// The resident memory of this process, from the kernel's own count: what a flood test bounds and
// what a benchmark reports.
#pragma once

#include <QFile>

namespace tvk58::test {

// In KiB, or -1 where /proc does not say.
inline long residentKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

} // namespace tvk58::test
