// Statements, blocks, calls and scopes.
#include "execution_mode.h"
#include "script_runner.h"

#include <gtest/gtest.h>

using namespace vtxtest;

TEST(Statements, ProgramsProduceTheirOutput) {
    struct Case {
        const char *source;
        const char *output;
    } cases[] = {
        {"main() { int i; i = 0; while (i < 3) i++; prtf(\"%d\", i); return i; }", "3"},
        {"main() { int i; for (i = 0; i < 4; i++) prtf(\"%d\", i); prtf(\"|%d\", i); }", "0123|4"},
        {"main() { int i; i = 0; for (;;) { if (i > 2) break; i++; } prtf(\"%d\", i); }", "3"},
        {"main() { int i; for (i = 0; i < 9; i++) { if (i == 2) break; prtf(\"%d\", i); } prtf(\".\"); }", "01."},
        // break directly in a function body ends that function
        {"f() { prtf(\"a\"); break; prtf(\"b\"); } main() { f(); prtf(\"c\"); }", "ac"},
        // if/else chains: a false condition runs every else clause, a true one none
        {"a() { prtf(\"a\"); } b() { prtf(\"b\"); } c() { prtf(\"c\"); }\n"
         "main() { if (0) a(); else b(); else c(); prtf(\"|\"); if (1) a(); else b(); else c(); }",
         "bc|a"},
        {"main() { if (0) prtf(\"x\"); prtf(\"y\"); }", "y"},
        // a skipped unbraced if takes its own else with it, at any depth of skipping
        {"main() { if (0) if (1) prtf(\"a\"); else prtf(\"b\"); else prtf(\"c\"); }", "c"},
        {"main() { if (0) if (1) if (1) prtf(\"a\"); else prtf(\"b\"); else prtf(\"c\"); else prtf(\"d\"); }", "d"},
        {"main() { if (1) prtf(\"a\"); else if (1) prtf(\"b\"); else prtf(\"c\"); prtf(\"|\"); }", "a|"},
        {"main() { while (0) if (1) prtf(\"a\"); else prtf(\"b\"); prtf(\"c\"); }", "c"},
        // any nonzero condition is true, negative ones too
        {"main() { if (-1) prtf(\"t\"); else prtf(\"f\"); if (-2147483647 - 1) prtf(\"T\"); }", "tT"},
        {"main() { int i; i = -3; while (i) i++; for (i = -2; i; i++) prtf(\"%d\", i); }", "-2-1"},
        // nested blocks and early return through loops
        {"f(int n) { int i; for (i = 0; ; i++) { while (1) { if (i == n) return i * 10; break; } } }\n"
         "main() { prtf(\"%d\", f(4)); }", "40"},
        // locals hide globals while their block lasts
        {"int x = 1;\nmain() { { int x; x = 5; prtf(\"%d\", x); } prtf(\"%d\", x); }", "51"},
        // parameters, recursion, char parameters keep the whole value but read the low byte
        {"fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\nmain() { prtf(\"%d\", fib(15)); }", "610"},
        {"f(char c, int *p) { *p = c; } main() { int v; f(300, &v); prtf(\"%d\", v); }", "44"},
        {"sum(int a, int b, int c) { return a + b * 10 + c * 100; } main() { prtf(\"%d\", sum(1, 2, 3)); }", "321"},
        // local arrays take fresh storage each time and are released with their block
        {"f(int n) { int a[3]; a[0] = n; if (n) f(n - 1); prtf(\"%d\", a[0]); } main() { f(3); }", "0123"},
        // global variables keep their values; initialisers run once at load
        {"int n = 40;\nbump() { n = n + 1; return n; }\nint m = bump();\nmain() { prtf(\"%d %d\", n, m); }", "41 41"},
        // a skipped return leaves the return value alone: a call that ends without return yields
        // the value of the most recent return or intrinsic call (here slen's 3)
        {"f() { if (0) return 5; } main() { slen(\"abc\"); prtf(\"%d\", f()); }", "3"},
        // global char array initialised by a string, arrays of pointers
        {"char s[6] = \"hello\";\nmain() { prtf(\"%s %c\", s, s[1]); }", "hello e"},
        {"main() { int a[3] = {7, 8, 9}; int *p; p = a; prtf(\"%d%d%d\", *p, p[1], a[2]); }", "789"},
        {"main() { char *w[2]; w[0] = \"ab\"; w[1] = \"cd\"; prtf(\"%s%s\", w[1], w[0]); }", "cdab"},
        // comments and line feeds anywhere between tokens
        {"main(/* no params */)\n{\n  prtf(\n \"%d\",\n 1 +\n 2);\n}", "3"},
    };
    for (vtx::ExecutionMode path : kBothPaths) {
        ExecutionModeScope scope(path);
        for (const Case &c : cases)
            EXPECT_EQ(output_of(std::string(c.source) + "\n"), c.output) << c.source << " (" << PathName(path) << ")";
    }
}

TEST(Statements, ErrorsAtThisLevel) {
    struct Case {
        const char *source;
        int error;
    } cases[] = {
        {"f() { }", 6},                        // no main
        {"main(int a) { }", 16},               // main takes no parameters
        {"f(int a, int b) { } main() { f(1); }", 16},
        {"f(int a, int b) { } main() { f(1, 2, 3); }", 16},
        {"f() { } main() { f(1); }", 22},      // an argument where no parameter is declared
        {"f(x) { } main() { f(1); }", 22},
        {"f(char a, char a) { } main() { f(1, 2); }", 3},
        {"main() { int x; x = 1; int y; }", 18},   // declarations only before statements
        {"main() { int x; int x; }", 3},
        // a called function sees its own frame and the globals, not its caller's locals
        {"g() { return x; } main() { int x; x = 5; g(); }", 6},
        {"g() { return n; } f(int n) { return g(); } main() { f(1); }", 6},
        {"main() { 5; }", 18}, {"main() { -x; }", 18}, {"main() { \"s\"; }", 18}, {"main() { else; }", 18},
        {"main() { if (0) nosuch = 1; }", 6},      // skipped code is parsed
        {"main() { while (0) { nosuch(); } }", 0}, // a skipped block is passed over by its brackets
        {"main() { break }", 16}, {"main() { if 1; }", 16}, {"main() { while (1 ; }", 16},
        {"main() { for (;;) }", 18}, {"main() { int a[2]; a[0] = 1 }", 16},
        {"main() { int a[0]; }", 8}, {"main() { int a[]; }", 8}, {"main() { int a[2] = {1, 2, 3}; }", 8},
    };
    for (vtx::ExecutionMode path : kBothPaths) {
        ExecutionModeScope scope(path);
        for (const Case &c : cases)
            EXPECT_EQ(error_of(std::string(c.source) + "\n"), c.error) << c.source << " (" << PathName(path) << ")";
    }
}

TEST(Statements, ReturnInsideALoopLeavesWithItsValue) {
    // Leaving a loop passes over its body in skip mode; the return skipped there must not overwrite
    // the value that was returned.
    const char *loops[] = {
        "for (i = 0; i < 3; i++) if (i == 1) return 127;",
        "for (i = 0; i < 3; i++) { if (i == 1) return 127; }",
        "for (i = 0; i < 3; i++) { if (i == 1) { return 127; } else if (i == 2) return 9; }",
        "i = 0; while (i < 3) { if (i == 1) return 127; i++; }",
        "i = 0; while (i < 3) if (i++ == 1) return 127;",
        "i = 0; while (1) for (;;) if (i++ == 1) return 127;",
    };
    for (const char *loop : loops) {
        const std::string src = std::string("f() { int i; ") + loop + " return 5; }\nmain() { prtf(\"%d\", f()); }\n";
        EXPECT_EQ(output_of(src), "127") << loop;
    }
}

TEST(Statements, InterpretReturnsZeroAndKeepsGlobalsBetweenRuns) {
    static std::string out;
    out.clear();
    auto collect = [](const CallbackRecord *r) { out.append(r->text, static_cast<size_t>(r->textLength)); };
    LoadedScript s("int n;\nmain() { n = n + 1; prtf(\"%d\", n); return 99; }\n", nullptr, collect);
    ASSERT_EQ(s.loadResult, 0);
    EXPECT_EQ(DLL_SI_Interpret(s.interpreter), 0);
    EXPECT_EQ(DLL_SI_Interpret(s.interpreter), 0);
    EXPECT_EQ(out, "12");
}

TEST(Statements, DeepRecursionWithinTheBlockWorks) {
    EXPECT_EQ(output_of("down(int n) { if (n == 0) return 0; return 1 + down(n - 1); }\n"
                        "main() { prtf(\"%d\", down(500)); }\n"),
              "500");
}

// The token interpreter keeps the tokens it decoded in a table of bounded size: a loop whose body,
// and a skipped block, are larger than that table run as a small one does, on both paths.
TEST(Statements, LoopsLargerThanTheTableOfDecodedTokens) {
    constexpr int kStatements = 1500;   // some 15,000 bytes of tokens in each block
    std::string once, every;
    for (int i = 0; i < kStatements; ++i) {
        once += "      s += 1;\n";
        every += "    s += 2;\n";
    }
    const std::string source = "main() {\n  int i;\n  int s;\n  s = 0;\n  i = 0;\n  while (i < 3) {\n"
                               "    if (i == 1) {\n" + once + "    }\n" + every + "    i++;\n  }\n"
                               "  prtf(\"%d\", s);\n}\n";
    for (vtx::ExecutionMode path : kBothPaths) {
        ExecutionModeScope scope(path);
        EXPECT_EQ(output_of(source), std::to_string(kStatements * 7)) << PathName(path);
    }
}
