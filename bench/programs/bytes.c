/*
 * Scrambles a 256-byte buffer for many rounds, then checks a checksum of it.
 */
#include <stdio.h>
#include <stdlib.h>
static unsigned char buf[256];
int main(int argc, char **argv) {
    int rounds = argc > 1 ? atoi(argv[1]) : 2000;
    for (int i = 0; i < 256; i++) buf[i] = (unsigned char)i;
    for (int round = 0; round < rounds; round++)
        for (int i = 0; i < 256; i++) {
            /* The arithmetic wraps mod 256: in round 0, byte 1 becomes (1 + 0) * 5 - 1 = 4. */
            buf[i] += round;
            buf[i] *= 5;
            buf[i] -= i;
        }
    int sum = 0;
    for (int i = 0; i < 256; i++) sum = (sum * 31 + buf[i]) % 1000003;
    if (sum != 969082) { printf("FAIL bytes %d\n", sum); return 1; }
    return 0;
}
