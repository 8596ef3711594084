/* A binary heap in an int array: 3000 pseudo-random numbers pushed, then popped in order, thirty
   rounds. */
int heap[3001];

main()
{
    int round, n, i, x, c, p, t, v, last, sum, fail;
    x = 1;
    sum = 0;
    for (round = 0; round < 30; round++) {
        n = 0;
        for (i = 0; i < 3000; i++) {
            x = (x * 75 + 74) % 65537;
            n++;
            c = n;
            while (c > 1) {
                p = c / 2;
                if (heap[p] <= x)
                    break;
                heap[c] = heap[p];
                c = p;
            }
            heap[c] = x;
        }
        last = 0;
        while (n > 0) {
            v = heap[1];
            if (v < last) {
                prtf("FAIL heap order\n");
                fail = 1 / 0;
            }
            last = v;
            sum = (sum * 31 + v) % 1000003;
            t = heap[n];
            n--;
            p = 1;
            while (1) {
                c = p * 2;
                if (c > n)
                    break;
                if (c < n && heap[c + 1] < heap[c])
                    c++;
                if (t <= heap[c])
                    break;
                heap[p] = heap[c];
                p = c;
            }
            heap[p] = t;
        }
    }
    if (sum != 118862) {
        prtf("FAIL heap %d\n", sum);
        fail = 1 / 0;
    }
}
