// Calls of intrinsic and module functions: argument counts, placeholders, results.
#include "script_runner.h"

#include <gtest/gtest.h>

#include <string>

using namespace vtxtest;

namespace {
std::string call_with(int n) {
    std::string s = "main() { prtf(\"%d %d\"";
    for (int i = 1; i < n; ++i)
        s += ", " + std::to_string(i);
    return s + "); }\n";
}
} // namespace

TEST(IntrinsicCalls, ArgumentCounts) {
    struct Case {
        const char *call;
        int error;
    } cases[] = {
        {"prtf()", 31},   {"slen(\"s\", 1)", 31}, {"tcpc(1, 2)", 31}, {"tcpc(1, 2, 3)", 0},
        {"tcpc(1, 2, 3, 4)", 0}, {"tcpc(1, 2, 3, 4, 5)", 31}, {"smsrs()", 0}, {"smsrs(1)", 31},
        {"io(1, 2)", 0}, {"tm()", 0}, {"b64e(1, 2, 3)", 31}, {"xmlgea(1, 2, 3, 4, 5, 6, 7)", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(error_of(std::string("main() { int r; r = ") + c.call + "; }\n"), c.error) << c.call;
    EXPECT_EQ(output_of(call_with(255)), "1 2");
    EXPECT_EQ(error_of(call_with(256)), 31);
}

TEST(IntrinsicCalls, ModuleFunctionsReturnZeroLocally) {
    EXPECT_EQ(output_of("main() { prtf(\"%d %d\", smsrs(), tcpc(7, 8, 9)); }\n"), "0 0");
}

TEST(IntrinsicCalls, ResetWritesToStandardOutputAndTheScriptGoesOn) {
    testing::internal::CaptureStdout();
    std::string out = output_of("main() { rst(0); prtf(\"after\"); }\n");
    std::string stdoutText = testing::internal::GetCapturedStdout();
    EXPECT_EQ(stdoutText, "GSMExit\n");
    EXPECT_EQ(out, "after");
}

TEST(IntrinsicCalls, ArgumentsAreEvaluatedLeftToRight) {
    EXPECT_EQ(output_of("int n;\nnext() { n = n + 1; return n; }\n"
                        "main() { prtf(\"%d%d%d\", next(), next(), next()); }\n"),
              "123");
}
