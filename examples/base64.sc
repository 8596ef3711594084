/* base64.sc - encode a text as base64 and decode it again. */

char text[64] = "Hello, VTX!";
char coded[100];
char plain[64];

main()
{
    int n;

    if (b64e(coded, 100, text, slen(text)) == 0) {
        prtf("encoding failed\n");
        return 1;
    }
    prtf("text:    %s\n", text);
    prtf("base64:  %s\n", coded);

    mset(plain, 0, 64);
    n = b64d(coded, plain, 63);
    prtf("decoded: %s (%d bytes)\n", plain, n);
    if (n == slen(text))
        if (mcmp(plain, text, n) == 0)
            prtf("round trip ok\n");

    /* A misplaced pad character makes the text undecodable. */
    n = b64d("SGk=SGk=", plain, 63);
    prtf("bad text decodes to %d bytes\n", n);
}
