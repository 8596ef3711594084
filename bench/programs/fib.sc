/* Recursive Fibonacci. */
fib(int n)
{
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}

main()
{
    int r, fail;
    r = fib(29);
    if (r != 514229) {
        prtf("FAIL fib %d\n", r);
        fail = 1 / 0;
    }
}
