/*
 * Exercises branching and deep calls through tak(24, 16, 8) and a linear recursion, checking both
 * results.
 */
#include <stdio.h>
static int tak(int x, int y, int z) { return y < x ? tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y)) : z; }
static int __attribute__((noinline)) depth(int n) { return n == 0 ? 0 : 1 + depth(n - 1); }
int main(void) {
    int r = tak(24, 16, 8), d = 0;
    /* Each depth(150) returns 150, so 2000 calls give the 300000 checked below. */
    for (int i = 0; i < 2000; i++) d += depth(150);
    if (r != 9 || d != 300000) { printf("FAIL recursion %d %d\n", r, d); return 1; }
    return 0;
}
