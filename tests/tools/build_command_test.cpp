// `vtx build` run as a program: built file names, the debug/release/disable choices, errors.
#include "process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using vtxtest::read_file;
using vtxtest::run_process;
using vtxtest::vtx_program;

// The source has CRLF line ends, a leading tab, three debug macros A_, B_ and C_, and a trailing
// comment. The expected builds show each line end as LF and the tab as one space. Each macro
// becomes its argument or nothing, and the comment is dropped while the space before it is kept.
const char kSource[] = "main() {\r\n"
                       "\tA_(prtf(\"a\"));\r\n"
                       "B_(prtf(\"b\"));\r\n"
                       "C_(prtf(\"c\")); /* done */\r\n"
                       "}\r\n";

// Every case builds the same source into test.scir beside it, overwriting the previous case's
// file.
TEST(BuildCommand, ChoosesTheDebugClassesToKeep) {
    // Class names match regardless of case ("a" disables A_), a list is separated by commas, and
    // --release drops all three whatever --disable says. Example: --disable B,C turns
    // B_(prtf("b")); into ;.
    struct Case {
        std::vector<std::string> options;
        std::string built;
    } cases[] = {
        {{}, "main() {\n prtf(\"a\");\nprtf(\"b\");\nprtf(\"c\"); \n}\n"},
        {{"--release"}, "main() {\n ;\n;\n; \n}\n"},
        {{"--disable", "B,C"}, "main() {\n prtf(\"a\");\n;\n; \n}\n"},
        {{"--disable=a"}, "main() {\n ;\nprtf(\"b\");\nprtf(\"c\"); \n}\n"},
        {{"--disable=b,c"}, "main() {\n prtf(\"a\");\n;\n; \n}\n"},
        {{"--disable", "C", "--release"}, "main() {\n ;\n;\n; \n}\n"},
    };
    vtxtest::TempDir dir;
    const std::string source = dir.write("test.sc", kSource);
    for (const Case &c : cases) {
        std::vector<std::string> args = {"build", source};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto result = run_process(vtx_program(), args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(read_file(dir.file("test.scir")), c.built) << testing::PrintToString(c.options);
    }
}

TEST(BuildCommand, WritesToTheNamedOutput) {
    vtxtest::TempDir dir;
    const std::string source = dir.write("prog.sc", "main() { }/* c */\n");
    const std::string out = dir.file("other.built");
    const auto result = run_process(vtx_program(), {"build", "-o", out, source});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The comment after the braces is dropped, and with -o no file named after the source is
    // written.
    EXPECT_EQ(read_file(out), "main() { }\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("prog.scir")));
}

TEST(BuildCommand, RejectsBadUse) {
    vtxtest::TempDir dir;
    const std::string source = dir.write("a.sc", "x;\n");
    // Each is a usage error: no source, two sources, an unknown class, an empty name after a
    // comma, --disable or -o without a value, and an unknown option. All exit 2 with a "vtx build:
    // " message and leave no built file.
    const std::vector<std::vector<std::string>> bad = {
        {"build"},
        {"build", source, source},
        {"build", source, "--disable", "D"},
        {"build", source, "--disable", "A,"},
        {"build", source, "--disable"},
        {"build", source, "-o"},
        {"build", source, "--fast"},
    };
    for (const auto &args : bad) {
        const auto result = run_process(vtx_program(), args);
        EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(args);
        EXPECT_NE(result.err.find("vtx build: "), std::string::npos) << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.scir")));
}

TEST(BuildCommand, ReportsFilesItCannotReadOrWrite) {
    vtxtest::TempDir dir;
    auto result = run_process(vtx_program(), {"build", dir.file("missing.sc")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("cannot read"), std::string::npos) << result.err;

    // An empty source fails like a missing one, with exit 2, and writes nothing.
    const std::string empty = dir.write("empty.sc", "");
    result = run_process(vtx_program(), {"build", empty});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.scir")));

    const std::string source = dir.write("a.sc", "x;\n");
    // An -o that names the source itself through a /./ path is refused, and the source keeps its
    // bytes.
    result = run_process(vtx_program(), {"build", source, "-o", dir.path() + "/./a.sc"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(read_file(source), "x;\n");

    // -o into a folder that does not exist says which folder is missing.
    result = run_process(vtx_program(), {"build", source, "-o", dir.file("no/folder/a.scir")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "vtx: cannot write the built file " + dir.file("no/folder/a.scir") + ": the folder " +
                              dir.file("no/folder") + " does not exist\n");
    // A built file that cannot be written beside the source: the library's reason, with the system's.
    std::filesystem::create_directory(dir.file("b.scir"));
    const std::string other = dir.write("b.sc", "main() { }\n");
    result = run_process(vtx_program(), {"build", other});
    EXPECT_EQ(result.exitCode, 2);
    // other plus "ir" is b.scir, the directory made above, so the expected text carries the
    // system's error number and message.
    EXPECT_EQ(result.err, "vtx: cannot build " + other + " into " + other + "ir: CreateFile error: 21 (Is a directory)\n");
}

// The build drops bytes from 0x80 up, as the module's 7-bit scripts need, and warns at each line
// where script text lost some (not for comments); the built bytes stay as they were.
TEST(BuildCommand, WarnsAtEachLineThatLostCharacters) {
    vtxtest::TempDir dir;
    const std::string source = dir.write("u.sc", "/* Gr\xc3\xbc\xc3\x9f\xc3\xa9 */\nmain() {\n  prtf(\"Gr\xc3\xbc\xc3\x9f\xc3\xa9\\n\");\n"
                                                 "  prtf(\"ok\\n\");\n  prtf(\"\xe2\x82\xac\\n\");\n}\n");
    const auto result = run_process(vtx_program(), {"build", source});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string warning = ": warning: characters from 0x80 up (such as umlauts) were dropped from this line: the "
                                "module's scripts are 7-bit ASCII\n";
    EXPECT_EQ(result.err, source + ":3" + warning + source + ":5" + warning);
    EXPECT_EQ(read_file(dir.file("u.scir")), "\nmain() {\n  prtf(\"Gr\\n\");\n  prtf(\"ok\\n\");\n  prtf(\"\\n\");\n}\n");
    // vtx run of the same source prints the same warnings and the text without the dropped bytes.
    const auto run = run_process(vtx_program(), {"run", source});
    EXPECT_EQ(run.out, "Gr\nok\n\n");
    EXPECT_EQ(run.err, result.err);
}

// The build checks the script and refuses one with errors (also in a function never called);
// --no-check builds without the check.
TEST(BuildCommand, RefusesAScriptThatFailsTheCheck) {
    vtxtest::TempDir dir;
    const std::string source = dir.write("bad.sc", "main() { }\nnever() {\n  if (1 { }\n}\n");
    auto result = run_process(vtx_program(), {"build", source});
    EXPECT_EQ(result.exitCode, 1);
    // rfind at position 0 tests that stderr starts with the location; column 9 is the '{' in "  if
    // (1 { }", counting from 1.
    EXPECT_EQ(result.err.rfind(source + ":3:9: error 16: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("found '{'"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" 3 |   if (1 { }\n   |         ^\n"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("bad.scir")));
    // --no-check writes bad.scir with nothing on standard error.
    result = run_process(vtx_program(), {"build", "--no-check", source});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(std::filesystem::exists(dir.file("bad.scir")));
}

} // namespace
