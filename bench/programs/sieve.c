/*
 * Sieves the primes below n (default 16000) forty times over, clearing the marks before each round
 * and checking the count every round.
 */
#include <stdio.h>
#include <stdlib.h>
static char composite[16000];
int main(int argc, char **argv) {
    int n = argc > 1 ? atoi(argv[1]) : 16000;
    for (int round = 0; round < 40; round++) {
        for (int i = 0; i < n; i++) composite[i] = 0;
        int count = 0;
        for (long i = 2; i < n; i++) {
            if (!composite[i]) {
                count++;
                /* Crossing off starts at i*i, since smaller multiples of i have a smaller prime
                   factor that already marked them. */
                for (long k = i * i; k < n; k += i) composite[k] = 1;
            }
        }
        if (count != 1862) { printf("FAIL sieve %d\n", count); return 1; }
    }
    return 0;
}
