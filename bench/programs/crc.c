/*
 * Computes a bitwise CRC-32 over 500 passes of a 1 KB pattern and checks it.
 */
#include <stdint.h>
#include <stdio.h>
static unsigned char buf[1024];
int main(void) {
    for (int i = 0; i < 1024; i++) buf[i] = (unsigned char)((i * 7 + 3) & 255);
    uint32_t crc = 0xFFFFFFFFu;
    for (int round = 0; round < 500; round++)
        for (int i = 0; i < 1024; i++) {
            crc ^= buf[i];
            /* One bit per step, lowest first, with the reflected CRC-32 polynomial. */
            for (int k = 0; k < 8; k++) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    crc ^= 0xFFFFFFFFu;
    if (crc != 49153u * 65536u + 13919u) { printf("FAIL crc %u\n", crc); return 1; }
    return 0;
}
