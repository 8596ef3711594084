/* arrays.sc - arrays, pointers and pointer arithmetic.
   Note: every binary operator groups to the right, so write (a - b) - c explicitly. */
int primes[10];

sum(int *values, int count)
{
    int total, i;
    total = 0;
    for (i = 0; i < count; i++)
        total += values[i];
    return total;
}

main()
{
    int n, k, found, *p;
    found = 0;
    for (n = 2; found < 10; n++) {
        for (k = 2; k * k <= n; k++)
            if (n % k == 0)
                break;
        if (k * k > n) {
            primes[found] = n;
            found++;
        }
    }
    prtf("first ten primes:");
    for (p = primes; p < primes + 10; p++)
        prtf(" %d", *p);
    prtf("\nsum = %d\n", sum(primes, 10));
    p = &primes[7];
    prtf("primes[7] = %d, %d elements after primes[0]\n", *p, p - primes);
}
