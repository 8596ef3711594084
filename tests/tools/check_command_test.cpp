// `vtx check` run as a program, and the places where a built file goes when the source's folder
// cannot take it.
#include "process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vtxtest {
namespace {

const char kTwoErrors[] = "main() {\n  prtf(\"ok\");\n}\n"
                          "unused() {\n  total = 1;\n}\n"
                          "other(int a) {\n  while (a) { a = a - 1 }\n}\n";

TEST(CheckCommand, ReportsEveryErrorAtItsPlaceWithoutRunning) {
    TempDir dir;
    const std::string source = dir.write("two.sc", kTwoErrors);
    ProcessResult r = run_process(vtx_program(), {"check", source});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");   // nothing ran
    EXPECT_EQ(r.err, source + ":5:3: error 6: a name that is not declared (also a missing main): 'total'\n"
                              " 5 |   total = 1;\n"
                              "   |   ^\n" +
                          source + ":8:25: error 16: a required token is missing, argument and parameter counts "
                                   "differ, or a character literal is too long: found '}'\n"
                                   " 8 |   while (a) { a = a - 1 }\n"
                                   "   |                         ^\n");
    // The run never reaches the functions in error.
    EXPECT_EQ(run_process(vtx_program(), {"run", source}).exitCode, 0);
    const std::string good = dir.write("good.sc", "main() {\n  prtf(\"ok\");\n}\n");
    r = run_process(vtx_program(), {"check", good});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
}

TEST(CheckCommand, JsonListsTheErrorsAndWarnings) {
    TempDir dir;
    const std::string source = dir.write("two.sc", std::string(kTwoErrors) + "x() { prtf(\"\xc3\xa9\"); }\n");
    ProcessResult r = run_process(vtx_program(), {"check", "--json", source});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "{\"script\":\"" + source + "\",\"ok\":false,\"errors\":["
                     "{\"line\":5,\"column\":3,\"number\":6,\"meaning\":\"a name that is not declared (also a missing "
                     "main)\",\"subject\":\"total\",\"message\":\"error 6: a name that is not declared (also a missing "
                     "main): 'total'\"},"
                     "{\"line\":8,\"column\":25,\"number\":16,\"meaning\":\"a required token is missing, argument and "
                     "parameter counts differ, or a character literal is too long\",\"subject\":\"}\",\"message\":"
                     "\"error 16: a required token is missing, argument and parameter counts differ, or a character "
                     "literal is too long: found '}'\"}],"
                     "\"warnings\":[{\"line\":10,\"message\":\"characters from 0x80 up (such as umlauts) were dropped "
                     "from this line: the module's scripts are 7-bit ASCII\"}]}\n");
    r = run_process(vtx_program(), {"check", "--json", dir.write("ok.sc", "main() { }\n")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "{\"script\":\"" + dir.file("ok.sc") + "\",\"ok\":true,\"errors\":[],\"warnings\":[]}\n");
}

// Backslashes, quotes and control characters in the script's path are escaped, so that the JSON
// stays valid.
TEST(CheckCommand, JsonEscapesWhatAPathMayHold) {
    TempDir dir;
    const std::string source = dir.write("a\\b\"c\x1f" "d.sc", "main() { }\n");
    const ProcessResult r = run_process(vtx_program(), {"check", "--json", source});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "{\"script\":\"" + dir.path() + "/a\\\\b\\\"c\\u001f" "d.sc\",\"ok\":true,\"errors\":[],\"warnings\":[]}\n");
}

// A source whose folder cannot take the built file still runs, is inspected and checked: the built
// file goes to a temporary folder then. `build`, whose point is that file, says why it cannot.
TEST(CheckCommand, ASourceFolderThatCannotBeWrittenUsesATemporaryFolder) {
    TempDir dir;
    const std::string source = dir.write("prog.sc", "main() {\n  prtf(\"ran\\n\");\n}\n");
    // The place of the built file is taken by a folder: nobody, root included, can write it.
    std::filesystem::create_directory(dir.file("prog.scir"));
    struct Case {
        const char *command;
        int exitCode;
        const char *out;
    } cases[] = {
        {"run", 0, "ran\n"}, {"stats", 0, "Memory size"}, {"tokens", 0, "identifier main"}, {"check", 0, ""},
    };
    for (const Case &c : cases) {
        ProcessResult r = run_process(vtx_program(), {c.command, source});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.command << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.command << r.out;
        EXPECT_NE(r.err.find("vtx: note: cannot write " + source + "ir (CreateFile error: 21 (Is a directory)); built "
                             "into "),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(run_process(vtx_program(), {"build", source}).exitCode, 2);
    // A folder without write permission (for a user without root's rights).
    if (geteuid() != 0) {
        TempDir locked;
        const std::string file = locked.write("prog.sc", "main() {\n  prtf(\"ran\\n\");\n}\n");
        chmod(locked.path().c_str(), 0555);
        ProcessResult r = run_process(vtx_program(), {"run", file});
        chmod(locked.path().c_str(), 0755);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "ran\n");
    }
}

} // namespace
} // namespace vtxtest
