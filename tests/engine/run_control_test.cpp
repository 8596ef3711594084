// Stopping runs, bounded recursion, full memory areas, callbacks that re-enter the library, and
// scripts that rewrite their own token stream.
#include "script_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace vtxtest;

namespace {

int16_t g_running = -1;
int g_outputs = 0;

void stop_after_three(const CallbackRecord *) {
    if (++g_outputs == 3) {
        EXPECT_EQ(DLL_SI_InterpretStop(g_running), 0);
    }
}

int32_t g_lastError = 0;
void remember_error(const CallbackRecord *r) { g_lastError = r->number; }

// Runs a loaded script while another thread asks it to stop.
int32_t run_and_stop_from_thread(const std::string &source) {
    g_lastError = 0;
    LoadedScript s(source, remember_error);
    EXPECT_EQ(s.loadResult, 0);
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        while (!done) {
            DLL_SI_InterpretStop(s.interpreter);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    int32_t result = DLL_SI_Interpret(s.interpreter);
    done = true;
    stopper.join();
    EXPECT_EQ(result, 11);
    return g_lastError;
}

} // namespace

TEST(RunControl, StopFromTheOutputCallback) {
    g_outputs = 0;
    g_lastError = 0;
    {
        LoadedScript s("main() { int i; for (i = 0; i < 100; i++) prtf(\"%d\", i); }\n", remember_error,
                       stop_after_three);
        g_running = s.interpreter;
        EXPECT_EQ(DLL_SI_Interpret(s.interpreter), 11);
        EXPECT_EQ(g_lastError, 25);
        EXPECT_EQ(g_outputs, 3);
    }
    // The next load and run start with a clear stop request.
    EXPECT_EQ(output_of("main() { prtf(\"fine\"); }\n"), "fine");
}

TEST(RunControl, LoopsWithoutExpressionsCanBeStoppedFromAnotherThread) {
    EXPECT_EQ(run_and_stop_from_thread("main() { for (;;) ; }\n"), 25);
    EXPECT_EQ(run_and_stop_from_thread("main() { while (1) ; }\n"), 25);
    EXPECT_EQ(run_and_stop_from_thread("main() { while (1) { } }\n"), 25);
    EXPECT_EQ(run_and_stop_from_thread("f() { for (;;) ; } main() { f(); }\n"), 25);
}

TEST(RunControl, RecursionIsBoundedWithoutExhaustingTheHostStack) {
    // No parameters and no locals: nothing fills the script's memory, the depth bound ends it.
    EXPECT_EQ(error_of("f() { f(); } main() { f(); }\n"), 4);
    EXPECT_EQ(error_of("f() { return f() + 1; } main() { f(); }\n"), 4);
    // With parameters the symbol area fills first.
    EXPECT_EQ(error_of("f(int n) { f(n + 1); } main() { f(0); }\n"), 4);
    // Deeply nested parentheses and statements are bounded too.
    std::string parens = "main() { int x; x = " + std::string(100000, '(') + "1" + std::string(100000, ')') + "; }\n";
    RunResult r = run_script(parens);
    EXPECT_EQ(r.createInterpreter, 0);
    EXPECT_EQ(r.firstError(), 4);
    std::string ifs = "main() { ";
    for (int i = 0; i < 30000; ++i)
        ifs += "if(1)";
    ifs += "; }\n";
    r = run_script(ifs);   // fits some stacks and not others: either it runs or it stops with error 4
    EXPECT_EQ(r.createInterpreter, 0);
    EXPECT_TRUE(r.firstError() == 0 || r.firstError() == 4) << r.firstError();
}

TEST(RunControl, FullMemoryAreas) {
    EXPECT_EQ(error_of("main() { int a[100000]; }\n"), 5);
    EXPECT_EQ(error_of("f(int n) { int a[100]; f(n); } main() { f(1); }\n"), 5);
    // A script whose measured size exceeds the 250000-byte block gets no interpreter.
    std::string many;
    for (int i = 0; i < 30000; ++i)
        many += "int v" + std::to_string(i) + ";\n";
    EXPECT_EQ(run_script(many + "main() { }\n").createInterpreter, 7);
    // Line feeds are not in the estimate; a stream that would pass the block's end stops the load.
    RunResult lines = run_script("int x;\n" + std::string(400000, '\n') + "main() { }\n");
    EXPECT_EQ(lines.createInterpreter, 0);
    EXPECT_EQ(lines.load, 10);
    EXPECT_EQ(lines.firstError(), 4);
}

namespace {
int16_t g_other = -1;
void create_other_instance(const CallbackRecord *) {
    if (g_other < 0) {
        EXPECT_EQ(DLL_SI_CreateInterpreter(&g_other, 100, nullptr, nullptr), 0);
    }
}
void destroy_running_instance(const CallbackRecord *) { DLL_SI_DestroyInterpreter(g_running); }
void interpret_again(const CallbackRecord *) { EXPECT_EQ(DLL_SI_Interpret(g_running), 11); }
void destroy_everything(const CallbackRecord *) { DLL_SI_DestroyVTX(); }
} // namespace

TEST(RunControl, ANewerInstanceEndsTheRunningOneWithAMemoryRangeError) {
    g_other = -1;
    g_lastError = 0;
    LoadedScript s("main() { int i; for (i = 0; i < 10; i++) prtf(\"x\"); }\n", remember_error, create_other_instance);
    g_running = s.interpreter;
    EXPECT_EQ(DLL_SI_Interpret(s.interpreter), 11);
    EXPECT_EQ(g_lastError, 21);
    EXPECT_EQ(DLL_SI_DestroyInterpreter(g_other), 0);
}

TEST(RunControl, AnOlderInstanceCannotRunOnceANewerExists) {
    g_lastError = 0;
    LoadedScript s("main() { }\n", remember_error);
    int16_t newer = -1;
    ASSERT_EQ(DLL_SI_CreateInterpreter(&newer, 100, nullptr, nullptr), 0);
    EXPECT_EQ(DLL_SI_Interpret(s.interpreter), 11);
    EXPECT_EQ(g_lastError, 21);
    DLL_SI_DestroyInterpreter(newer);
}

TEST(RunControl, CallbacksThatReenterTheLibraryDoNotBreakIt) {
    for (VtxCallback cb : {destroy_running_instance, interpret_again, destroy_everything}) {
        g_lastError = 0;
        EngineTables tables;
        TempDir dir;
        const std::string file = dir.write("s.scir", "main() { int i; for (i = 0; i < 5; i++) prtf(\"x\"); }\n");
        int16_t script, interpreter;
        ASSERT_EQ(DLL_SI_CreateScript(&script, remember_error, 100, 1, file.c_str()), 0);
        ASSERT_EQ(DLL_SI_CreateInterpreter(&interpreter, 2000, remember_error, cb), 0);
        ASSERT_EQ(DLL_SI_Load(script, interpreter), 0);
        DLL_SI_DestroyScript(script);
        g_running = interpreter;
        DLL_SI_Interpret(interpreter);
        if (cb != interpret_again) {
            EXPECT_NE(g_lastError, 0);   // the run ended with an error instead of touching freed memory
        }
        DLL_SI_DestroyInterpreter(interpreter);
    }
}

TEST(RunControl, WritesIntoTheTokenAreaAreSeenByBracketSkipping) {
    // The inner block is skipped by brackets at its end. In the second pass the script turns the
    // string "x" inside it into "}", so the skip now ends at that brace and the next token is the
    // string's terminator, which starts no statement.
    RunResult r = run_script("main() {\n int i; char *s;\n for (i = 0; i < 2; i++) {\n"
                             "  { s = \"x\"; if (i == 1) *s = '}'; }\n  prtf(\"%d\", i);\n }\n}\n");
    EXPECT_EQ(r.output, "0");
    EXPECT_EQ(r.firstError(), 18);
}

TEST(RunControl, WritesIntoTheTokenAreaRenameSymbols) {
    // The global's name text lies 26 bytes before the string's text: renaming xyz to ayz.
    const char *src = "int xyz;\nmain() { char *s; s = \"q\"; *(s - 26) = 'a'; ayz = 7; prtf(\"%d\", ayz); %s }\n";
    std::string ok = src;
    ok.replace(ok.find("%s"), 2, "");
    EXPECT_EQ(output_of(ok), "7");
    std::string old = src;
    old.replace(old.find("%s"), 2, "xyz = 1;");
    EXPECT_EQ(error_of(old), 6);
}

TEST(RunControl, NamesStayBoundAcrossANameTableReset) {
    // After 65,536 names the name table starts afresh; a name number taken before that reset must
    // not be used after it. The script first fills the table cheaply: g's definition is pointed at
    // a token stream in a data array that declares a local whose name changes on every call. Then
    // each pass renames a block's local (its declaration and its use, found by their text "qqqqq")
    // through pointers into the token area, one new name per pass, so that the reset comes inside
    // the block: either while the local is entered (block first) or at the lookup of its use (a
    // lookup before the block leaves the name index valid).
    const std::string head =
        "char *d, *u;\nchar nm[8], code[16];\ng() { }\n"
        "find(char *p) { while (1) { if (p[0] == 113) if (p[1] == 113) if (p[2] == 113) if (p[3] == 113)\n"
        "  if (p[4] == 113) return p; p++; } }\n"
        "main() {\n int c, sum, *q;\n"
        " code[0] = 40; code[1] = 41; code[2] = 123; code[3] = 108; code[4] = 73; code[5] = 120;\n"
        " code[11] = 59; code[12] = 125; q = &g; *q = code;\n"
        " for (c = 0; c < 64000; c++) {\n"
        "  code[6] = 97 + c % 26; code[7] = 97 + (c / 26) % 26; code[8] = 97 + (c / 676) % 26;\n"
        "  code[9] = 97 + (c / 17576) % 26; g();\n }\n"
        " d = find(\"start\");\n u = find(d + 5);\n nm[0] = 122; nm[4] = 97;\n sum = 0;\n"
        " for (c = 0; c < 2000; c++) {\n"
        "  nm[1] = 97 + c % 26; nm[2] = 97 + (c / 26) % 26; nm[3] = 97 + (c / 676) % 26;\n"
        "  mcpy(d, nm, 5); mcpy(u, nm, 5);\n";
    const char *passes[] = {
        "  { int qqqqq; qqqqq = 1; sum += 1; }\n",
        "  sum += 1; { int qqqqq; qqqqq = 0; }\n",
    };
    for (const char *pass : passes) {
        RunResult r = run_script(head + pass + " }\n prtf(\"%d\", sum);\n}\n");
        EXPECT_EQ(r.firstError(), 0) << pass;
        EXPECT_EQ(r.output, "2000") << pass;
    }
}
