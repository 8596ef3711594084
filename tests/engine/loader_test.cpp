// The load: global declarations, function definitions, the symbol area and load-time errors.
#include "execution_mode.h"
#include "script_runner.h"

#include <gtest/gtest.h>

#include <string>

using namespace vtxtest;

namespace {

int32_t available_stack(const std::string &source) {
    LoadedScript s(source);
    EXPECT_EQ(s.loadResult, 0) << source;
    int32_t available = 0;
    EXPECT_EQ(DLL_SI_GetAvailableStackSize(s.interpreter, &available), 0);
    return available;
}

int32_t global_memory(const std::string &source) {
    LoadedScript s(source);
    int32_t total, global, stack, low, token;
    EXPECT_EQ(DLL_SI_GetScriptStatistics(s.interpreter, &total, &global, &stack, &low, &token), 0);
    return global;
}

} // namespace

TEST(Loader, GlobalDeclarations) {
    EXPECT_EQ(output_of("int a, b[3] = {1, 2}, *c;\n"
                        "main() { prtf(\"%d %d %d %d %d\", a, b[0], b[1], b[2], c); }\n"),
              "0 1 2 0 0");
    EXPECT_EQ(output_of("char s[4] = \"abc\";\nmain() { prtf(\"%s\", s); }\n"), "abc");
    EXPECT_EQ(output_of("int a[], b[2] = {1, 2};\nmain() { prtf(\"%d %d\", a, b[1]); }\n"), "0 2");
    // an expression initialiser replaces the array's address
    EXPECT_EQ(output_of("int t[2] = 77;\nmain() { prtf(\"%d\", t); }\n"), "77");
    // sizes and initialisers are full expressions that may call functions defined earlier
    EXPECT_EQ(output_of("three() { return 3; }\nint n[three() * 2], x = three() + n[5];\n"
                        "main() { prtf(\"%d\", x); }\n"),
              "3");
    // a global's own name is visible in its initialiser
    EXPECT_EQ(output_of("int x = x + 1;\nmain() { prtf(\"%d\", x); }\n"), "1");
}

TEST(Loader, GlobalsLaidOutAfterACallStartAtZero) {
    // The call leaves its arguments and its local array in the data area, where the arrays
    // declared after it are laid out.
    EXPECT_EQ(output_of("f(int a, int b) { int t[4]; t[0] = 7; t[1] = 8; t[2] = 9; t[3] = 10; return a + b; }\n"
                        "int x = f(1, 2);\nint arr[6];\nchar s[8];\n"
                        "main() { prtf(\"%d %d %d %d %d %d %d %d\", x, arr[0], arr[1], arr[2], arr[3], arr[5], s[0], s[7]); }\n"),
              "3 0 0 0 0 0 0 0");
}

TEST(Loader, ArraysAreRoundedUpToWholeWords) {
    // char n[5] takes 8 bytes, like char n[8]; char n[4] takes 4.
    EXPECT_EQ(available_stack("char n[5];\nmain() { }\n"), available_stack("char n[8];\nmain() { }\n"));
    EXPECT_EQ(available_stack("char n[4];\nmain() { }\n") - available_stack("char n[5];\nmain() { }\n"), 4);
    EXPECT_EQ(available_stack("int n[2];\nmain() { }\n") - available_stack("int n[3];\nmain() { }\n"), 4);
}

TEST(Loader, DataAreaIsFullWhenAnArrayWouldReachTheSymbolTop) {
    // main's local array enters its 20-byte record first, then takes its storage rounded up to
    // whole words; storage that would end at the symbol top stops the run with error 5. Every
    // size below has five decimal and four hex digits, so the blocks are of one size.
    auto array_of = [](int32_t n) { return "main() { char a[" + std::to_string(n) + "]; }\n"; };
    const int32_t free = available_stack(array_of(10000));
    ASSERT_GT(free - 24, 10000);
    ASSERT_LT(free, 65536);
    for (vtx::ExecutionMode path : kBothPaths) {
        ExecutionModeScope scope(path);
        EXPECT_EQ(error_of(array_of(free - 24)), 0) << PathName(path);
        EXPECT_EQ(error_of(array_of(free - 21)), 5) << PathName(path);
        EXPECT_EQ(error_of(array_of(free - 20)), 5) << PathName(path);
    }
}

TEST(Loader, SymbolAreaHoldsTheIntrinsicsThenTheScriptNames) {
    // 98 intrinsic and module symbols of 20 bytes, then one per global name and function.
    EXPECT_EQ(global_memory("main() { }\n"), 1960 + 20);
    EXPECT_EQ(global_memory("int a, b[3], *c;\nf() { }\nmain() { }\n"), 1960 + 5 * 20);
}

// Each of many names keeps its own value: past the name table's first room, and names that are
// prefixes of each other.
TEST(Loader, ManyNamesKeepTheirOwnValues) {
    constexpr int kNames = 1500;
    std::string source;
    for (int i = 0; i < kNames; ++i)
        source += "int g" + std::to_string(i) + ", " + std::string(static_cast<size_t>(i % 40 + 1), 'n') + std::to_string(i) + ";\n";
    source += "main() {\n  int sum;\n  sum = 0;\n";
    for (int i = 0; i < kNames; ++i)
        source += "  g" + std::to_string(i) + " = " + std::to_string(i * 3) + ";\n";
    for (int i = 0; i < kNames; ++i)
        source += "  sum += g" + std::to_string(i) + ";\n";
    source += "  prtf(\"%d %d %d %d\", sum, g0, g777, g1499);\n}\n";
    EXPECT_EQ(output_of(source), std::to_string(3 * (kNames - 1) * kNames / 2) + " 0 2331 4497");
}

TEST(Loader, Errors) {
    struct Case {
        const char *source;
        int error;
    } cases[] = {
        {"char s[3] = \"abc\";", 8},
        {"int t[4] = \"abc\";", 8},
        {"char *t[4] = \"abc\";", 8},
        {"int n[0];", 8},
        {"int n[-1];", 8},
        {"int a[];", 8},
        {"int a[2] = {1, 2, 3};", 8},
        {"int x = y;\nint y;", 6},
        {"int x = f();\nf() { return 1; }", 6},
        {"prtf() { }", 3},
        {"tcpc() { }", 3},
        {"int a; int a;", 3},
        {"f() { } f() { }", 3},
        {";", 1},
        {"{ }", 1},
        {"int f() { }", 16},
        {"int ;", 16},
        {"int a[2;", 16},
        {"int a = 1", 16},
        {"f() { prtf(\"}\"); }", 1},   // the byte walk ends the body at the brace inside the string
        {"f() { ", 15},
        {"f( { }", 15},
        {"f", 16},
        {"int huge[0x40000000];", 5},
        {"int big[100000];", 5},
    };
    for (const Case &c : cases) {
        RunResult r = run_script(std::string(c.source) + "\nmain() { }\n", RunOptions{true, true, false, {}, {}});
        EXPECT_EQ(r.firstError(), c.error) << c.source;
        EXPECT_EQ(r.load, c.error ? 10 : 0) << c.source;
    }
}

TEST(Loader, RunningANonFunctionMainFails) {
    EXPECT_EQ(error_of("int main;\n"), 16);
}
