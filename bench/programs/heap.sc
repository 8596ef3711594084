/* A binary heap in an int array: 100000 pseudo-random numbers pushed, then popped in order. */
int heap[100001];

main()
{
    int n, i, x, c, p, t, v, last, sum, fail;
    n = 0;
    x = 1;
    for (i = 0; i < 100000; i++) {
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
    sum = 0;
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
    if (sum != 742540) {
        prtf("FAIL heap %d\n", sum);
        fail = 1 / 0;
    }
}
