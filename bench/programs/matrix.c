/*
 * Multiplies two fixed 30-by-30 matrices, stored row-major in flat arrays, forty times over, then
 * hashes the product into a checksum that must match.
 */
#include <stdio.h>
static int a[900], b[900], c[900];
int main(void) {
    for (int i = 0; i < 900; i++) { a[i] = (i * 7 + 1) % 100; b[i] = (i * 13 + 5) % 100; }
    for (int round = 0; round < 40; round++)
        for (int i = 0; i < 30; i++)
            for (int j = 0; j < 30; j++) {
                int s = 0;
                /* Row i of a times column j of b; element (r, c) sits at r*30+c. */
                for (int k = 0; k < 30; k++) s += a[i * 30 + k] * b[k * 30 + j];
                c[i * 30 + j] = s;
            }
    int sum = 0;
    for (int i = 0; i < 900; i++) sum = (sum * 31 + c[i]) % 1000003;
    if (sum != 703685) { printf("FAIL matrix %d\n", sum); return 1; }
    return 0;
}
