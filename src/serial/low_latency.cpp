/*
 * Reads the terminal's serial settings, adds the low-latency flag and writes the whole set back,
 * so the other settings stay as the driver reported them.
 */
#include "low_latency.h"

#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace tvk58 {

bool RequestLowLatency(int fd) {
#ifdef __linux__
    serial_struct info{};
    if (::ioctl(fd, TIOCGSERIAL, &info) != 0) {
        return false;
    }
    if (info.flags & ASYNC_LOW_LATENCY) {
        return true;
    }
    info.flags |= ASYNC_LOW_LATENCY;
    return ::ioctl(fd, TIOCSSERIAL, &info) == 0;
#else
    (void)fd;
    return false;
#endif
}

} // namespace tvk58
