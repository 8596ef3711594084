/* functions.sc - functions, parameters and recursion. */
fib(int n)
{
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}

gcd(int a, int b)
{
    if (b == 0)
        return a;
    return gcd(b, a % b);
}

power(int base, int exp)
{
    int result;
    result = 1;
    while (exp > 0) {
        result *= base;
        exp--;
    }
    return result;
}

main()
{
    int i;
    prtf("fibonacci:");
    for (i = 0; i < 15; i++)
        prtf(" %d", fib(i));
    prtf("\ngcd(1071, 462) = %d\n", gcd(1071, 462));
    prtf("2 to the 20th = %d\n", power(2, 20));
}
