/*
 * Noinline keeps each call in place, so the loop measures function calls.
 */
#include <stdio.h>
static int __attribute__((noinline)) add(int a, int b) { return a + b; }
static int __attribute__((noinline)) twice(int a) { return a * 2; }
static int __attribute__((noinline)) clamp(int v, int hi) { return v > hi ? v - hi : v; }
int main(void) {
    int s = 0;
    /* At i = 1, twice gives 2 and s becomes 2. */
    for (int i = 0; i < 2000000; i++) s = clamp(add(s, twice(i % 1000)), 1000003);
    if (s != 994009) { printf("FAIL calls %d\n", s); return 1; }
    return 0;
}
