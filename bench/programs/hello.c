#include <stdio.h>
/* Start-up: the smallest complete program. */
int main(void) {
    printf("Hello from C!\n");
    return 0;
}
