/* Bit-wise CRC-32 over a char buffer: byte arithmetic with shifts, masks and exclusive or. */
char buf[1024];

main()
{
    int round, i, k, crc, fail;
    for (i = 0; i < 1024; i++)
        buf[i] = (i * 7 + 3) & 255;
    crc = -1;
    for (round = 0; round < 500; round++)
        for (i = 0; i < 1024; i++) {
            crc = crc ^ buf[i];
            for (k = 0; k < 8; k++)
                if (crc & 1)
                    crc = (crc >> 1) ^ 0xEDB88320;
                else
                    crc = crc >> 1;
        }
    crc = crc ^ -1;
    if ((crc & 65535) != 13919 || ((crc >> 16) & 65535) != 49153) {
        prtf("FAIL crc %d\n", crc);
        fail = 1 / 0;
    }
}
