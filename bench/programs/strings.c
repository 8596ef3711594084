/*
 * Appends decimal numbers and commas to one line, emptying it whenever it passes 200 characters,
 * and checks the total length and the number of restarts.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
static char line[256];
static char number[12];
int main(int argc, char **argv) {
    int n = argc > 1 ? atoi(argv[1]) : 30000;
    int total = 0, restarts = 0;
    line[0] = 0;
    for (int i = 0; i < n; i++) {
        snprintf(number, sizeof number, "%d", i);
        strcat(line, number);
        strcat(line, ",");
        if (strlen(line) > 200) {
            total += (int)strlen(line);
            /* Only the first full line starts with "0," and sorts below "1"; that adds 1000000
               once, so the expected 1000826 means 826 flushes. */
            if (strcmp(line, "1") < 0) restarts += 1000000;
            strcpy(line, "");
            restarts++;
        }
    }
    total += (int)strlen(line);
    if (total != 168890 || restarts != 1000826) { printf("FAIL strings %d %d\n", total, restarts); return 1; }
    return 0;
}
