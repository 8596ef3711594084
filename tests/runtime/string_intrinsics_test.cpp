// scat, scmp, scpy, slen, sncpy, sstr, mcpy, mset, mmve, mcmp, itoa and atoi run by scripts.
#include "intrinsic_script.h"

#include <gtest/gtest.h>

namespace {

using vtxtest::expect_script_cases;

// In the expected show output a '.' is a zero byte and an 'x' a byte left as it was, so "1
// hello.x" shows scpy writing five letters and one terminator. scat of a text onto itself gives
// "abab". slen gives 0 for an empty text and for addresses 0 and END.
TEST(StringIntrinsics, CopyAppendAndLength) {
    // The cases near END save the last 8 bytes and compare them afterwards. scpy of "ab" at END -
    // 2 needs 3 bytes and finds only 2, so it writes nothing but still returns the destination. At
    // END - 3 its terminator lands on the last byte and the copy is accepted. scat of "abc" onto
    // an empty text at END - 3 needs one byte more and leaves the zeros.
    expect_script_cases({
        {"scpy copies with the terminator", R"S(r = scpy(buf, "hello"); prtf("%d ", r == buf); show(buf, 7);)S",
         "1 hello.x\n"},
        {"scat appends at the terminator", R"S(scpy(buf, "ab"); r = scat(buf, "cd"); prtf("%d ", r == buf); show(buf, 6);)S",
         "1 abcd.x\n"},
        {"scat of an empty source", R"S(scpy(buf, "ab"); scat(buf, ""); show(buf, 4);)S", "ab.x\n"},
        {"scat of a string onto itself", R"S(scpy(buf, "ab"); scat(buf, buf); show(buf, 6);)S", "abab.x\n"},
        {"slen", R"S(prtf("%d %d %d %d", slen(""), slen("abc"), slen(0), slen(END));)S", "0 3 0 0"},
        {"scpy failing at the block end returns the destination",
         R"S(mcpy(save, END - 8, 8); r = scpy(END - 2, "ab"); prtf("%d %d", r == END - 2, mcmp(save, END - 8, 8));)S",
         "1 0"},
        {"scpy ending exactly at the block end",
         R"S(mcpy(save, END - 8, 8); r = scpy(END - 3, "ab"); k = mcmp(END - 3, "ab", 3); mcpy(END - 8, save, 8);
             prtf("%d %d", r == END - 3, k);)S",
         "1 0"},
        {"scat whose terminator is the block's last byte, and one byte longer",
         R"S(mcpy(save, END - 8, 8); mset(big, 0, 4);
             mset(END - 3, 0, 3); r = scat(END - 3, "ab"); k = mcmp(END - 3, "ab", 3);
             mset(END - 3, 0, 3); len = scat(END - 3, "abc"); cnt = mcmp(END - 3, big, 3);
             mcpy(END - 8, save, 8); prtf("%d %d %d %d", r == END - 3, k, len == END - 3, cnt);)S",
         "1 0 1 0"},
        {"scat failing at the block end writes nothing",
         R"S(mcpy(save, END - 8, 8); r = scat(END - 1, "abc"); prtf("%d %d", r == END - 1, mcmp(save, END - 8, 8));)S",
         "1 0"},
        {"scpy from outside the block", R"S(r = scpy(buf, END); prtf("%d ", r == buf); show(buf, 2);)S", "1 xx\n"},
    });
}

// scmp gives only -1, 0 or 1, and it gives 0 as well when either text lies outside the block.
// Bytes compare unsigned, so 0xE9 is above 'e'. sstr for "aab" in "aaab aab" fails at offset 0 and
// matches at 1. An empty needle gives the text's start.
TEST(StringIntrinsics, CompareAndSearch) {
    expect_script_cases({
        {"scmp orders", R"S(prtf("%d %d %d %d %d", scmp("abc", "abd"), scmp("b", "abc"), scmp("abc", "abc"),
                                 scmp("", "a"), scmp("a", ""));)S",
         "-1 1 0 -1 1"},
        {"scmp compares unsigned bytes", R"S(prtf("%d", scmp("\xE9", "e"));)S", "1"},
        {"scmp with a string outside the block", R"S(prtf("%d %d", scmp(0, "a"), scmp("a", END + 1));)S", "0 0"},
        {"sstr finds the first occurrence",
         R"S(scpy(buf, "aaab aab"); prtf("%d %d %d", sstr(buf, "aab") - buf, sstr(buf, "b") - buf, sstr(buf, "") - buf);)S",
         "1 3 0"},
        {"sstr without a match", R"S(scpy(buf, "abc"); prtf("%d %d %d", sstr(buf, "abd"), sstr(buf, "abcd"), sstr(0, "a"));)S",
         "0 0 0"},
    });
}

// sncpy returns 0 and fills exactly count bytes: "ab" with 5 gives a, b and three zeros, while
// "abcdef" with 3 ends without a terminator. Only the low 16 bits of the count are used, read as
// signed: 65538 becomes 2, and 65535 becomes -1, which writes nothing.
TEST(StringIntrinsics, CountedCopy) {
    expect_script_cases({
        {"sncpy pads a short source with zeros", R"S(r = sncpy(buf, "ab", 5); prtf("%d ", r); show(buf, 6);)S", "0 ab...x\n"},
        {"sncpy cuts without a terminator", R"S(sncpy(buf, "abcdef", 3); show(buf, 4);)S", "abcx\n"},
        {"sncpy takes the low 16 bits of the count", R"S(sncpy(buf, "abcdef", 65538); show(buf, 3);)S", "abx\n"},
        {"sncpy with a negative 16-bit count writes nothing", R"S(r = sncpy(buf, "ab", 65535); prtf("%d ", r); show(buf, 3);)S",
         "0 xxx\n"},
        {"sncpy with a count of 0", R"S(sncpy(buf, "ab", 0); show(buf, 1);)S", "x\n"},
        {"sncpy past the block end", R"S(prtf("%d ", sncpy(END - 2, "abc", 3)); sncpy(buf, END - 2, 3); show(buf, 3);)S",
         "0 xxx\n"},
    });
}

// mcpy copies upward, so copying buf to buf + 1 turns "abcdef" into "aaaaaf". mmve keeps the moved
// bytes intact, giving "aabcdf". mset stores only the low byte, so 0x141 becomes 'A'.
TEST(MemoryIntrinsics, CopySetMoveCompare) {
    expect_script_cases({
        {"mcpy copies n bytes", R"S(r = mcpy(buf, "abcdef", 4); prtf("%d ", r == buf); show(buf, 5);)S", "1 abcdx\n"},
        {"mcpy copies in ascending order", R"S(scpy(buf, "abcdef"); mcpy(buf + 1, buf, 4); show(buf, 6);)S", "aaaaaf\n"},
        {"mcpy with count 0 returns the destination", R"S(prtf("%d", mcpy(buf, "a", 0) == buf);)S", "1"},
        {"mset uses the low byte", R"S(r = mset(buf, 0x141, 3); prtf("%d ", r == buf); show(buf, 4);)S", "1 AAAx\n"},
        {"mmve shifts up without repeating", R"S(scpy(buf, "abcdef"); r = mmve(buf + 1, buf, 4); prtf("%d ", r == buf + 1); show(buf, 6);)S",
         "1 aabcdf\n"},
        {"mmve shifts down", R"S(scpy(buf, "abcdef"); mmve(buf, buf + 1, 4); show(buf, 6);)S", "bcdeef\n"},
        {"mcmp", R"S(prtf("%d %d %d %d %d", mcmp("abc", "abc", 3), mcmp("abc", "abd", 3), mcmp("abd", "abc", 3),
                            mcmp("\xE9", "e", 1), mcmp("a", "b", 0));)S",
         "0 -1 1 1 0"},
    });
}

// Each refused call returns 0 and writes nothing. Unlike sncpy these counts are checked whole:
// 65537 would be 1 in its low 16 bits, yet it is refused.
TEST(MemoryIntrinsics, RejectRangesOutsideTheBlock) {
    expect_script_cases({
        {"destination past the end",
         R"S(mcpy(save, END - 8, 8);
             prtf("%d %d %d ", mcpy(END - 2, "abc", 3), mset(END - 2, 0, 3), mmve(END - 2, "abc", 3));
             prtf("%d", mcmp(save, END - 8, 8));)S",
         "0 0 0 0"},
        {"source past the end", R"S(prtf("%d %d %d ", mcpy(buf, END - 2, 3), mmve(buf, END - 2, 3), mcmp(buf, END - 2, 3)); show(buf, 3);)S",
         "0 0 0 xxx\n"},
        {"null and wrapped addresses", R"S(prtf("%d %d %d", mcpy(0, buf, 1), mset(-1, 0, 1), mmve(buf, -2, 4));)S", "0 0 0"},
        {"counts outside 0..32767", R"S(prtf("%d %d %d %d ", mset(buf, 0, -1), mset(buf, 0, 32768), mcpy(buf, buf, 65537), mmve(buf, buf, -32768));
                                         prtf("%d ", mcmp(buf, "y", 65537)); show(buf, 2);)S",
         "0 0 0 0 0 xx\n"},
    });
}

TEST(IntrinsicLimits, LengthsAndTextsUpTo32767) {
    // Counts run to 32767; a text taken as a string argument may be 32766 characters long (its
    // terminator is the 32767th byte); an XML text may be 32767 characters long.
    const std::string y32766(32766, 'y'), y32767(32767, 'y');
    // "<a>" and "</a>" take 7 characters, which leaves 32760 'x' for a text of exactly 32767.
    const std::string xml32767 = "<a>" + std::string(32767 - 7, 'x') + "</a>";
    const std::string xml32768 = "<a>" + std::string(32768 - 7, 'x') + "</a>";
    // len holds 32767 'y', whose terminator would be byte 32768, so scmp refuses it with 0. addr
    // holds 32766 'y', and since 'y' is below 'z' the result is -1.
    expect_script_cases({
        {"string arguments and counts at the limit",
         "addr = \"" + y32766 + "\"; len = \"" + y32767 + "\";\n"
         "prtf(\"%d %d \", scmp(addr, \"z\"), scmp(len, \"z\"));\n"
         "prtf(\"%d %d\", mset(len, 'y', 32767) == len, mset(len, 'y', 32768));",
         "-1 0 1 0"},
        {"XML texts at the limit",
         "addr = \"" + xml32767 + "\"; len = \"" + xml32768 + "\";\n"
         "prtf(\"%d %d\", xmlgena(addr, \"a\", &cnt) == addr, xmlgena(len, \"a\", &cnt));",
         "1 0"},
    });
}

// Like sncpy, itoa returns 0 and fills the whole size: -42 in size 10 is three characters and
// seven zeros. The size is the low byte of the argument, so 260 is 4 and 256 is 0.
TEST(ConversionIntrinsics, Itoa) {
    expect_script_cases({
        {"negative value, room to spare", R"S(r = itoa(-42, buf, 10); prtf("%d ", r); show(buf, 11);)S", "0 -42.......x\n"},
        {"cut to the size without terminator", R"S(itoa(12345, buf, 3); show(buf, 5);)S", "123xx\n"},
        {"zero", R"S(itoa(0, buf, 2); show(buf, 3);)S", "0.x\n"},
        {"most negative value", R"S(itoa(-2147483648, buf, 12); show(buf, 13);)S", "-2147483648.x\n"},
        {"size from the low byte", R"S(itoa(123456, buf, 260); show(buf, 5);)S", "1234x\n"},
        {"size 0 writes nothing", R"S(itoa(7, buf, 256); show(buf, 2);)S", "xx\n"},
        {"destination past the end", R"S(mcpy(save, END - 8, 8); r = itoa(5, END - 2, 3); prtf("%d %d", r, mcmp(save, END - 8, 8));)S",
         "0 0"},
    });
}

// atoi skips to the first digit, so "abc-12x" gives -12. It wraps in 32 bits, so 4294967297 gives
// 1. A byte from 0x80 up ends the scan, so "a\xE95" gives 0.
TEST(ConversionIntrinsics, Atoi) {
    expect_script_cases({
        {"skips to the first digit", R"S(prtf("%d %d %d", atoi("abc-12x"), atoi("--5"), atoi("-x-5"));)S", "-12 5 -5"},
        {"no number", R"S(prtf("%d %d %d", atoi("x"), atoi("-"), atoi(""));)S", "0 0 0"},
        {"wraps", R"S(prtf("%d %d", atoi("4294967297"), atoi("2147483648"));)S", "1 -2147483648"},
        {"bytes from 0x80 up stop the scan", R"S(prtf("%d %d %d", atoi("\xE912"), atoi("a\xE95"), atoi("a5\xE9"));)S",
         "0 0 5"},
        {"plain numbers", R"S(prtf("%d %d %d", atoi("  42"), atoi("-7"), atoi("0012")); )S", "42 -7 12"},
        {"outside the block", R"S(prtf("%d %d", atoi(0), atoi(END));)S", "0 0"},
    });
}

} // namespace
