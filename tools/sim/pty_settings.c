#include "pty_settings.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

int tvk58_read_pty_settings(int master_fd, struct tvk58_pty_settings* out) {
    struct termios2 t;
    if (ioctl(master_fd, TCGETS2, &t) != 0) {
        return -1;
    }
    out->speed = t.c_ospeed;
    out->two_stop_bits = (t.c_cflag & CSTOPB) != 0;
    out->parity_odd = (t.c_cflag & PARODD) != 0;
    out->parity_enabled = (t.c_cflag & PARENB) != 0;
    switch (t.c_cflag & CSIZE) {
    case CS5: out->data_bits = 5; break;
    case CS6: out->data_bits = 6; break;
    case CS7: out->data_bits = 7; break;
    default: out->data_bits = 8; break;
    }
    return 0;
}
