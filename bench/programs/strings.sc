/* String building with the string intrinsics: numbers appended to a line that is restarted
   whenever it grows past 200 characters; the lengths and a comparison are checked. */
char line[256];
char number[12];

main()
{
    int i, total, restarts, fail;
    line[0] = 0;
    total = 0;
    restarts = 0;
    for (i = 0; i < 30000; i++) {
        itoa(i, number, 12);
        scat(line, number);
        scat(line, ",");
        if (slen(line) > 200) {
            total += slen(line);
            if (scmp(line, "1") < 0)
                restarts += 1000000;
            scpy(line, "");
            restarts++;
        }
    }
    total += slen(line);
    if (total != 168890 || restarts != 1000826) {
        prtf("FAIL strings %d %d\n", total, restarts);
        fail = 1 / 0;
    }
}
