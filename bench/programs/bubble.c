/*
 * Fills n ints with a sequence mod 65537, bubble-sorts them, then checks their order and a fixed
 * sum, smallest and largest, printing FAIL on a mismatch.
 */
#include <stdio.h>
#include <stdlib.h>
static int a[1000];
int main(int argc, char **argv) {
    int n = argc > 1 ? atoi(argv[1]) : 1000;
    int x = 1, sum = 0;
    /* Starting from 1, the first value is (75 + 74) % 65537 = 149. */
    for (int i = 0; i < n; i++) { x = (x * 75 + 74) % 65537; a[i] = x; sum += x; }
    for (int i = 0; i < n - 1; i++)
        for (int j = 0; j < n - 1 - i; j++)
            if (a[j] > a[j + 1]) { int t = a[j]; a[j] = a[j + 1]; a[j + 1] = t; }
    for (int i = 0; i < n - 1; i++)
        if (a[i] > a[i + 1]) { printf("FAIL bubble order at %d\n", i); return 1; }
    if (sum != 33109895 || a[0] != 69 || a[n - 1] != 65455) { printf("FAIL bubble %d %d %d\n", sum, a[0], a[n - 1]); return 1; }
    return 0;
}
