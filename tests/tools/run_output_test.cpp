// `vtx run`'s standard output: buffered, yet complete and in order with the messages on standard
// error, and a line at a time on a terminal.
#include "process.h"
#include "temp_dir.h"
#include "terminal_process.h"

#include <gtest/gtest.h>

#include <string>

using namespace vtxtest;

namespace {

// The lines `count` prtf calls print ("line 0\n" ...), far more than one buffer of output.
std::string numbered_lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

} // namespace

// Both streams into one pipe: every line of output comes before the error message that ended the
// run, and none is lost or repeated.
TEST(CliRunOutput, ManyLinesArriveWholeAndBeforeTheErrorThatEndsTheRun) {
    TempDir dir;
    const std::string file = dir.write("many.scir", "main()\n{\n  int i, x;\n  for (i = 0; i < 20000; i++)\n"
                                                    "    prtf(\"line %d\\n\", i);\n  x = 1 / 0;\n}\n");
    const std::string error = file + ":6:12: error 20: division or remainder by zero\n"
                                     " 6 |   x = 1 / 0;\n"
                                     "   |            ^\n";
    ProcessResult merged = run_process("/bin/sh", {"-c", "exec \"$0\" run \"$1\" 2>&1", vtx_program(), file});
    EXPECT_EQ(merged.exitCode, 1);
    EXPECT_TRUE(merged.out == numbered_lines(20000) + error) << merged.out.substr(merged.out.size() - 300);

    ProcessResult apart = run_process(vtx_program(), {"run", file});
    EXPECT_EQ(apart.exitCode, 1);
    EXPECT_TRUE(apart.out == numbered_lines(20000)) << apart.out.size();
    EXPECT_EQ(apart.err, error);
}

// On a terminal a line shows as soon as it is printed, while the script runs on. (Into a pipe the
// output waits in the buffer until the run ends: CliRun.CtrlCStopsARunningScript sees it arrive
// when the script is stopped.)
TEST(CliRunOutput, ATerminalShowsEachLineWhileTheScriptRuns) {
    TempDir dir;
    const std::string file = dir.write("wait.scir", "main()\n{\n  prtf(\"first\\n\");\n  while (1) ;\n}\n");
    TerminalProcess run(vtx_program(), {"run", file});
    ASSERT_TRUE(run.started());
    EXPECT_TRUE(run.wait_for("first\r\n")) << run.output();
    run.type("\x03");
    EXPECT_EQ(run.wait_exit(), 130) << run.output();
    EXPECT_LT(run.output().find("first"), run.output().find("error 25")) << run.output();
}
