/* Sieve of Eratosthenes over a char array, forty rounds. */
char composite[16000];

main()
{
    int round, i, k, count, fail;
    for (round = 0; round < 40; round++) {
        for (i = 0; i < 16000; i++)
            composite[i] = 0;
        count = 0;
        for (i = 2; i < 16000; i++) {
            if (!composite[i]) {
                count++;
                for (k = i * i; k < 16000; k += i)
                    composite[k] = 1;
            }
        }
        if (count != 1862) {
            prtf("FAIL sieve %d\n", count);
            fail = 1 / 0;
        }
    }
}
