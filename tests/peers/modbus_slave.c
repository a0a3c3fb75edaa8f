/* A Modbus-RTU slave on libmodbus, for tests: serves holding registers 0-99 on a serial device.
   usage: tvk58-test-slave DEVICE STATION BAUD  (8N1). Register n starts at 1000 + n, register 0
   at 235. Prints "ready" on standard output once the device is open. */
#include <modbus.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s DEVICE STATION BAUD\n", argv[0]);
        return 2;
    }
    modbus_t* ctx = modbus_new_rtu(argv[1], atoi(argv[3]), 'N', 8, 1);
    if (!ctx || modbus_set_slave(ctx, atoi(argv[2])) != 0 || modbus_connect(ctx) != 0) {
        fprintf(stderr, "slave: cannot open %s: %s\n", argv[1], modbus_strerror(errno));
        return 1;
    }
    modbus_mapping_t* map = modbus_mapping_new(0, 0, 100, 0);
    for (int i = 0; i < 100; ++i) {
        map->tab_registers[i] = (uint16_t)(1000 + i);
    }
    map->tab_registers[0] = 235;
    printf("ready\n");
    fflush(stdout);
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    /* SIGTERM ends it: libmodbus retries its select on EINTR, so a flag would never be seen. */
    for (;;) {
        int rc = modbus_receive(ctx, query);
        if (rc > 0) {
            modbus_reply(ctx, query, rc, map);
        } else if (rc == -1 && errno != EMBBADCRC && errno != EINTR) {
            break;
        }
    }
    modbus_mapping_free(map);
    modbus_close(ctx);
    modbus_free(ctx);
    return 0;
}
