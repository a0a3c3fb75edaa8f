/* The line settings that the other side of a pseudo-terminal has set, read on the master side.
   A pseudo-terminal carries no line, so this is how a peer learns the speed it was opened at.
   Also sets a terminal raw at a given speed (custom speeds included), for a real serial device
   or the initial state of a pseudo-terminal. */
#ifndef TVK58_PTY_SETTINGS_H
#define TVK58_PTY_SETTINGS_H

#ifdef __cplusplus
extern "C" {
#endif

struct tvk58_pty_settings {
    unsigned int speed; /* bit/s, custom speeds included */
    int two_stop_bits;
    int parity_odd;     /* PARODD survives; PARENB is always cleared by the pty driver */
    int parity_enabled;
    int data_bits;
};

/* 0 on success, -1 when the settings could not be read. */
int tvk58_read_pty_settings(int master_fd, struct tvk58_pty_settings* out);

/* Makes the terminal raw (no echo, no line editing, no flow control, VMIN 0 / VTIME 0), eight
   data bits, receiver on, modem lines ignored, at speed bit/s with the given stop bits and parity
   (0 none, 1 odd, 2 even). 0 on success, -1 when the driver refused the settings. */
int tvk58_set_line_settings(int fd, unsigned int speed, int two_stop_bits, int parity);

#ifdef __cplusplus
}
#endif

#endif
