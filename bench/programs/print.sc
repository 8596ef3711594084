/* Standard output: 100000 formatted lines written out. */
main()
{
    int i;
    for (i = 0; i < 100000; i++)
        prtf("line %d: %x %s %c\n", i, i * 7, "text", 'a' + i % 26);
}
