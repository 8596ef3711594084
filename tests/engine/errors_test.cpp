// Script errors: the callback record, one report per operation, silent errors, error lines.
#include "script_runner.h"

#include <gtest/gtest.h>

#include <string>

using namespace vtxtest;

namespace {
std::vector<CallbackRecord> g_records;
std::vector<std::string> g_names;
void record_error(const CallbackRecord *r) {
    g_records.push_back(*r);
    g_names.emplace_back(r->name, static_cast<size_t>(r->nameLength));
}
} // namespace

TEST(Errors, DivisionByZeroReportsOneRecord) {
    g_records.clear();
    g_names.clear();
    LoadedScript s("main() { int x; x = 1 / 0; x = 2 / 0; }\n", record_error);
    ASSERT_EQ(s.loadResult, 0);
    EXPECT_EQ(DLL_SI_Interpret(s.interpreter), 11);
    ASSERT_EQ(g_records.size(), 1u);   // the first error ends the run
    EXPECT_EQ(g_records[0].number, 20);
    EXPECT_EQ(g_names[0], "SI_Error");
    EXPECT_EQ(g_records[0].nameLength, 8);
    EXPECT_EQ(g_records[0].textLength, 0);
}

TEST(Errors, NullCallbackMakesErrorsSilent) {
    LoadedScript s("main() { int x; x = 1 / 0; }\n");
    ASSERT_EQ(s.loadResult, 0);
    EXPECT_EQ(DLL_SI_Interpret(s.interpreter), 0);
}

TEST(Errors, LineOfTheErrorInTheBuiltFile) {
    struct Case {
        const char *source;
        int error;
        int line;
    } cases[] = {
        {"main()\n{\n  int x;\n  x = 1 / 0;\n}\n", 20, 4},
        {"main()\n{\n  int x;\n  x = 1\n  x = 2;\n}\n", 16, 4},          // a missing ';' is reported where it belongs
        {"/* a comment\n over two lines */\nmain() {\n nosuch = 1;\n}\n", 6, 4},
        {"f(int a)\n{\n  return a;\n}\nmain() {\n  f();\n}\n", 16, 1},   // the parameter list is checked at the definition
        {"main() {\n  prtf(\"a\\nb\");\n  q();\n}\n", 6, 3},
        {"int x = 1;\n\nint y = 1 / 0;\nmain() { }\n", 20, 3},            // errors during the load
        // a string holding the line-marker byte 0x7F, escaped or as it stands, is no line break
        {"main() {\n  prtf(\"\\x7f\\x7f\");\n  q();\n}\n", 6, 3},
        {"main() {\n  prtf(\"\x7f\");\n\n  q();\n}\n", 6, 4},
    };
    for (const Case &c : cases) {
        RunResult r = run_script(c.source);
        EXPECT_EQ(r.firstError(), c.error) << c.source;
        EXPECT_EQ(r.errorLine, c.line) << c.source;
    }
}

TEST(Errors, MeaningsOfErrorNumbers) {
    const char *text = nullptr;
    EXPECT_EQ(VTX_GetErrorMeaning(20, &text), 0);
    EXPECT_STREQ(text, "division or remainder by zero");
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 15, 16, 18, 20, 21, 22, 25, 29, 30, 31})
        EXPECT_EQ(VTX_GetErrorMeaning(n, &text), 0) << n;
    for (int n : {0, 10, 13, 14, 17, 19, 23, 24, 26, 32, -1})
        EXPECT_EQ(VTX_GetErrorMeaning(n, &text), 11) << n;
}
