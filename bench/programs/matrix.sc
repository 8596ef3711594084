/* Matrix multiply of 60 x 60 int matrices kept row by row in flat arrays, sixteen rounds. */
int a[3600], b[3600], c[3600];

main()
{
    int round, i, j, k, s, sum, fail;
    for (i = 0; i < 3600; i++) {
        a[i] = (i * 7 + 1) % 100;
        b[i] = (i * 13 + 5) % 100;
    }
    for (round = 0; round < 16; round++)
        for (i = 0; i < 60; i++)
            for (j = 0; j < 60; j++) {
                s = 0;
                for (k = 0; k < 60; k++)
                    s += a[i * 60 + k] * b[k * 60 + j];
                c[i * 60 + j] = s;
            }
    sum = 0;
    for (i = 0; i < 3600; i++)
        sum = (sum * 31 + c[i]) % 1000003;
    if (sum != 316547) {
        prtf("FAIL matrix %d\n", sum);
        fail = 1 / 0;
    }
}
