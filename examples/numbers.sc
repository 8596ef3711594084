/* numbers.sc - decimal text to numbers and back. */

char text[12];

show(int value)
{
    itoa(value, text, 12);
    prtf("itoa(%d) = \"%s\"\n", value, text);
}

main()
{
    show(0);
    show(-42);
    show(2147483647);
    show(-2147483648);

    /* A small destination keeps the leading digits only, with no terminator. */
    mset(text, 0, 12);
    itoa(12345, text, 3);
    prtf("12345 in 3 bytes: \"%s\"\n", text);

    prtf("atoi(\"abc-12x\") = %d\n", atoi("abc-12x"));
    prtf("atoi(\"--5\")     = %d\n", atoi("--5"));
    prtf("atoi(\"-x-5\")    = %d\n", atoi("-x-5"));
    prtf("atoi(\"x\")       = %d\n", atoi("x"));
    prtf("atoi(\"4294967297\") = %d (wraps)\n", atoi("4294967297"));
}
