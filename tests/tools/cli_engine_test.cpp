// The command-line tool's engine commands, run as a program.
#include "process.h"
#include "terminal_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vtxtest;

// A .scir file is run as it stands. Script output goes to standard output alone, and standard
// error stays empty on success.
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
    // Exit 1 marks an error of the script itself, while usage and file errors exit 2. "before" was
    // already printed because the statements before the failing one ran.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "before\n");
    // Marked where the engine stood when the division failed: after its operands.
    EXPECT_EQ(r.err, file + ":5:12: error 20: division or remainder by zero\n"
                            " 5 |   x = 1 / 0;\n"
                            "   |            ^\n");
}

TEST(CliRun, ErrorsOfASourceAreReportedAtItsLine) {
    // The build removes the comment's lines (and with --release the debug statement's), so the
    // error is on another line of the built file than of the source.
    TempDir dir;
    const std::string source = dir.write("err.sc", "/* Header comment\n   over three lines\n*/\nmain()\n{\n"
                                                   "    int x;\n    A_(prtf(\"debug %d\\n\",\n         x));\n"
                                                   "    x = 1 / 0;\n}\n");
    // Only the location before this text differs between the cases.
    const std::string meaning = ": error 20: division or remainder by zero\n";
    struct Case {
        std::vector<std::string> options;
        std::string location;
    } cases[] = {
        {{}, source + ":9:14"},
        {{"--release"}, source + ":9:14"},
        {{"--release", "--built-lines"}, source + "ir:6:14"},
        {{"--built-lines"}, source + "ir:7:14"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args{"run"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(source);
        ProcessResult r = run_process(vtx_program(), args);
        EXPECT_EQ(r.exitCode, 1);
        // Only the first line of standard error, the location and the meaning, is compared. The
        // quoted source line is checked separately below.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.location + meaning) << args.size();
        // Every case quotes the source's text of the line, including the --built-lines cases.
        EXPECT_NE(r.err.find("|     x = 1 / 0;\n"), std::string::npos) << r.err;
    }
    // A built file run as it stands is reported at its own lines.
    ProcessResult built = run_process(vtx_program(), {"run", source + "ir"});
    EXPECT_EQ(built.err.substr(0, built.err.find('\n') + 1), source + "ir:7:14" + meaning);
}

// Error 6 names the undeclared name and error 16 the token found instead; the source line follows
// with a marker under the place, also after a tab and a multi-byte character.
TEST(CliRun, ErrorsNameTheirSubjectAndMarkTheirPlace) {
    TempDir dir;
    // Columns count bytes from 1. A tab counts as one column and is copied into the marker line so
    // that the caret stays under the place.
    struct Case {
        const char *source;
        const char *message;
    } cases[] = {
        {"main() {\n\tprtf(\"\");\n\tcount = 1;\n}\n",
         "s.sc:3:2: error 6: a name that is not declared (also a missing main): 'count'\n"
         " 3 | \tcount = 1;\n"
         "   | \t^\n"},
        {"main() {\n  int x;\n  x = 1\n  x = 2;\n}\n",
         "s.sc:3:8: error 16: a required token is missing, argument and parameter counts differ, or a character "
         "literal is too long: found 'x'\n"
         " 3 |   x = 1\n"
         "   |        ^\n"},
        {"main() {\n  prtf(\"\xc3\xa4\" 1);\n}\n",
         "s.sc:2:13: error 16: a required token is missing, argument and parameter counts differ, or a character "
         "literal is too long: found '1'\n"
         " 2 |   prtf(\"\xc3\xa4\" 1);\n"
         "   |            ^\n"},
        {"main() {\n  int a;\n  a = (1 + 2;\n}\n",
         "s.sc:3:13: error 16: a required token is missing, argument and parameter counts differ, or a character "
         "literal is too long: found ';'\n"
         " 3 |   a = (1 + 2;\n"
         "   |             ^\n"},
        {"f() { }\n", "s.sc:1: error 6: a name that is not declared (also a missing main): 'main'\n"},
    };
    for (const Case &c : cases) {
        dir.write("s.sc", c.source);
        // The script is named relative to the run's folder, so every message starts with "s.sc".
        ProcessResult r = run_process(vtx_program(), {"run", "s.sc"}, in_directory(dir.path()));
        EXPECT_EQ(r.exitCode, 1) << c.source;
        const size_t warning = r.err.find("warning");
        // When a warning is printed, its first line is skipped. Otherwise the whole of standard
        // error must equal the message.
        EXPECT_EQ(r.err.substr(warning == std::string::npos ? 0 : r.err.find('\n') + 1), c.message) << c.source;
    }
}

// A script whose line markers outgrow the room added to its measured size: the error says so, with
// the bytes missing, at the line where the room ran out.
TEST(CliRun, AScriptTooLargeForItsMeasuredSizeSaysByHowMuch) {
    TempDir dir;
    // The one-line script is followed by 23000 empty lines; their line markers exhaust the room
    // added to the script's measured size.
    const std::string file = dir.write("long.scir", "main() { }\n" + std::string(23000, '\n'));
    ProcessResult r = run_process(vtx_program(), {"run", file});
    EXPECT_EQ(r.exitCode, 1);
    const std::string expected = "error 4: the symbol area is full (too many symbols, or nesting too deep); the script is "
                                 "too large for its measured memory size: the load needs at least ";
    const size_t at = r.err.find(expected);
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::string rest = r.err.substr(at + expected.size());
    // std::stoi reads the leading number of bytes missing, which must be positive.
    EXPECT_GT(std::stoi(rest), 0) << r.err;
    // rest.find(' ') is the space right after that number, so the 12 characters from it must be "
    // more bytes\n".
    EXPECT_EQ(rest.substr(rest.find(' '), 12), " more bytes\n") << r.err;
    EXPECT_EQ(r.err.rfind(file + ":22", 0), 0u) << r.err;   // at the line the stream ran out, 22xxx
}

// A runaway recursion on the program's main thread ends with error 4 whatever the stack size limit
// the program was started with, and a deep but bounded one runs to its end.
TEST(CliRun, RunawayRecursionOnTheMainThreadEndsWithError4UnderEveryStackLimit) {
    TempDir dir;
    const std::string runaway = dir.write("runaway.scir", "int d;\nf() { d++; return 1 + f(); }\nmain() { f(); }\n");
    const std::string bounded =
        dir.write("bounded.scir", "down(int n) { if (n == 0) return 0; return 1 + down(n - 1); }\n"
                                  "main() { prtf(\"%d\", down(25)); }\n");
    // Each limit is in KiB. sh passes the program as $0 and the script as $1, then replaces itself
    // with vtx, so vtx starts with the limit in force.
    for (const char *kib : {"1024", "4096", "65536"}) {
        const std::string limited = std::string("ulimit -s ") + kib + " && exec \"$0\" run \"$1\"";
        ProcessResult r = run_process("/bin/sh", {"-c", limited, vtx_program(), runaway});
        // f calls itself without end, and each call raises d, so only the engine's own depth check
        // can end the run.
        EXPECT_EQ(r.exitCode, 1) << kib << " KiB: " << r.err;
        EXPECT_NE(r.err.find("error 4: "), std::string::npos) << kib << " KiB: " << r.err;
        r = run_process("/bin/sh", {"-c", limited, vtx_program(), bounded});
        EXPECT_EQ(r.exitCode, 0) << kib << " KiB: " << r.err;
        // down(25) makes 25 nested calls and returns 25, which must finish under even the smallest
        // limit.
        EXPECT_EQ(r.out, "25") << kib << " KiB";
    }
}

TEST(CliRun, UsageAndFileErrorsExitTwoAndSayWhatIsWrong) {
    TempDir dir;
    // No file, two files or an unknown command are usage errors that exit 2.
    EXPECT_EQ(run_process(vtx_program(), {"run"}).exitCode, 2);
    EXPECT_EQ(run_process(vtx_program(), {"run", "a", "b"}).exitCode, 2);
    EXPECT_EQ(run_process(vtx_program(), {"frobnicate"}).exitCode, 2);
    std::filesystem::create_directory(dir.file("folder.sc"));
    // The length of 14 is passed so that the embedded zero bytes stay in the string. A plain char
    // pointer would end it at the first of them.
    const std::string binary = dir.write("program.sc", std::string("\x7f" "ELF\x02\x01\x01\0\0\0main", 14));
    struct Case {
        std::string file;
        std::string message;
    } cases[] = {
        {dir.file("missing.scir"), "vtx: cannot read " + dir.file("missing.scir") + ": No such file or directory\n"},
        {dir.write("empty.scir", ""), "vtx: " + dir.file("empty.scir") + " is empty; there is no script in it\n"},
        {dir.write("empty.sc", ""), "vtx: " + dir.file("empty.sc") + " is empty; there is nothing to build\n"},
        {dir.path(), "vtx: " + dir.path() + " is a folder, not a script file\n"},
        {dir.file("folder.sc"), "vtx: " + dir.file("folder.sc") + " is a folder, not a script file\n"},
        {binary, "vtx: " + binary + " is a binary file, not a script (it holds zero bytes)\n"},
    };
    // Each command that reads a script must give the same message for each bad file. An empty .sc
    // and an empty .scir get different messages: there is nothing to build in the first and no
    // script in the second.
    for (const Case &c : cases)
        for (const char *command : {"run", "stats", "tokens", "check"}) {
            ProcessResult r = run_process(vtx_program(), {command, c.file});
            EXPECT_EQ(r.exitCode, 2) << command << " " << c.file;
            EXPECT_EQ(r.err, c.message) << command;
        }
}

TEST(CliRun, ReadsTheScriptFromStandardInput) {
    // "-" reads the script from standard input, and errors then name "<stdin>" where a path would
    // stand.
    ProcessResult r = run_process(vtx_program(), {"run", "-"}, with_input("main() {\n  prtf(\"in\\n\");\n}\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "in\n");
    r = run_process(vtx_program(), {"run", "-"}, with_input("main() {\n  x = 1;\n}\n"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("<stdin>:2:3: error 6: ", 0), 0u) << r.err;
    r = run_process(vtx_program(), {"check", "-"}, with_input("main() { }\nf() { g(; }\n"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("<stdin>:2:", 0), 0u) << r.err;
}

TEST(CliRun, HelpForTheToolAndEachCommand) {
    ProcessResult all = run_process(vtx_program(), {"--help"});
    EXPECT_EQ(all.exitCode, 0);
    // The tool's help must mention each of these commands, and each command's own help must start
    // its usage with "Usage: vtx" and its name.
    for (const char *command : {"run", "tokens", "stats"}) {
        EXPECT_NE(all.out.find(command), std::string::npos) << command;
        ProcessResult one = run_process(vtx_program(), {command, "--help"});
        EXPECT_EQ(one.exitCode, 0);
        EXPECT_NE(one.out.find(std::string("Usage: vtx ") + command), std::string::npos) << one.out;
    }
}

// Ctrl-C typed at the terminal once the script has started, whatever the time it took to get there.
TEST(CliRun, CtrlCStopsARunningScript) {
    TempDir dir;
    const std::string file = dir.write("loop.scir", "main() {\n prtf(\"started\\n\");\n while (1) ;\n}\n");
    TerminalProcess run(vtx_program(), {"run", file});
    ASSERT_TRUE(run.started());
    // Waiting for "started" makes sure Ctrl-C arrives while the endless loop runs, not while the
    // script is still being loaded.
    ASSERT_TRUE(run.wait_for("started")) << run.output();
    run.type("\x03");
    EXPECT_EQ(run.wait_exit(), 130) << run.output();
    // Exit 130 follows the shell's 128 plus the number of the interrupt signal, and the message
    // names error 25.
    EXPECT_NE(run.output().find("error 25: the script was stopped"), std::string::npos) << run.output();
}

TEST(CliTokens, ListsOneTokenPerLineWithLineNumbers) {
    TempDir dir;
    const std::string file = dir.write("t.scir", "main() {\n  x = 0x1F;\n}\n");
    ProcessResult r = run_process(vtx_program(), {"tokens", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("    1      0  49 I identifier main"), std::string::npos) << r.out;
    // 0x1F is shown as its decimal value 31.
    EXPECT_NE(r.out.find("    2     14  43 C constant 31  (nibbles \"1?\")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("end of script"), std::string::npos) << r.out;
    ProcessResult raw = run_process(vtx_program(), {"tokens", "--raw", file});
    EXPECT_EQ(raw.exitCode, 0);
    // --raw dumps the script's bytes, and the dump starts at offset 000000.
    EXPECT_EQ(raw.out.rfind("000000  49 6d 61 69 6e 00 28 29", 0), 0u) << raw.out;
}

// The listing names the source's lines, although the build removed a comment's lines.
TEST(CliTokens, ListsTheLinesOfTheSource) {
    TempDir dir;
    const std::string file = dir.write("t.sc", "/* two\n lines */\nmain() {\n  x = 1;\n}\nint x;\n");
    ProcessResult r = run_process(vtx_program(), {"tokens", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("    3      1  49 I identifier main"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    4     11  49 I identifier x"), std::string::npos) << r.out;
    r = run_process(vtx_program(), {"tokens", "--built-lines", file});
    // --built-lines numbers the same token by the built file, where x is one line earlier.
    EXPECT_NE(r.out.find("    3     11  49 I identifier x"), std::string::npos) << r.out;
}

TEST(CliStats, PrintsParametersAndMemory) {
    TempDir dir;
    const std::string file = dir.write("s.scir", "main() { int a; a = 1; }\n");
    ProcessResult r = run_process(vtx_program(), {"stats", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // These figures belong to this exact script; any change to the source or to the engine's
    // memory layout moves them.
    for (const char *line : {"No. Of Lines          1", "No. Of Constants      1", "No. Of Tokens         24",
                             "No. Of Keywords       2", "No. Of Identifiers    2", "Memory size             64 bytes",
                             "Total Memory Usage    22544 bytes", "Global Memory         1980 bytes",
                             "Token Memory          25 bytes"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    r = run_process(vtx_program(), {"stats", "--json", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The total is the sum of its parts: 1980 global + 20536 stack + 3 low + 25 token = 22544.
    // availableStack repeats the stack figure.
    EXPECT_EQ(r.out, "{\"script\":\"" + file + "\",\"parameters\":{\"lines\":1,\"constants\":1,\"tokenBytes\":24,"
                     "\"keywords\":2,\"identifiers\":2},\"memorySize\":64,\"memory\":{\"total\":22544,\"global\":1980,"
                     "\"stack\":20536,\"low\":3,\"token\":25},\"availableStack\":20536}\n");
}

TEST(Examples, EveryExampleRunsAndPrintsItsExpectedOutput) {
    // Each .sc file in the examples folder must have a .expected file with the same stem, holding
    // its exact standard output.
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
    // At least five runs guard against a wrong or empty folder passing the loop with no example at
    // all.
    EXPECT_GE(count, 5);
}
