/* Bubble sort of 1000 pseudo-random numbers. */
int a[1000];

main()
{
    int i, j, t, x, sum, fail;
    x = 1;
    sum = 0;
    for (i = 0; i < 1000; i++) {
        x = (x * 75 + 74) % 65537;
        a[i] = x;
        sum += x;
    }
    for (i = 0; i < 999; i++)
        for (j = 0; j < (999 - i); j++)
            if (a[j] > a[j + 1]) {
                t = a[j];
                a[j] = a[j + 1];
                a[j + 1] = t;
            }
    for (i = 0; i < 999; i++)
        if (a[i] > a[i + 1]) {
            prtf("FAIL bubble order at %d\n", i);
            fail = 1 / 0;
        }
    if (sum != 33109895 || a[0] != 69 || a[999] != 65455) {
        prtf("FAIL bubble %d %d %d\n", sum, a[0], a[999]);
        fail = 1 / 0;
    }
}
