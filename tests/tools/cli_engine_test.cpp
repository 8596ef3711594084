// The command-line tool's engine commands, run as a program.
#include "process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vtxtest;

TEST(CliRun, PrintsOutputAndExitsZero) {
    TempDir dir;
    const std::string file = dir.write("a.scir", "main() { prtf(\"one\\n\"); prtf(\"two %d\\n\", 2); }\n");
    ProcessResult r = run_process(vtx_program(), {"run", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "one\ntwo 2\n");
    EXPECT_EQ(r.err, "");
}

TEST(CliRun, ScriptErrorsNameFileLineNumberAndMeaning) {
    TempDir dir;
    const std::string file = dir.write("bad.scir", "main()\n{\n  int x;\n  prtf(\"before\\n\");\n  x = 1 / 0;\n}\n");
    ProcessResult r = run_process(vtx_program(), {"run", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "before\n");
    EXPECT_EQ(r.err, file + ":5: error 20: division or remainder by zero\n");
}

TEST(CliRun, ErrorsOfASourceAreReportedAtItsLine) {
    // The build removes the comment's lines (and with --release the debug statement's), so the
    // error is on another line of the built file than of the source.
    TempDir dir;
    const std::string source = dir.write("err.sc", "/* Header comment\n   over three lines\n*/\nmain()\n{\n"
                                                   "    int x;\n    A_(prtf(\"debug %d\\n\",\n         x));\n"
                                                   "    x = 1 / 0;\n}\n");
    const std::string meaning = ": error 20: division or remainder by zero\n";
    struct Case {
        std::vector<std::string> options;
        std::string location;
    } cases[] = {
        {{}, source + ":9"},
        {{"--release"}, source + ":9"},
        {{"--release", "--built-lines"}, source + "ir:6"},
        {{"--built-lines"}, source + "ir:7"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args{"run"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(source);
        ProcessResult r = run_process(vtx_program(), args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.location + meaning) << args.size();
    }
    // A built file run as it stands is reported at its own lines.
    ProcessResult built = run_process(vtx_program(), {"run", source + "ir"});
    EXPECT_EQ(built.err, source + "ir:7" + meaning);
}

TEST(CliRun, UsageAndFileErrorsExitTwo) {
    TempDir dir;
    EXPECT_EQ(run_process(vtx_program(), {"run"}).exitCode, 2);
    EXPECT_EQ(run_process(vtx_program(), {"run", "a", "b"}).exitCode, 2);
    EXPECT_EQ(run_process(vtx_program(), {"frobnicate"}).exitCode, 2);
    ProcessResult missing = run_process(vtx_program(), {"run", dir.file("missing.scir")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
    EXPECT_EQ(run_process(vtx_program(), {"run", dir.write("empty.scir", "")}).exitCode, 2);
}

TEST(CliRun, HelpForTheToolAndEachCommand) {
    ProcessResult all = run_process(vtx_program(), {"--help"});
    EXPECT_EQ(all.exitCode, 0);
    for (const char *command : {"run", "tokens", "stats"}) {
        EXPECT_NE(all.out.find(command), std::string::npos) << command;
        ProcessResult one = run_process(vtx_program(), {command, "--help"});
        EXPECT_EQ(one.exitCode, 0);
        EXPECT_NE(one.out.find(std::string("Usage: vtx ") + command), std::string::npos) << one.out;
    }
}

TEST(CliRun, CtrlCStopsARunningScript) {
    TempDir dir;
    const std::string file = dir.write("loop.scir", "main() {\n prtf(\"started\\n\");\n while (1) ;\n}\n");
    ProcessOptions options;
    options.interruptAfterMs = 500;
    options.timeoutMs = 20000;
    ProcessResult r = run_process(vtx_program(), {"run", file}, options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "started\n");
    EXPECT_NE(r.err.find("error 25: the script was stopped"), std::string::npos) << r.err;
}

TEST(CliTokens, ListsOneTokenPerLineWithLineNumbers) {
    TempDir dir;
    const std::string file = dir.write("t.scir", "main() {\n  x = 0x1F;\n}\n");
    ProcessResult r = run_process(vtx_program(), {"tokens", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("    1      0  49 I identifier main"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    2     14  43 C constant 31  (nibbles \"1?\")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("end of script"), std::string::npos) << r.out;
    ProcessResult raw = run_process(vtx_program(), {"tokens", "--raw", file});
    EXPECT_EQ(raw.exitCode, 0);
    EXPECT_EQ(raw.out.rfind("000000  49 6d 61 69 6e 00 28 29", 0), 0u) << raw.out;
}

TEST(CliStats, PrintsParametersAndMemory) {
    TempDir dir;
    const std::string file = dir.write("s.scir", "main() { int a; a = 1; }\n");
    ProcessResult r = run_process(vtx_program(), {"stats", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char *line : {"No. Of Lines          1", "No. Of Constants      1", "No. Of Tokens         24",
                             "No. Of Keywords       2", "No. Of Identifiers    2", "Memory size             64 bytes",
                             "Total Memory Usage    22544 bytes", "Global Memory         1980 bytes",
                             "Token Memory          25 bytes"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST(Examples, EveryExampleRunsAndPrintsItsExpectedOutput) {
    const std::filesystem::path examples = std::filesystem::path(VTX_SOURCE_DIR) / "examples";
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(examples)) {
        if (entry.path().extension() != ".sc")
            continue;
        std::filesystem::path expected = entry.path();
        expected.replace_extension(".expected");
        bool ok = false;
        const std::string want = read_file(expected.string(), &ok);
        ASSERT_TRUE(ok) << "no " << expected;
        TempDir dir;   // built files go next to a copy, not into the source tree
        const std::string copy = dir.write(entry.path().filename().string(), read_file(entry.path().string()));
        ProcessResult r = run_process(vtx_program(), {"run", copy});
        EXPECT_EQ(r.exitCode, 0) << entry.path() << "\n" << r.err;
        EXPECT_EQ(r.out, want) << entry.path();
        ++count;
    }
    EXPECT_GE(count, 5);
}
