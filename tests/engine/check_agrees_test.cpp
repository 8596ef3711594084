// The check as an embedding host sees it through the exports: it accepts exactly what a run
// accepts, and it leaves the loaded instance as the load left it.
#include "script_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vtxtest;

namespace {

std::vector<int32_t> g_errors;
void note_error(const CallbackRecord *r) { g_errors.push_back(r->number); }

int32_t first_error_of_check(const std::string &source) {
    g_errors.clear();
    LoadedScript s(source, note_error);
    EXPECT_EQ(s.loadResult, 0) << source;
    int32_t errors = -1;
    VTX_CheckScript(s.interpreter, &errors);
    return g_errors.empty() ? 0 : g_errors.front();
}

} // namespace

TEST(CheckAgreesWithRun, EveryStatementFormHasOneVerdict) {
    struct Case {
        const char *statements;
        int error;   // what both give
    } cases[] = {
        {";", 0},
        {"x = 1; (x) = 2; *a = 3; a[1] = 4; ++x; --x; x++; g(1);", 0},
        {"{ }", 0},
        {"{ int t, u[2] = {1, 2}; char c = 3; t = c; { int t; t = 5; } }", 0},
        {"if (x) y = 1;", 0},
        {"if (x) y = 1; else y = 2;", 0},
        {"if (0) y = 1; else y = 2; else y = 3;", 0},
        {"if (1) ; else ; else ; else ;", 0},
        {"if (0) { y = 1; } else { y = 2; } else { int t; t = 3; }", 0},
        {"if (0) if (1) y = 1; else y = 2; else y = 3;", 0},
        {"if (0) ; else if (0) ; else ; else ;", 0},
        {"if (0) ; else return; else x = 1;", 0},
        {"while (i < 2) i++;", 0},
        {"while (i < 2) { if (0) ; else ; else ; i++; }", 0},
        {"while (i < 2) if (i++) ; else ;", 0},
        {"for (;;) break;", 0},
        {"for (i = 0; i < 2; i++) ;", 0},
        {"for (i = 0; i < 2; i++) { if (0) ; else break; else g(1); }", 0},
        {"break;", 0},
        {"return;", 0},
        {"return x + g(2);", 0},
        // A loop that ends passes over its body as skipped code, where an if takes one else.
        {"while (i++ < 1) if (0) ; else ; else ;", 18},
        {"for (i = 0; i < 1; i++) if (0) ; else ; else ;", 18},
        {"else ;", 18},
        {"x = 1; int t;", 18},
        {"5;", 18},
        {"if (0) ; else", 18},
        {"for (;;)", 18},
        {"break", 16},
        {"return 1", 16},
        {"if 1;", 16},
        {"{ int t; int t; }", 3},
        {"y = nosuch;", 6},
        {"if (0) y = nosuch; else ; else ;", 6},
    };
    for (const Case &c : cases) {
        const std::string source = std::string("int x, y, a[4];\ng(int n) { return n; }\nf() {\n int i;\n ") +
                                   c.statements + "\n}\nmain() { f(); }\n";
        EXPECT_EQ(error_of(source), c.error) << "run: " << c.statements;
        EXPECT_EQ(first_error_of_check(source), c.error) << "check: " << c.statements;
    }
}

// A host may check the loaded instance and then read the statistics, the token buffer and the free
// space before it runs the script: they are the load's, whether the check found errors or not.
TEST(CheckAgreesWithRun, LeavesTheLoadedInstanceAsTheLoadLeftIt) {
    struct Snapshot {
        int32_t total = 0, global = 0, stack = 0, low = 0, token = 0, available = 0, bufferLength = 0;
        uint8_t *buffer = nullptr;
        bool operator==(const Snapshot &) const = default;
    };
    const auto snapshot = [](int16_t interpreter) {
        Snapshot s;
        EXPECT_EQ(DLL_SI_GetScriptStatistics(interpreter, &s.total, &s.global, &s.stack, &s.low, &s.token), 0);
        EXPECT_EQ(DLL_SI_GetAvailableStackSize(interpreter, &s.available), 0);
        EXPECT_EQ(DLL_SI_GetTokenBuffer(interpreter, &s.buffer, &s.bufferLength), 0);
        return s;
    };
    struct Case {
        const char *source;
        int32_t errors;
    } cases[] = {
        {"int n;\nf(int a) { int t[3]; t[0] = a; return t[0]; }\nmain() { n = f(4); prtf(\"%d\", n); }\n", 0},
        {"int n;\nf() { x = 1; }\ng() { if (1) ; else ; else n = ; }\nmain() { n = 4; prtf(\"%d\", n); }\n", 2},
    };
    for (const Case &c : cases) {
        static std::string output;
        output.clear();
        LoadedScript s(c.source, nullptr, [](const CallbackRecord *r) { output.append(r->text, static_cast<size_t>(r->textLength)); });
        ASSERT_EQ(s.loadResult, 0) << c.source;
        const Snapshot loaded = snapshot(s.interpreter);
        int32_t errors = -1;
        VTX_CheckScript(s.interpreter, &errors);
        EXPECT_EQ(errors, c.errors) << c.source;
        const Snapshot checked = snapshot(s.interpreter);
        EXPECT_TRUE(checked == loaded) << c.source << "low " << loaded.low << " -> " << checked.low << ", token "
                                       << loaded.token << " -> " << checked.token;
        EXPECT_EQ(DLL_SI_Interpret(s.interpreter), 0) << c.source;
        EXPECT_EQ(output, "4") << c.source;
    }
}
