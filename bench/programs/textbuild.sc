/* Command lines built from pieces with scpy, scat and slen, as scripts that talk to the module
   do: a fixed head, a number assembled from two parts, a digit written in place, a tail that
   depends on the pass; the lengths are checked. */
char cmd[96];
char part[24];

main()
{
    int i, k, length, total, longest, fail;
    total = 0;
    longest = 0;
    for (i = 0; i < 20000; i++) {
        scpy(cmd, "AT+CMGS=\"+49");
        scpy(part, "170");
        scat(part, "12345");
        scat(cmd, part);
        k = slen(cmd);
        cmd[k] = '0' + i % 10;
        cmd[k + 1] = 0;
        if (i % 3 == 0)
            scat(cmd, "\",145");
        else
            scat(cmd, "\",129,0");
        scat(cmd, "\r");
        length = slen(cmd);
        total += length;
        if (length > longest)
            longest = length;
    }
    if (total != 566666 || longest != 29) {
        prtf("FAIL textbuild %d %d\n", total, longest);
        fail = 1 / 0;
    }
}
