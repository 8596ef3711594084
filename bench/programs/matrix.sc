/* Matrix multiply of 30 x 30 int matrices kept row by row in flat arrays, forty rounds. */
int a[900], b[900], c[900];

main()
{
    int round, i, j, k, s, sum, fail;
    for (i = 0; i < 900; i++) {
        a[i] = (i * 7 + 1) % 100;
        b[i] = (i * 13 + 5) % 100;
    }
    for (round = 0; round < 40; round++)
        for (i = 0; i < 30; i++)
            for (j = 0; j < 30; j++) {
                s = 0;
                for (k = 0; k < 30; k++)
                    s += a[i * 30 + k] * b[k * 30 + j];
                c[i * 30 + j] = s;
            }
    sum = 0;
    for (i = 0; i < 900; i++)
        sum = (sum * 31 + c[i]) % 1000003;
    if (sum != 703685) {
        prtf("FAIL matrix %d\n", sum);
        fail = 1 / 0;
    }
}
