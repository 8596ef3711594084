/* Nested arithmetic loop. */
main()
{
    int i, j, s, fail;
    s = 0;
    for (i = 0; i < 1000; i++)
        for (j = 0; j < 1000; j++)
            s = (s + i * j + (i ^ j)) % 1000003;
    if (s != 713506) {
        prtf("FAIL loop %d\n", s);
        fail = 1 / 0;
    }
}
