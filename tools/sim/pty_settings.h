/* The line settings that the other side of a pseudo-terminal has set, read on the master side.
   A pseudo-terminal carries no line, so this is how a peer learns the speed it was opened at. */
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

#ifdef __cplusplus
}
#endif

#endif
