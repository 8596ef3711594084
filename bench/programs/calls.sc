/* Many small calls: helpers of one and two parameters called from a tight loop. */
add(int a, int b)
{
    return a + b;
}

twice(int a)
{
    return a * 2;
}

clamp(int v, int hi)
{
    if (v > hi)
        return v - hi;
    return v;
}

main()
{
    int i, s, fail;
    s = 0;
    for (i = 0; i < 2000000; i++)
        s = clamp(add(s, twice(i % 1000)), 1000003);
    if (s != 994009) {
        prtf("FAIL calls %d\n", s);
        fail = 1 / 0;
    }
}
