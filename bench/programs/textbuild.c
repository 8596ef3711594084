/*
 * Builds a command string from fixed pieces, one varying digit and an ending chosen by i mod 3,
 * and checks the summed and longest lengths.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
static char cmd[96];
static char part[24];
int main(int argc, char **argv) {
    int n = argc > 1 ? atoi(argv[1]) : 20000;
    int total = 0, longest = 0;
    for (int i = 0; i < n; i++) {
        strcpy(cmd, "AT+CMGS=\"+49");
        strcpy(part, "170");
        strcat(part, "12345");
        strcat(cmd, part);
        int k = (int)strlen(cmd);
        cmd[k] = (char)('0' + i % 10);
        cmd[k + 1] = 0;
        /* Lengths: 12 + 8 + 1 = 21 so far; "\",145" plus \r gives 27, "\",129,0" plus \r gives 29.
           With 6667 short and 13333 long lines that is 566666 in all. */
        if (i % 3 == 0)
            strcat(cmd, "\",145");
        else
            strcat(cmd, "\",129,0");
        strcat(cmd, "\r");
        int length = (int)strlen(cmd);
        total += length;
        if (length > longest) longest = length;
    }
    if (total != 566666 || longest != 29) { printf("FAIL textbuild %d %d\n", total, longest); return 1; }
    return 0;
}
