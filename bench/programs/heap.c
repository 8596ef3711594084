/*
 * Fills a 1-based binary min-heap with 3000 pseudo-random values per round, then pops them all,
 * failing if a pop is smaller than the previous one, and folds the popped order into a checked
 * checksum.
 */
#include <stdio.h>
static int heap[3001];
int main(void) {
    int x = 1, sum = 0;
    for (int round = 0; round < 30; round++) {
        int n = 0;
        for (int i = 0; i < 3000; i++) {
            /* x stays within 0..65536, so 75*x+74 never exceeds the int range. */
            x = (x * 75 + 74) % 65537;
            int c = ++n;
            /* Sift-up: larger parents move down a level until x's slot is found. */
            while (c > 1 && heap[c / 2] > x) { heap[c] = heap[c / 2]; c /= 2; }
            heap[c] = x;
        }
        int last = 0;
        while (n > 0) {
            int v = heap[1];
            if (v < last) { printf("FAIL heap order\n"); return 1; }
            last = v;
            sum = (sum * 31 + v) % 1000003;
            /* The last element fills the root's hole; n shrinks first so the sift-down sees the
               smaller heap. */
            int t = heap[n--], p = 1;
            for (;;) {
                int c = p * 2;
                if (c > n) break;
                if (c < n && heap[c + 1] < heap[c]) c++;
                if (t <= heap[c]) break;
                heap[p] = heap[c];
                p = c;
            }
            heap[p] = t;
        }
    }
    if (sum != 118862) { printf("FAIL heap %d\n", sum); return 1; }
    return 0;
}
