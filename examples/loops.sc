/* loops.sc - while, for and break; a multiplication table and a search. */
main()
{
    int row, col, n;

    for (row = 1; row <= 5; row++) {
        for (col = 1; col <= 5; col++)
            prtf("%4d", row * col);
        prtf("\n");
    }

    /* The first square above 500. */
    n = 0;
    while (1) {
        n++;
        if (n * n > 500)
            break;
    }
    prtf("first square above 500: %d * %d = %d\n", n, n, n * n);
}
