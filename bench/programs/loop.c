/*
 * Sums i*j and i^j over an n-by-n loop (default 1000) modulo 1000003, checked against a fixed
 * value.
 */
#include <stdio.h>
#include <stdlib.h>
int main(int argc, char **argv) {
    int n = argc > 1 ? atoi(argv[1]) : 1000;
    int s = 0;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            s = (s + i * j + (i ^ j)) % 1000003;
    if (s != 713506) { printf("FAIL loop %d\n", s); return 1; }
    return 0;
}
