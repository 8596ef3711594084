// b64e, b64d, ccrc and chks run by scripts: RFC 4648 vectors, published CRC check values.
#include "intrinsic_script.h"

#include <gtest/gtest.h>

namespace {

using vtxtest::expect_script_cases;

// b64e(dest, capacity, src, length) returns 1 on success and writes a zero after the text. buf
// starts filled with 'x', so show displays that zero as "." and the untouched bytes after it as x,
// for example "YWJj.x" for "abc".
TEST(Base64Intrinsics, EncodesRfc4648Vectors) {
    expect_script_cases({
        {"three bytes", R"S(r = b64e(buf, 10, "abc", 3); prtf("%d ", r); show(buf, 6);)S", "1 YWJj.x\n"},
        {"two bytes", R"S(b64e(buf, 10, "ab", 2); show(buf, 6);)S", "YWI=.x\n"},
        {"one byte", R"S(b64e(buf, 10, "a", 1); show(buf, 6);)S", "YQ==.x\n"},
        {"foobar prefixes",
         R"S(b64e(buf, 20, "f", 1); prtf("%s ", buf); b64e(buf, 20, "fo", 2); prtf("%s ", buf);
             b64e(buf, 20, "foo", 3); prtf("%s ", buf); b64e(buf, 20, "foob", 4); prtf("%s ", buf);
             b64e(buf, 20, "fooba", 5); prtf("%s ", buf); b64e(buf, 20, "foobar", 6); prtf("%s", buf);)S",
         "Zg== Zm8= Zm9v Zm9vYg== Zm9vYmE= Zm9vYmFy"},
        {"empty source", R"S(prtf("%d ", b64e(buf, 10, "", 0)); show(buf, 1);)S", "0 x\n"},
        {"bytes from 0x80 up", R"S(b64e(buf, 10, "\xFE\xFD\xFC", 3); prtf("%s", buf);)S", "/v38"},
    });
}

// A CR LF follows every 76 characters, including the last full line. 57 bytes make 76 characters
// plus CR LF plus a zero, which needs 79 bytes, so 78 fails and leaves buf untouched. 58 bytes
// need 76 + 2 + 4 + 1 = 83. 65546 and 65539 act as 10 and 3, and a range that runs past END or has
// a capacity of -1 returns 0.
TEST(Base64Intrinsics, BreaksLinesAfter76Characters) {
    expect_script_cases({
        {"57 bytes: one full line and its CR LF",
         R"S(mset(big, 'a', 57); r = b64e(buf, 79, big, 57);
             prtf("%d %d ", r, slen(buf)); show(buf + 72, 8);)S",
         "1 78 YWFh<0d><0a>.x\n"},
        {"57 bytes with one byte too little room",
         R"S(mset(big, 'a', 57); prtf("%d ", b64e(buf, 78, big, 57)); show(buf, 1);)S", "0 x\n"},
        {"58 bytes: the last group follows the line break",
         R"S(mset(big, 'a', 58); r = b64e(buf, 83, big, 58); prtf("%d ", r); show(buf + 74, 9);)S",
         "1 Fh<0d><0a>YQ==.\n"},
        {"114 bytes: two lines",
         R"S(mset(buf, 'a', 114); r = b64e(big, 157, buf, 114);)S"
         R"S(prtf("%d %d %d %d %d %d %d", r, slen(big), big[76], big[77], big[154], big[155], big[156]);)S",
         "1 156 13 10 13 10 0"},
        {"capacity and length from their low 16 bits",
         R"S(r = b64e(buf, 65546, "abc", 65539); prtf("%d ", r); show(buf, 5);)S", "1 YWJj.\n"},
        {"ranges outside the block",
         R"S(prtf("%d %d %d ", b64e(END - 2, 5, "a", 1), b64e(buf, 10, END - 1, 2), b64e(buf, -1, "a", 1)); show(buf, 1);)S",
         "0 0 0 x\n"},
    });
}

// b64d(text, dest, capacity) returns the number of decoded bytes. A "=" writes a zero byte that is
// not counted, and CR LF is skipped. "YWJj" needs 3 bytes, so a capacity of 2 fails and buf keeps
// its x. Misplaced pads or a range past END return 0.
TEST(Base64Intrinsics, Decodes) {
    expect_script_cases({
        {"pad byte is written but not counted", R"S(r = b64d("YWI=", buf, 10); prtf("%d ", r); show(buf, 4);)S", "2 ab.x\n"},
        {"two pad characters", R"S(r = b64d("YQ==", buf, 3); prtf("%d ", r); show(buf, 4);)S", "1 a..x\n"},
        {"foobar", R"S(r = b64d("Zm9vYmFy", buf, 6); prtf("%d ", r); show(buf, 7);)S", "6 foobarx\n"},
        {"line breaks and blanks are skipped", R"S(r = b64d("YWJj\r\nYWJj", buf, 9); prtf("%d ", r); show(buf, 7);)S",
         "6 abcabcx\n"},
        {"empty text", R"S(prtf("%d", b64d("", buf, 10));)S", "0"},
        {"misplaced pad characters", R"S(prtf("%d %d %d", b64d("YW=I", buf, 10), b64d("Y=Jj", buf, 10), b64d("SGk=SGk=", buf, 10));)S",
         "0 0 0"},
        {"capacity below three bytes per group", R"S(prtf("%d %d ", b64d("YWJj", buf, 2), b64d("YWJjY", buf, 5)); show(buf, 1);)S",
         "0 0 x\n"},
        {"padding without a complete group", R"S(prtf("%d %d", b64d("==", buf, 3), b64d("Y==", buf, 3));)S", "0 0"},
        {"ranges outside the block", R"S(prtf("%d %d", b64d(END, buf, 10), b64d("YWJj", END - 2, 3));)S", "0 0"},
    });
}

// The arguments are ccrc(width, polynomial, initial value, flag, data, length). Setting bit 0 of
// the flag gives the reflected variants (ARC, MODBUS, KERMIT, MAXIM). No final xor is applied:
// 340bc6d9 xor ffffffff is the usual CRC-32 check value cbf43926. %x drops the leading zero of
// 0376e6e7.
TEST(CrcIntrinsic, MatchesPublishedCheckValues) {
    expect_script_cases({
        {"CRC-16/CCITT-FALSE", R"S(prtf("%x", ccrc(16, 0x1021, 0xFFFF, 0, "123456789", 9));)S", "29b1"},
        {"CRC-16/ARC", R"S(prtf("%x", ccrc(16, 0x8005, 0, 1, "123456789", 9));)S", "bb3d"},
        {"CRC-8", R"S(prtf("%x", ccrc(8, 0x07, 0, 0, "123456789", 9));)S", "f4"},
        {"CRC-16/XMODEM", R"S(prtf("%x", ccrc(16, 0x1021, 0, 0, "123456789", 9));)S", "31c3"},
        {"CRC-32 without its final xor", R"S(prtf("%x", ccrc(32, 0x04C11DB7, 0xFFFFFFFF, 1, "123456789", 9));)S", "340bc6d9"},
        {"CRC-32/MPEG-2", R"S(prtf("%x", ccrc(32, 0x04C11DB7, 0xFFFFFFFF, 0, "123456789", 9));)S", "376e6e7"},
        {"CRC-16/MODBUS", R"S(prtf("%x", ccrc(16, 0x8005, 0xFFFF, 1, "123456789", 9));)S", "4b37"},
        {"CRC-16/KERMIT", R"S(prtf("%x", ccrc(16, 0x1021, 0, 1, "123456789", 9));)S", "2189"},
        {"CRC-8/MAXIM", R"S(prtf("%x", ccrc(8, 0x31, 0, 0x100 + 1, "123456789", 9));)S", "a1"},
    });
}

// With length 0 the initial value comes back as it is, or bit-reversed when the reflect flag is
// set: 0x1234 reversed over 16 bits is 0x2c48.
TEST(CrcIntrinsic, EdgeCases) {
    expect_script_cases({
        {"length 0 gives the initial value", R"S(prtf("%x %x", ccrc(16, 0x1021, 0x1234, 0, buf, 0), ccrc(16, 0x1021, 0x1234, 1, buf, 0));)S",
         "1234 2c48"},
        {"widths outside 8..32 give 0", R"S(prtf("%x %x %x", ccrc(7, 7, 0, 0, "1", 1), ccrc(33, 7, 0, 0, "1", 1), ccrc(-1, 7, 0, 0, "1", 1));)S",
         "0 0 0"},
        {"data outside the block gives 0", R"S(prtf("%x %x", ccrc(8, 7, 0, 0, END - 1, 2), ccrc(8, 7, 0, 0, buf, -1));)S", "0 0"},
    });
}

// chks(data, length, mode, unit) sums for mode 0 and xors for mode 1 over units of 1, 2 or 4
// little-endian bytes, with the result cut to the unit's width. "123456789" sums to 0x1dd, which
// becomes dd, and xors to 0x31. 0x100 and 0x101 act as 0 and 1, so "12" sums to 0x31 + 0x32 =
// 0x63.
TEST(ChecksumIntrinsic, SumsAndXors) {
    expect_script_cases({
        {"bytes", R"S(prtf("%x %x", chks("123456789", 9, 0, 1), chks("123456789", 9, 1, 1));)S", "dd 31"},
        {"odd length in words", R"S(prtf("%x", chks("123456789", 9, 0, 2));)S", "0"},
        {"16-bit little-endian words", R"S(prtf("%x %x", chks("12345678", 8, 0, 2), chks("12345678", 8, 1, 2));)S", "d4d0 800"},
        {"32-bit words", R"S(prtf("%x %x", chks("12345678", 8, 0, 4), chks("12345678", 8, 1, 4));)S", "6c6a6866 c040404"},
        {"cut to the unit's width", R"S(mset(buf, 0xFF, 4); prtf("%x %x", chks(buf, 4, 0, 1), chks(buf, 4, 0, 2));)S", "fc fffe"},
        {"mode and unit from their low byte", R"S(prtf("%x", chks("12", 2, 0x100, 0x101));)S", "63"},
        {"undefined modes and units give 0",
         R"S(prtf("%x %x %x %x", chks("1234", 4, 2, 1), chks("1234", 4, 0, 0), chks("1234", 4, 0, 3), chks("1234", 0, 0, 1));)S",
         "0 0 0 0"},
        {"data outside the block", R"S(prtf("%x %x", chks(END - 1, 2, 0, 1), chks(buf, -1, 0, 1));)S", "0 0"},
    });
}

} // namespace
