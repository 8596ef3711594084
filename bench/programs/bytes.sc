/* Byte-wise mixing of a char array with char compound assignments, which wrap in 8 bits, as
   codecs and checksums over buffers do; a checksum of the result is checked. */
char buf[256];

main()
{
    int round, i, sum, fail;
    for (i = 0; i < 256; i++)
        buf[i] = i;
    for (round = 0; round < 2000; round++)
        for (i = 0; i < 256; i++) {
            buf[i] += round;
            buf[i] *= 5;
            buf[i] -= i;
        }
    sum = 0;
    for (i = 0; i < 256; i++)
        sum = (sum * 31 + buf[i]) % 1000003;
    if (sum != 969082) {
        prtf("FAIL bytes %d\n", sum);
        fail = 1 / 0;
    }
}
