/* Recursion: Takeuchi's function (many short calls of three parameters), then a deep linear
   recursion run many times. */
tak(int x, int y, int z)
{
    if (y < x)
        return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y));
    return z;
}

depth(int n)
{
    if (n == 0)
        return 0;
    return 1 + depth(n - 1);
}

main()
{
    int r, d, i, fail;
    r = tak(24, 16, 8);
    d = 0;
    for (i = 0; i < 2000; i++)
        d += depth(150);
    if (r != 9 || d != 300000) {
        prtf("FAIL recursion %d %d\n", r, d);
        fail = 1 / 0;
    }
}
