#include <stdio.h>
static int a[3600], b[3600], c[3600];
int main(void) {
    for (int i = 0; i < 3600; i++) { a[i] = (i * 7 + 1) % 100; b[i] = (i * 13 + 5) % 100; }
    for (int round = 0; round < 16; round++)
        for (int i = 0; i < 60; i++)
            for (int j = 0; j < 60; j++) {
                int s = 0;
                for (int k = 0; k < 60; k++) s += a[i * 60 + k] * b[k * 60 + j];
                c[i * 60 + j] = s;
            }
    int sum = 0;
    for (int i = 0; i < 3600; i++) sum = (sum * 31 + c[i]) % 1000003;
    if (sum != 316547) { printf("FAIL matrix %d\n", sum); return 1; }
    return 0;
}
