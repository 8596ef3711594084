// Calls made while the break flag is set. An executed if runs every else clause after a `break`
// in one of them, so a later clause may call a function with the flag still set: the callee's
// block enters its declarations but runs none of its statements, and the call clears the flag,
// so the loop around the if goes on. Both execution paths must agree.
#include "execution_mode.h"
#include "script_runner.h"

#include <gtest/gtest.h>

using namespace vtxtest;

TEST(CallFlags, ACallAfterABreakRunsNoStatementOfItsBody) {
    struct Case {
        const char *what;
        const char *source;
        const char *output;
    } cases[] = {
        {"the callee's statements", "int g;\nf() { g = 5; prtf(\"f ran \"); return 7; }\n"
         "main() { int i; for (i = 0; i < 3; i++) { if (0) ; else break; else f(); prtf(\"%d\", i); } prtf(\" g=%d\", g); }",
         "012 g=0"},
        // The value is the instance's last returned one (here slen's), not the skipped return's.
        {"the call's value", "int r;\nf() { return 7; }\n"
         "main() { int i; slen(\"abc\"); for (i = 0; i < 1; i++) { if (0) ; else break; else r = f(); } prtf(\"%d\", r); }",
         "3"},
        {"a loop that starts the callee", "int g;\nf() { while (g < 3) g++; for (g = 10; g < 12; g++) ; g = g + 100; }\n"
         "main() { int i; for (i = 0; i < 1; i++) { if (0) ; else break; else f(); } prtf(\"%d\", g); }",
         "0"},
        {"a block inside the clause", "int g;\nf() { g = 5; }\n"
         "main() { int i; for (i = 0; i < 2; i++) { if (0) ; else break; else { f(); g = 9; } prtf(\"%d\", i); } prtf(\" %d\", g); }",
         " 0"},
        // The initialiser's call clears the flag before the callee's first statement.
        {"a local initialiser's call", "int g;\nh() { g = g + 1; }\nf() { int t = h(); g = g + 40; }\n"
         "main() { int i; for (i = 0; i < 1; i++) { if (0) ; else break; else f(); } prtf(\"%d\", g); }",
         "40"},
        {"a call from a global's initialiser", "int g;\nh() { g = 5; }\n"
         "f() { int i; for (i = 0; i < 2; i++) { if (0) ; else break; else h(); } return i; }\n"
         "int v = f();\nmain() { prtf(\"%d %d\", g, v); }",
         "0 2"},
        // A return in an else clause ends the clauses: the call after it is not made.
        {"a call after a return", "int g;\nf() { g = 5; }\n"
         "k() { if (0) ; else return 3; else f(); }\nmain() { prtf(\"%d %d\", k(), g); }",
         "3 0"},
    };
    for (vtx::ExecutionMode path : kBothPaths) {
        ExecutionModeScope scope(path);
        for (const Case &c : cases)
            EXPECT_EQ(output_of(std::string(c.source) + "\n"), c.output) << c.what << " (" << PathName(path) << ")";
    }
}
