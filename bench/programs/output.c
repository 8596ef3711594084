#include <stdio.h>
#include <stdlib.h>
/* The same text is formatted into a buffer and handed to a discarding sink. */
static void discard(const char *text, int length) { (void)text; (void)length; }
int main(int argc, char **argv) {
    int n = argc > 1 ? atoi(argv[1]) : 100000;
    char buffer[401];
    long total = 0;
    for (int i = 0; i < n; i++) {
        int length = snprintf(buffer, sizeof buffer, "line %d: %x %s %c\n", i, i * 7, "text", 'a' + i % 26);
        discard(buffer, length);
        total += length;
    }
    if (total < n * 10L) { printf("FAIL output\n"); return 1; }
    return 0;
}
