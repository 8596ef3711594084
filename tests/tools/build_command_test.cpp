// `vtx build` run as a program: built file names, the debug/release/disable choices, errors.
#include "process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using vtxtest::read_file;
using vtxtest::run_process;
using vtxtest::vtx_program;

const char kSource[] = "main() {\r\n"
                       "\tA_(prtf(\"a\"));\r\n"
                       "B_(prtf(\"b\"));\r\n"
                       "C_(prtf(\"c\")); /* done */\r\n"
                       "}\r\n";

TEST(BuildCommand, ChoosesTheDebugClassesToKeep) {
    struct Case {
        std::vector<std::string> options;
        std::string built;
    } cases[] = {
        {{}, "main() {\n prtf(\"a\");\nprtf(\"b\");\nprtf(\"c\"); \n}\n"},
        {{"--release"}, "main() {\n ;\n;\n; \n}\n"},
        {{"--disable", "B,C"}, "main() {\n prtf(\"a\");\n;\n; \n}\n"},
        {{"--disable=a"}, "main() {\n ;\nprtf(\"b\");\nprtf(\"c\"); \n}\n"},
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
    const std::string source = dir.write("prog.sc", "x;/* c */\n");
    const std::string out = dir.file("other.built");
    const auto result = run_process(vtx_program(), {"build", "-o", out, source});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(read_file(out), "x;\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("prog.scir")));
}

TEST(BuildCommand, RejectsBadUse) {
    vtxtest::TempDir dir;
    const std::string source = dir.write("a.sc", "x;\n");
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

    const std::string empty = dir.write("empty.sc", "");
    result = run_process(vtx_program(), {"build", empty});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.scir")));

    const std::string source = dir.write("a.sc", "x;\n");
    result = run_process(vtx_program(), {"build", source, "-o", dir.path() + "/./a.sc"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(read_file(source), "x;\n");

    result = run_process(vtx_program(), {"build", source, "-o", dir.file("no/folder/a.scir")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");   // the library's diagnostic goes to standard error, before the tool's own line
    EXPECT_EQ(result.err.rfind("CreateFile error: 2\nvtx: cannot build ", 0), 0u) << result.err;
}

} // namespace
