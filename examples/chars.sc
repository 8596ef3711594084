/* chars.sc - char arithmetic: a char holds one byte (0..255) and wraps around. */
char message[32] = "Hello, VTX";

main()
{
    char c, *p;
    int i;

    /* Caesar shift of the letters by 3. */
    for (p = message; *p; p++) {
        if (*p >= 'a' && *p <= 'z')
            *p = ((*p - 'a') + 3) % 26 + 'a';
        if (*p >= 'A' && *p <= 'Z')
            *p = ((*p - 'A') + 3) % 26 + 'A';
    }
    prtf("shifted: %s\n", message);

    c = 250;
    for (i = 0; i < 8; i++)
        c++;
    prtf("250 + 8 in a char = %d\n", c);
    prtf("'A' + 1 = %c, hex of 'z' = %x\n", 'A' + 1, 'z');
}
