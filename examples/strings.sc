/* strings.sc - building, searching, comparing and moving strings. */

char greeting[64];
char part[8];
char word[16] = "abcdef";

main()
{
    char *at;

    A_(prtf("debug build: class A statements are kept\n"));
    scpy(greeting, "Hello");
    scat(greeting, ", world");
    prtf("%s (%d characters)\n", greeting, slen(greeting));

    at = sstr(greeting, "world");
    if (at)
        prtf("\"world\" found at offset %d\n", at - greeting);
    if (sstr(greeting, "moon") == 0)
        prtf("\"moon\" not found\n");

    prtf("scmp(abc, abd) = %d\n", scmp("abc", "abd"));
    prtf("scmp(b, abc)   = %d\n", scmp("b", "abc"));
    prtf("scmp(abc, abc) = %d\n", scmp("abc", "abc"));

    /* sncpy copies at most the count and writes no terminator when it cuts. */
    mset(part, 0, 8);
    sncpy(part, greeting, 5);
    prtf("first five: %s\n", part);

    /* mmve copes with overlapping ranges; mcpy copies in ascending order. */
    mmve(word + 1, word, 4);
    prtf("moved up by one: %s\n", word);
    mcpy(word, "xyz", 3);
    prtf("copied over: %s\n", word);
}
