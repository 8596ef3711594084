// Calls of intrinsic and module functions: argument counts, placeholders, results.
#include "script_runner.h"

#include "engine/intrinsic_table.h"
#include "runtime/intrinsics.h"

#include <gtest/gtest.h>

#include <string>

using namespace vtxtest;

namespace {
// Builds a main whose prtf call has n arguments in all: the format string plus the numbers 1 to
// n-1. For n = 255 that is 254 numbers, and the format prints only the first two, so the output is
// "1 2".
std::string call_with(int n) {
    std::string s = "main() { prtf(\"%d %d\"";
    for (int i = 1; i < n; ++i)
        s += ", " + std::to_string(i);
    return s + "); }\n";
}
} // namespace

// Each call is the right side of an assignment to r. Error 31 marks an argument count the function
// does not accept, and 0 means it is accepted; tcpc takes 3 or 4 arguments, io takes 2 or 3.
TEST(IntrinsicCalls, ArgumentCounts) {
    struct Case {
        const char *call;
        int error;
    } cases[] = {
        {"prtf()", 31},   {"slen(\"s\", 1)", 31}, {"tcpc(1, 2)", 31}, {"tcpc(1, 2, 3)", 0},
        {"tcpc(1, 2, 3, 4)", 0}, {"tcpc(1, 2, 3, 4, 5)", 31}, {"smsrs()", 0}, {"smsrs(1)", 31},
        {"io(1, 2)", 0}, {"tm()", 0}, {"b64e(1, 2, 3)", 31}, {"xmlgea(1, 2, 3, 4, 5, 6, 7)", 0},
        {"io(1)", 31}, {"io(1, 2, 3)", 0}, {"io(1, 2, 3, 4)", 31},
        {"xmlgea(1, 2, 3, 4, 5, 6)", 31}, {"xmlgea(1, 2, 3, 4, 5, 6, 7, 8)", 31},
    };
    for (const Case &c : cases)
        EXPECT_EQ(error_of(std::string("main() { int r; r = ") + c.call + "; }\n"), c.error) << c.call;
    // 255 arguments is the most a call may pass; 256 is rejected with error 31.
    EXPECT_EQ(output_of(call_with(255)), "1 2");
    EXPECT_EQ(error_of(call_with(256)), 31);
}

TEST(IntrinsicCalls, ModuleFunctionsReturnZeroLocally) {
    EXPECT_EQ(output_of("main() { prtf(\"%d %d\", smsrs(), tcpc(7, 8, 9)); }\n"), "0 0");
}

TEST(IntrinsicCalls, ResetWritesToStandardOutputAndTheScriptGoesOn) {
    testing::internal::CaptureStdout();
    // rst prints to the process's standard output, not to the script's output, so the capture must
    // begin before the run and end right after it.
    std::string out = output_of("main() { rst(0); prtf(\"after\"); }\n");
    std::string stdoutText = testing::internal::GetCapturedStdout();
    EXPECT_EQ(stdoutText, "GSMExit\n");
    EXPECT_EQ(out, "after");
}

TEST(IntrinsicCalls, ArgumentsAreEvaluatedLeftToRight) {
    // Each next() call returns one more than the last, so "123" shows that the first argument ran
    // first.
    EXPECT_EQ(output_of("int n;\nnext() { n = n + 1; return n; }\n"
                        "main() { prtf(\"%d%d%d\", next(), next(), next()); }\n"),
              "123");
}

TEST(IntrinsicCalls, AnInstalledTableIsWhatScriptsCallAndItsFailuresAreErrorThirty) {
    // A library layer installs the intrinsics. One that reports a failure ends the run with error
    // 30 once it has returned; the statement after the call does not run.
    static std::vector<int32_t> seen;
    // The lambdas cannot capture, so the failing intrinsic records its arguments in this static,
    // which is cleared for each run.
    seen.clear();
    static const vtx::IntrinsicEntry table[] = {
        {"twice", [](std::span<const int32_t> a) { return 2 * a[0]; }, 1, 1, 1, 1, nullptr, nullptr},
        {"fail",
         [](std::span<const int32_t> a) {
             seen.assign(a.begin(), a.end());
             vtx::report_intrinsic_failure();
             return 0;
         },
         1, 1, 0, 3, nullptr, nullptr},
    };
    RunOptions own;
    own.afterInit = [] { vtx::install_intrinsics(table); };
    RunResult ok = run_script("int r;\nmain() { r = twice(21); prtf(\"%d\", r); }\n", own);
    // The fail call ends the run with error 30, so the division by zero after it never reports
    // error 20.
    RunResult failed = run_script("main() { int x; x = twice(1); fail(7, 8); x = 1 / 0; }\n", own);
    // Puts the library's own table back, so later tests see the default intrinsics.
    vtx::install_intrinsics(vtx::intrinsic::table());
    // Error 6 is the undeclared-name error seen elsewhere in these tests.
    EXPECT_EQ(ok.errors, std::vector<int32_t>{6});   // prtf is not in the installed table
    EXPECT_EQ(failed.errors, std::vector<int32_t>{30});
    EXPECT_EQ(seen, (std::vector<int32_t>{7, 8}));
    // Each initialisation installs the library's own table again.
    EXPECT_EQ(output_of("main() { prtf(\"%d\", slen(\"abc\")); }\n"), "3");
}
