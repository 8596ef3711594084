/*
 * Runs the doubly recursive Fibonacci of n (default 29) and fails unless the result matches.
 */
#include <stdio.h>
#include <stdlib.h>
static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
int main(int argc, char **argv) {
    int n = argc > 1 ? atoi(argv[1]) : 29;
    int r = fib(n);
    if (r != 514229) { printf("FAIL fib %d\n", r); return 1; }
    return 0;
}
