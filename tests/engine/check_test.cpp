// The check of a loaded script (every function body parsed once in skip mode, nothing run) and
// the detail of an error: its place in the script file and, for errors 6 and 16, its subject.
#include "script_runner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace vtxtest;

namespace {

struct Found {
    int32_t number;
    int32_t line;
    int32_t offset;
    int32_t flags;
    std::string token;
};
std::vector<Found> g_found;
std::string g_output;

void record(const CallbackRecord *r) {
    VtxErrorDetail d{};
    EXPECT_EQ(VTX_GetErrorDetail(&d), 0);
    EXPECT_EQ(d.number, r->number);
    g_found.push_back({r->number, d.line, d.offset, d.flags, d.token});
}

void output(const CallbackRecord *r) { g_output.append(r->text, static_cast<size_t>(r->textLength)); }

// Loads `source` and checks it: the errors found, in order.
std::vector<Found> check(const std::string &source, int32_t *result = nullptr) {
    g_found.clear();
    g_output.clear();
    LoadedScript s(source, record, output);
    EXPECT_EQ(s.loadResult, 0) << source;
    int32_t errors = -1;
    const int32_t code = VTX_CheckScript(s.interpreter, &errors);
    if (result)
        *result = code;
    EXPECT_EQ(errors, static_cast<int32_t>(g_found.size()));
    EXPECT_EQ(code, errors == 0 ? 0 : 11);
    EXPECT_EQ(g_output, "");   // nothing ran
    return g_found;
}

// The built text of a source file (debug statements kept).
std::string built_text_of(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    TempDir dir;
    const std::string built = dir.file("built.scir");
    EXPECT_EQ(DLL_SI_CreateBuildScript(source.data(), static_cast<int32_t>(source.size()), built.c_str(), 1, 1, 1), 0);
    return read_file(built);
}

} // namespace

TEST(Check, FindsErrorsInFunctionsThatAreNeverCalled) {
    struct Case {
        const char *source;
        int error, line;
        const char *marked;   // the source text at the error's offset
        const char *token;
    } cases[] = {
        // a missing ';' at a line's end is marked after the line's last token, naming what came
        {"main() { }\nf() {\n  x = 1\n  y = 2;\n}\nint x, y;\n", 16, 3, "1\n", "y"},
        {"main() { }\nf() {\n  nosuch = 1;\n}\n", 6, 3, "nosuch", "nosuch"},
        // nested blocks, conditions and call arguments are read too
        {"main() { }\nf() {\n  if (1) {\n    while (1) { g(undeclared); }\n  }\n}\ng(int a) { }\n", 6, 4,
         "undeclared", "undeclared"},
        {"main() { }\nf() {\n  for (i = 0; i < nosuch; i++) ;\n}\nint i;\n", 6, 3, "nosuch", "nosuch"},
        {"main() { }\nf(int a) {\n  if (a) x = 1; else { a = (2; }\n}\nint x;\n", 16, 3, ";", ";"},
        {"main() { }\nf() {\n  int a;\n  a = 1 +;\n}\n", 18, 4, ";", ""},
        {"main() { }\nf(x) { }\n", 22, 2, "x", ""},
        {"main() { }\nf() {\n  return 1\n}\n", 16, 3, "1\n", "}"},
    };
    for (const Case &c : cases) {
        const std::vector<Found> found = check(c.source);
        ASSERT_EQ(found.size(), 1u) << c.source;
        EXPECT_EQ(found[0].number, c.error) << c.source;
        EXPECT_EQ(found[0].line, c.line) << c.source;
        ASSERT_GE(found[0].offset, 0) << c.source;
        EXPECT_EQ(std::string(c.source).substr(static_cast<size_t>(found[0].offset), std::strlen(c.marked)), c.marked)
            << c.source;
        EXPECT_EQ(found[0].token, c.token) << c.source;
    }
}

TEST(Check, ReportsOneErrorPerFunctionInSourceOrderAndRunsNothing) {
    const std::vector<Found> found =
        check("int x;\na() { x = ; }\nmain() { prtf(\"ran\"); b(); }\nb() { nosuch(); }\nc() { return 1 }\n");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].number, 18);
    EXPECT_EQ(found[0].line, 2);
    EXPECT_EQ(found[1].number, 6);
    EXPECT_EQ(found[1].token, "nosuch");
    EXPECT_EQ(found[2].number, 16);
    EXPECT_EQ(found[2].flags & VTX_DETAIL_AFTER_LINE, 0);
    EXPECT_EQ(found[2].line, 5);
}

TEST(Check, AcceptsEveryExampleAndBenchmarkAndLeavesTheScriptRunnable) {
    int checked = 0;
    for (const char *folder : {"examples", "bench/programs"}) {
        for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(VTX_SOURCE_DIR) / folder)) {
            if (entry.path().extension() != ".sc")
                continue;
            EXPECT_TRUE(check(built_text_of(entry.path())).empty()) << entry.path() << ": error " << g_found[0].number
                                                               << " at line " << g_found[0].line;
            ++checked;
        }
    }
    EXPECT_GE(checked, 10);
    // Locals, parameters, arrays with initialisers, every statement kind: no false report, and a
    // run after the check behaves as without it.
    const char *source = "int g[3] = {1, 2, 3};\n"
                         "f(int n, char *s) { char t[4] = \"abc\"; int a[2] = {5, 6}; int i;\n"
                         "  for (i = 0; i < n; i++) { if (i == 1) break; else { prtf(\"%d\", a[i]); } }\n"
                         "  while (n) { n = n - 1; if (n) ; }\n  return t[0] + s[0];\n}\n"
                         "main() { prtf(\"%d\\n\", f(2, \"z\") + g[2]); }\n";
    g_found.clear();
    g_output.clear();
    LoadedScript s(source, record, output);
    ASSERT_EQ(s.loadResult, 0);
    int32_t errors = -1;
    EXPECT_EQ(VTX_CheckScript(s.interpreter, &errors), 0);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(g_output, "");
    EXPECT_EQ(DLL_SI_Interpret(s.interpreter), 0);
    EXPECT_EQ(g_output, "5222\n");
    EXPECT_TRUE(g_found.empty());
}

// A block's declarations end with the block: a use after it is undeclared again, while a name of
// the enclosing block stays seen inside and after it.
TEST(Check, NamesDeclaredInABlockEndWithIt) {
    struct Case {
        const char *source;
        int line;   // 0: no error
    } cases[] = {
        {"main() { }\nf() {\n  { int inner; inner = 1; }\n  inner = 2;\n}\n", 4},
        {"main() { }\nf(int a) {\n  if (a) { char c; c = 1; }\n  while (a) { a = c; }\n}\n", 4},
        {"main() { }\nf() {\n  int outer;\n  { int inner; inner = outer; }\n  outer = 2;\n}\n", 0},
    };
    for (const Case &c : cases) {
        const std::vector<Found> found = check(c.source);
        if (c.line == 0) {
            EXPECT_TRUE(found.empty()) << c.source;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.source;
        EXPECT_EQ(found[0].number, 6) << c.source;
        EXPECT_EQ(found[0].line, c.line) << c.source;
    }
}

TEST(Check, RefusesWhatItCannotCheck) {
    EngineTables tables;
    int32_t errors = 7;
    EXPECT_EQ(VTX_CheckScript(3, &errors), 11);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(VTX_CheckScript(0, nullptr), 11);
    int16_t interpreter = -1;
    ASSERT_EQ(DLL_SI_CreateInterpreter(&interpreter, 100, nullptr, nullptr), 0);
    EXPECT_EQ(VTX_CheckScript(interpreter, &errors), 11);   // nothing loaded
    DLL_SI_DestroyInterpreter(interpreter);
    EXPECT_EQ(VTX_GetErrorDetail(nullptr), 11);
}

TEST(ErrorDetail, PlacesAndSubjectsOfLoadAndRunErrors) {
    struct Case {
        const char *source;
        int error;
        int offset;      // -1: no place
        const char *token;
        int flags;
    } cases[] = {
        {"main() {\n  prtf(\"x\");\n  q = 1;\n}\n", 6, 24, "q", 0},
        {"f() { }\n", 6, -1, "main", 0},                               // no main: no place
        {"int x = 1;\nint y = x / 0;\nmain() { }\n", 20, 24, "", 0},   // marked where the engine stood
        {"main() {\n  int x;\n  x = 1\n}\n", 16, 24, "}", VTX_DETAIL_AFTER_LINE},
        {"main() {\n  f(1, 2;\n}\nf(int a, int b) { }\n", 16, 17, ";", 0},
        {"main() {\n  int x;\n  x = (1\n", 15, 27, "", 0},           // unbalanced: at the end
        {"main() { 12ab = 1; }\n", 2, 9, "", 0},                       // the scanner's word
        {"main() { x = 1 }\nint x;\n", 16, 15, "}", 0},
        {"main() { while (1 x; }\n", 16, 18, "x", 0},
    };
    for (const Case &c : cases) {
        g_found.clear();
        RunResult r = run_script(c.source, RunOptions{});
        ASSERT_EQ(r.firstError(), c.error) << c.source;
        VtxErrorDetail d{};
        ASSERT_EQ(VTX_GetErrorDetail(&d), 0);
        EXPECT_EQ(d.number, c.error) << c.source;
        EXPECT_EQ(d.offset, c.offset) << c.source;
        EXPECT_STREQ(d.token, c.token) << c.source;
        EXPECT_EQ(d.flags, c.flags) << c.source;
        EXPECT_EQ(d.line, r.errorLine) << c.source;
    }
}

// Every error of a long script is placed at its own name: places are kept compactly, as steps
// from token to token, which long strings (a large step in the stream) and long comments (a large
// step in the source) must not upset, anywhere in the script.
TEST(ErrorDetail, PlacesErrorsThroughoutALongScript) {
    std::string source;
    std::vector<size_t> places;
    for (int i = 0; i < 300; ++i) {
        source += "f" + std::to_string(i) + "() {\n  int a;\n";
        if (i % 7 == 0)
            source += "  /* " + std::string(static_cast<size_t>(i * 3), 'c') + " */\n";
        if (i % 5 == 0)
            source += "  a = \"" + std::string(static_cast<size_t>(i * 2), 's') + "\";\n";
        places.push_back(source.size() + 2);
        source += "  u" + std::to_string(i) + " = a;\n}\n";
    }
    source += "main() { }\n";
    const std::vector<Found> found = check(source);
    ASSERT_EQ(found.size(), places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(found[i].number, 6);
        EXPECT_EQ(found[i].offset, static_cast<int32_t>(places[i])) << "error " << i;
        EXPECT_EQ(found[i].token, "u" + std::to_string(i));
    }
}

TEST(ErrorDetail, LongNamesAreCutAndTheEndOfTheScriptIsFlagged) {
    const std::string name(100, 'n');
    run_script("main() { " + name + " = 1; }\n");
    VtxErrorDetail d{};
    VTX_GetErrorDetail(&d);
    EXPECT_EQ(d.number, 6);
    EXPECT_EQ(std::string(d.token), name.substr(0, 63));
    run_script("main() { f(1 }\nf(int a) { }\n");
    VTX_GetErrorDetail(&d);
    EXPECT_EQ(d.number, 16);
    run_script("int x = (1");
    VTX_GetErrorDetail(&d);
    EXPECT_EQ(d.number, 16);
    EXPECT_EQ(d.flags & VTX_DETAIL_AT_END, VTX_DETAIL_AT_END);
    EXPECT_STREQ(d.token, "");
}
