/*
 * Reads and sets a terminal's line through the Linux termios2 ioctls, which carry the speed as a
 * plain number beside the flag bits. A failed read returns before out is touched.
 */
#include "pty_settings.h"

#include <asm/termbits.h>
#include <string.h>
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

int tvk58_set_line_settings(int fd, unsigned int speed, int two_stop_bits, int parity) {
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0) {
        return -1;
    }
    /* Whole words are assigned instead of single bits, so no flag from the earlier settings
       survives. */
    t.c_iflag = IGNBRK;
    t.c_oflag = 0;
    t.c_lflag = 0;
    /* BOTHER takes the speed in bit/s as it is, so 43000 and 56000 work where the driver can. */
    t.c_cflag = CS8 | CREAD | CLOCAL | BOTHER | ((unsigned)BOTHER << IBSHIFT);
    if (two_stop_bits) {
        t.c_cflag |= CSTOPB;
    }
    if (parity == 1) {
        t.c_cflag |= PARENB | PARODD;
    } else if (parity == 2) {
        t.c_cflag |= PARENB;
    }
    if (parity != 0) {
        t.c_iflag |= INPCK;
    }
    /* Zero VMIN and VTIME make a raw read return at once with what is there, even nothing. */
    memset(t.c_cc, 0, sizeof t.c_cc);
    t.c_ispeed = speed;
    t.c_ospeed = speed;
    return ioctl(fd, TCSETS2, &t) == 0 ? 0 : -1;
}
