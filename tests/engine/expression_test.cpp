// Expressions: precedence and right grouping, char/int/pointer rules, errors.
#include "execution_mode.h"
#include "script_runner.h"

#include <gtest/gtest.h>

using namespace vtxtest;

namespace {

struct ExprCase {
    const char *setup;   // statements run before the expression (locals: int x, y, *p, *q, a[4]; char c, k)
    const char *expr;
    const char *expected;
};

std::string program(const ExprCase &c) {
    return std::string("int g;\n"
                       "one() { g = g + 1; return 0; }\n"
                       "two() { g = g + 10; return 0; }\n"
                       "main() {\n int x, y, *p, *q, a[4], m; char c, k;\n") +
           c.setup + "\n prtf(\"%d\", " + c.expr + ");\n}\n";
}

void PrintTo(const ExprCase &c, std::ostream *os) { *os << c.setup << " | " << c.expr; }

class Expressions : public ::testing::TestWithParam<ExprCase> {};

TEST_P(Expressions, Evaluate) {
    const ExprCase &c = GetParam();
    for (vtx::ExecutionMode path : kBothPaths) {
        ExecutionModeScope scope(path);
        EXPECT_EQ(output_of(program(c)), c.expected) << c.setup << " | " << c.expr << " (" << PathName(path) << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Expressions,
    ::testing::Values(
        // every binary level groups to the right
        ExprCase{"", "8 - 4 - 2", "6"}, ExprCase{"", "16 / 4 / 2", "8"}, ExprCase{"", "2 * 3 % 4", "6"},
        ExprCase{"", "1 - 2 + 3", "-4"}, ExprCase{"x = 1; y = 2;", "x < y | 4", "1"},
        // + binds tighter than <<; one relational level holds < and &
        ExprCase{"", "1 << 2 + 1", "8"}, ExprCase{"", "1 < 2 == 1", "1"},
        ExprCase{"x = 2;", "x & 1 == 0", "1"}, ExprCase{"x = 3;", "x & 1 == 0", "0"},
        // >> groups to the left and takes its right operand from the multiplicative level
        ExprCase{"", "256 >> 2 >> 3", "8"}, ExprCase{"", "64 >> 2 * 2", "4"},
        ExprCase{"", "16 >> 1 < 9", "1"}, ExprCase{"", "8 >> 1 == 4", "1"}, ExprCase{"", "1 << 2 >> 1", "2"},
        ExprCase{"", "2 * 3 + 4 * 5 - 6", "20"}, ExprCase{"", "1 - 2 * 3 - 4", "-1"},
        ExprCase{"", "10 - 2 == 8 && 3 < 4 + 1 || 0", "1"}, ExprCase{"", "1 == 2 == 0", "0"},
        ExprCase{"", "-1 >> 28", "15"}, ExprCase{"", "1 << 32", "0"}, ExprCase{"", "1 << 31", "-2147483648"},
        ExprCase{"", "1 << 257", "2"}, ExprCase{"", "7 ^ 2 | 8", "13"},
        ExprCase{"", "-1 >> 31", "1"}, ExprCase{"", "-1 >> 32", "0"},
        // each relational and equality operator below, at and above its boundary
        ExprCase{"", "1 < 2", "1"}, ExprCase{"", "2 < 2", "0"}, ExprCase{"", "3 < 2", "0"},
        ExprCase{"", "1 > 2", "0"}, ExprCase{"", "2 > 2", "0"}, ExprCase{"", "3 > 2", "1"},
        ExprCase{"", "1 <= 2", "1"}, ExprCase{"", "2 <= 2", "1"}, ExprCase{"", "3 <= 2", "0"},
        ExprCase{"", "1 >= 2", "0"}, ExprCase{"", "2 >= 2", "1"}, ExprCase{"", "3 >= 2", "1"},
        ExprCase{"", "1 == 2", "0"}, ExprCase{"", "2 == 2", "1"}, ExprCase{"", "3 == 2", "0"},
        ExprCase{"", "1 != 2", "1"}, ExprCase{"", "2 != 2", "0"}, ExprCase{"", "3 != 2", "1"},
        ExprCase{"", "-1 < 1", "1"}, ExprCase{"", "-1 >= 1", "0"},   // signed comparison
        // signed division and remainder, wrap-around
        ExprCase{"", "-7 / 2", "-3"}, ExprCase{"", "-7 % 2", "-1"}, ExprCase{"", "7 % -2", "1"},
        ExprCase{"m = 0x80000000;", "m / -1", "-2147483648"}, ExprCase{"m = 0x80000000;", "m % -1", "0"},
        ExprCase{"", "2147483647 + 1", "-2147483648"}, ExprCase{"", "65536 * 65536", "0"},
        ExprCase{"", "4294967295", "-1"}, ExprCase{"", "0x", "0"}, ExprCase{"", "010", "10"},
        ExprCase{"", "'ab'", "24930"}, ExprCase{"", "'\\xff'", "-1"}, ExprCase{"", "''", "0"},
        // unary operators
        ExprCase{"", "!0", "1"}, ExprCase{"", "!7", "0"}, ExprCase{"", "- -3", "3"},
        ExprCase{"x = 4;", "++x", "5"}, ExprCase{"x = 4;", "x++ + x", "9"}, ExprCase{"x = 4; x--;", "x", "3"},
        // both operands of && and || are always evaluated
        ExprCase{"g = 0; x = one() && two();", "g", "11"}, ExprCase{"g = 0; x = 1 || one();", "g", "1"},
        ExprCase{"", "0 || 0", "0"}, ExprCase{"", "3 && 4", "1"},
        // char: one byte, reads 0..255, compound assignment in 8 bits
        ExprCase{"c = 255;", "c + 1", "256"}, ExprCase{"c = 255; c++;", "c", "0"},
        ExprCase{"x = y = 300;", "x", "300"}, ExprCase{"x = c = 300;", "x", "44"},
        ExprCase{"k = 200; k /= 2;", "k", "228"}, ExprCase{"k = 200; k = k / 2;", "k", "100"},
        ExprCase{"k = 250; k += 10;", "k", "4"}, ExprCase{"k = 7; k %= 260;", "k", "3"},
        ExprCase{"x = 7; x -= 10; x *= 3;", "x", "-9"},
        // compound assignments wrap at the extremes, for char as for int
        ExprCase{"k = 1; k += 2147483647;", "k", "0"}, ExprCase{"k = 1; k -= -2147483647 - 1;", "k", "1"},
        ExprCase{"k = 3; k -= 2147483647;", "k", "4"}, ExprCase{"k = 255; k *= 2147483647;", "k", "1"},
        ExprCase{"x = 2147483647; x += 1;", "x", "-2147483648"}, ExprCase{"x = -2147483647 - 1; x -= 1;", "x", "2147483647"},
        ExprCase{"x = 65536; x *= 65536;", "x", "0"}, ExprCase{"x = -2147483647 - 1; x /= -1;", "x", "-2147483648"},
        ExprCase{"x = -2147483647 - 1; x %= -1;", "x", "0"}, ExprCase{"x = -2147483647 - 1;", "-x", "-2147483648"},
        // pointers: scaled arithmetic, differences, unscaled compound assignment
        ExprCase{"p = a;", "p + 1 == &a[1]", "1"}, ExprCase{"p = a;", "(p + 2) - p", "2"},
        ExprCase{"p = a; x = p; p += 1; y = p;", "y - x", "1"}, ExprCase{"p = a; x = p; p = p + 1; y = p;", "y - x", "4"},
        ExprCase{"p = a; q = a; y = (p < q) + 1;", "y", "4"},
        ExprCase{"a[2] = 9; p = a;", "*(p + 2)", "9"}, ExprCase{"a[3] = 5; p = &a[3];", "p[0]", "5"},
        ExprCase{"p = a; *p = 3; p++; *p = 4;", "a[0] * 10 + a[1]", "34"},
        ExprCase{"x = 5; p = &x; *p = 6;", "x", "6"}, ExprCase{"p = a; a[1] = 8; x = *++p;", "x", "8"},
        ExprCase{"c = 'A';", "c", "65"}));

}  // namespace

TEST(ExpressionErrors, Table) {
    struct Case {
        const char *body;
        int error;
    } cases[] = {
        {"x = *5;", 21},            // * on a level-0 value
        {"(5) = x;", 7},            // not an lvalue
        {"x[0] = 1;", 9},           // indexing a scalar
        {"x = 5 / 0;", 20},         {"x = 5 % 0;", 20}, {"x %= 0;", 20}, {"c = 1; c /= 256;", 20},
        {"x = nosuch;", 6},         // undeclared
        {"x = +1;", 18},            // no unary plus
        {"x = &5;", 7},             {"x = *&x;", 21},
        {"pp = &p; x = p - pp;", 21},   // pointer difference of different levels
        {"main = 1;", 11},          {"main += 1;", 12},
        {"x();", 16},               // calling something that is not a function
        {"p = 12; x = *p;", 21},    // an address outside the block
        {"x = (1 + 2;", 16},        {"x = a[1;", 16},
        {"x = 1 >> 2 + 3;", 16},    // + 3 left unread
        {"x = 1 < 2 >> 1 - 1;", 16},
        {"x = a[1][2];", 16},
        {"x = 1; x++ = 2;", 7},
    };
    for (const Case &c : cases) {
        std::string src = std::string("main() {\n int x, *p, **pp, a[4]; char c;\n ") + c.body + "\n}\n";
        EXPECT_EQ(error_of(src), c.error) << c.body;
    }
}

TEST(ExpressionErrors, StringsAreLevelZeroValues) {
    // A string literal is an int address at level 0: it cannot be indexed, but can be assigned to a pointer.
    EXPECT_EQ(error_of("main() { int x; x = \"hey\"[1]; }\n"), 9);
    EXPECT_EQ(output_of("main() { char *s; s = \"hey\"; prtf(\"%c\", s[1]); }\n"), "e");
}

TEST(ExpressionErrors, AccessesEndingAtTheBlockEndWorkAndNoBytePastIt) {
    // prtf's symbol is entered first, so its value field lies 16 bytes before the block's end.
    // Each access writes back what it read, leaving the symbol intact.
    const std::string prelude = "main() { char *c; int *i, x; ";
    EXPECT_EQ(output_of(prelude + "c = &prtf + 15; x = *c; *c = x; i = &prtf + 12; x = *i; *i = x;"
                                  " x = c[0]; c[0] = x; x = i[0]; i[0] = x; prtf(\"ok\"); }\n"),
              "ok");
    // A string whose terminator is the block's last byte; prtf's record is mended before its call.
    EXPECT_EQ(output_of(prelude + "int a, b, n; c = &prtf + 14; a = c[0]; b = c[1]; c[0] = 'k'; c[1] = 0;"
                                  " n = slen(c); c[0] = a; c[1] = b; prtf(\"%d\", n); }\n"),
              "1");
    for (const char *body : {"c = &prtf + 16; x = *c;", "c = &prtf + 16; *c = 0;", "i = &prtf + 13; x = *i;",
                             "i = &prtf + 13; *i = 0;", "i = &prtf + 15; x = i[0];", "c = &prtf + 12; x = c[4];"})
        EXPECT_EQ(error_of(prelude + body + " }\n"), 21) << body;
}

TEST(ExpressionErrors, WildPointerReadsAndWritesAreMemoryRangeErrors) {
    for (const char *addr : {"0", "-1", "0x7fffffff", "16"}) {
        std::string read = std::string("main() { int *p, x; p = ") + addr + "; x = *p; }\n";
        std::string write = std::string("main() { char *p; p = ") + addr + "; *p = 1; }\n";
        EXPECT_EQ(error_of(read), 21) << addr;
        EXPECT_EQ(error_of(write), 21) << addr;
    }
}
