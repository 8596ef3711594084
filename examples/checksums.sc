/* checksums.sc - CRCs and checksums of a message. */

char message[32] = "123456789";

main()
{
    int n;
    int crc;

    n = slen(message);
    prtf("message \"%s\", %d bytes\n", message, n);

    crc = ccrc(16, 0x1021, 0xFFFF, 0, message, n);
    prtf("CRC-16/CCITT-FALSE %04x\n", crc);
    crc = ccrc(16, 0x8005, 0, 1, message, n);
    prtf("CRC-16/ARC         %04x\n", crc);
    crc = ccrc(16, 0x1021, 0, 0, message, n);
    prtf("CRC-16/XMODEM      %04x\n", crc);
    crc = ccrc(8, 0x07, 0, 0, message, n);
    prtf("CRC-8              %02x\n", crc);
    /* ccrc applies no final exclusive or: CRC-32 needs it added. */
    crc = ccrc(32, 0x04C11DB7, 0xFFFFFFFF, 1, message, n);
    prtf("CRC-32             %08x\n", crc ^ 0xFFFFFFFF);

    prtf("byte sum  %02x\n", chks(message, n, 0, 1));
    prtf("byte xor  %02x\n", chks(message, n, 1, 1));
    prtf("word sum  %04x (first 8 bytes)\n", chks(message, 8, 0, 2));
    prtf("odd length in words gives %d\n", chks(message, n, 0, 2));
}
