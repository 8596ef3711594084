#include <stdio.h>
/* Standard output: 100000 formatted lines written out. */
int main(void) {
    for (int i = 0; i < 100000; i++)
        printf("line %d: %x %s %c\n", i, i * 7, "text", 'a' + i % 26);
    return 0;
}
