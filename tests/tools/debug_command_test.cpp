// `vtx debug`: the line debugger driven through its standard input, as a user or a script would.
#include "debug_script.h"
#include "process.h"
#include "temp_dir.h"
#include "terminal_process.h"

#include <gtest/gtest.h>

using namespace vtxtest;

namespace {

// The line numbers in the tests below refer to this script, and its output without stops is "6"
// and then "abc 11".
const char *const kScript = kDebugScript;

// The path is kept with the result because the debugger's messages embed it.
struct Session {
    ProcessResult result;
    std::string file;
};

// Writes the script as f.sc in a fresh folder and runs `vtx debug` on it, with the commands fed
// through standard input one per line.
Session debug(const std::string &script, const std::string &commands) {
    TempDir dir;
    Session s;
    s.file = dir.write("f.sc", script);
    s.result = run_process(vtx_program(), {"debug", s.file}, with_input(commands));
    return s;
}

TEST(CliDebug, BreakpointInRecursionStackLocalsAndSteps) {
    const Session s = debug(kScript, "b 8\nb 18\nr\nbt\ninfo locals\np n * 2\nfinish\np r\nn\np name\ninfo globals\nc\n");
    const std::string f = s.file;
    EXPECT_EQ(s.result.exitCode, 0) << s.result.err;
    EXPECT_EQ(s.result.out, "Breakpoint at " + f + ":8\n"
                            "Breakpoint at " + f + ":18\n" +
                            f + ":8\n8\t        return 1;\n"
                            "#0 fact at " + f + ":8\n#1 fact at " + f + ":10\n#2 fact at " + f + ":10\n#3 main at " + f + ":15\n"
                            "n = 1\nr = 0\n"
                            "n * 2 = 2\n" +
                            f + ":11\n11\t    return r;\n"
                            "r = 2\n" +
                            f + ":11\n11\t    return r;\n"
                            "name = \"abc\" {97, 98, 99, 0, 0, 0, 0, 0}\n"
                            "g = 5\nname = \"abc\" {97, 98, 99, 0, 0, 0, 0, 0}\n"
                            // The breakpoint in the skipped branch is not hit; the output keeps its place.
                            "6\nabc 11\n"
                            "The script ended.\n");
}

TEST(CliDebug, StepIntoAndOverFromMain) {
    const Session s = debug(kScript, "break 15\nrun\nstep\nstep\nnext\nnext\nlist\nq\n");
    const std::string f = s.file;
    EXPECT_EQ(s.result.out, "Breakpoint at " + f + ":15\n" +
                            f + ":15\n15\t    x = fact(3);\n" +
                            f + ":7\n7\t    if (n <= 1) {\n" +
                            f + ":10\n10\t    r = n * fact(n - 1);\n" +
                            f + ":11\n11\t    return r;\n" +
                            f + ":16\n16\t    prtf(\"%d\\n\", x);\n"
                            "   11\t    return r;\n   12\t}\n   13\tmain() {\n   14\t    int x;\n   15\t    x = fact(3);\n"
                            "=> 16\t    prtf(\"%d\\n\", x);\n   17\t    if (x > 100) {\n   18\t        prtf(\"big\\n\");\n"
                            "   19\t    }\n   20\t    g = g + x;\n   21\t    prtf(\"%s %d\\n\", name, g);\n"
                            "The script was stopped.\n");
}

TEST(CliDebug, AnEditChangesTheOutputAndWritesNeedSet) {
    // p refuses an expression that would change the script, and set performs it. With x = 100 the
    // last line prints g = 5 + 100 = 105 instead of 11.
    const Session s = debug(kScript, "b 20\nr\np x = 1\nset x = 100\nc\n");
    const std::string f = s.file;
    EXPECT_EQ(s.result.out, "Breakpoint at " + f + ":20\n6\n" + f + ":20\n20\t    g = g + x;\n"
                            "refused: the expression would change the script (assignment, ++, -- or a call)\n"
                            "x = 100\nabc 105\nThe script ended.\n");
}

TEST(CliDebug, AnErrorStopsAtItsFrame) {
    // div(4, 2) prints 2, and div(1, 0) then stops the debugger in div's frame, where bt and the
    // locals can still be read. continue ends the run with the error, and the exit code is 1.
    const Session s = debug("div(int a, int b) {\n    return a / b;\n}\nmain() {\n    prtf(\"%d\\n\", div(4, 2));\n"
                            "    prtf(\"%d\\n\", div(1, 0));\n}\n",
                            "r\nbt\ninfo locals\nc\n");
    const std::string f = s.file;
    EXPECT_EQ(s.result.exitCode, 1);
    EXPECT_EQ(s.result.out, "2\n" + f + ":2: error 20: division or remainder by zero\n2\t    return a / b;\n"
                            "#0 div at " + f + ":2\n#1 main at " + f + ":6\n"
                            "a = 1\nb = 0\n"
                            "The script ended with error 20: division or remainder by zero.\n");
}

TEST(CliDebug, TheEndOfTheInputEndsARunningOrStoppedScript) {
    // An endless loop stopped at its breakpoint; the input ends there.
    const Session s = debug("main() { int i;\nwhile (1)\ni++;\n}\n", "b 3\nr\np i\nc\np i\n");
    const std::string f = s.file;
    EXPECT_EQ(s.result.exitCode, 0);
    EXPECT_EQ(s.result.out, "Breakpoint at " + f + ":3\n" + f + ":3\n3\ti++;\ni = 0\n" + f + ":3\n3\ti++;\ni = 1\n"
                            "The script was stopped.\n");
}

TEST(CliDebug, MistakesAreExplained) {
    // The script has 22 lines, so b 99 and b x are both refused with the valid range and b 22 is
    // accepted. A second r is refused after the run has ended.
    const Session s = debug(kScript, "c\nb 99\nb x\nb 22\nfoo\np\nr\nr\n");
    const std::string f = s.file;
    EXPECT_EQ(s.result.out, "The script is not stopped.\n"
                            "A line number from 1 to 22 is expected.\nA line number from 1 to 22 is expected.\n"
                            "Breakpoint at " + f + ":22\n"
                            "Unknown command \"foo\"; vtx debug --help lists the commands.\n"
                            "An expression is expected.\n"
                            "6\nabc 11\nThe script ended.\n"
                            "The script has already been started.\n");
}

// At a terminal the command line is edited and earlier commands come back with Up, also those of
// an earlier session (from the history file in the state folder).
TEST(CliDebug, CommandsAreEditedAndRecalledAcrossSessionsOnATerminal) {
    TempDir dir;
    const std::string file = dir.write("f.sc", "int g = 7;\nmain() {\n    g = g + 1;\n}\n");
    // The history in the test's state folder; no ~/.editrc of the user's.
    const std::vector<std::string> env = {"XDG_STATE_HOME=" + dir.path() + "/state", "HOME=" + dir.path()};
    const std::string up = "\x1b[A", left = "\x1b[D";
    struct Case {
        std::string keys;    // typed, Enter included
        std::string shown;   // the answer
    };
    {
        TerminalProcess debugger(vtx_program(), {"debug", file}, env);
        ASSERT_TRUE(debugger.wait_for("(vtx) ")) << debugger.output();
        const Case cases[] = {
            {"b 3\r", "Breakpoint at " + file + ":3\r\n"},
            {"r\r", file + ":3\r\n"},
            {"p g*6\r", "g*6 = 42\r\n"},
            {"p 2+" + left + left + "1\x7f" "3\x05" "5\r", "32+5 = 37\r\n"},   // Left, Backspace, Ctrl-E
            {up + up + "\r", "g*6 = 42\r\n"},                                 // the command before the last
            {"p 1\x15p 9\r", "9 = 9\r\n"},                                  // Ctrl-U clears the line
        };
        for (const Case &c : cases) {
            const size_t from = debugger.output().size();
            debugger.type(c.keys);
            EXPECT_TRUE(debugger.wait_for(c.shown, 20000, from)) << c.keys << "\n" << debugger.output().substr(from);
        }
        debugger.type("q\r");
        EXPECT_EQ(debugger.wait_exit(), 0) << debugger.output();
    }
    // A new process with the same environment starts with the earlier session's history loaded.
    TerminalProcess again(vtx_program(), {"debug", file}, env);
    ASSERT_TRUE(again.wait_for("(vtx) ")) << again.output();
    const size_t from = again.output().size();
    // The newest entry is the q that ended the first session, so a second Up brings back "p 9".
    again.type(up + up);   // q, then the p 9 of the first session
    EXPECT_TRUE(again.wait_for("p 9", 20000, from)) << again.output().substr(from);
    // Ctrl-D ends the debugger only on an empty line, so Ctrl-U first clears the recalled command.
    again.type("\x15\x04");   // Ctrl-U, then Ctrl-D on the empty line ends the debugger
    EXPECT_EQ(again.wait_exit(), 0) << again.output();
}

TEST(CliDebug, HelpListsTheCommands) {
    const ProcessResult r = run_process(vtx_program(), {"debug", "--help"});
    EXPECT_EQ(r.exitCode, 0);
    // Each command's long and short forms must appear together, exactly as written here.
    for (const char *command : {"break LINE, b LINE", "delete LINE", "run, r", "continue, c", "next, n", "step, s",
                                "finish", "print EXPR, p EXPR", "info locals", "info globals", "backtrace, bt", "list",
                                "quit, q"})
        EXPECT_NE(r.out.find(command), std::string::npos) << command;
}

} // namespace
