// A script too large for its measured memory size: the measured size leaves out the line markers
// of the token stream, and a script with enough lines outgrows the fixed room added to it. The
// load still stops with error 4, and tells the host by how many bytes the block was short.
#include "script_runner.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>

using namespace vtxtest;

namespace {

struct LoadOutcome {
    int32_t result = -1;
    int32_t error = 0;       // the first error reported
    int32_t line = 0;        // its line
    int32_t shortfall = -1;  // VtxErrorDetail::shortfall, read during the callback
};

LoadOutcome g_outcome;

void on_error(const CallbackRecord *record) {
    if (g_outcome.error)
        return;
    g_outcome.error = record->number;
    VTX_GetErrorLine(&g_outcome.line);
    VtxErrorDetail detail{};
    VTX_GetErrorDetail(&detail);
    g_outcome.shortfall = detail.shortfall;
}

// Loads `file` into an interpreter of `extra` bytes more than the measured memory size.
LoadOutcome load_with(const std::string &file, int32_t extra) {
    g_outcome = LoadOutcome{};
    int16_t script = -1, interpreter = -1;
    ScriptParameters params{};
    int32_t size = 0;
    EXPECT_EQ(DLL_SI_CreateScript(&script, on_error, 100, 1, file.c_str()), 0);
    EXPECT_EQ(DLL_SI_GetScriptParameters(script, &params), 0);
    EXPECT_EQ(DLL_SI_GetScriptMemorySize(script, &params, &size), 0);
    DLL_SI_DestroyScript(script);
    EXPECT_EQ(DLL_SI_CreateScript(&script, on_error, 100, 1, file.c_str()), 0);
    EXPECT_EQ(DLL_SI_CreateInterpreter(&interpreter, size + extra, on_error, nullptr), 0);
    g_outcome.result = DLL_SI_Load(script, interpreter);
    DLL_SI_DestroyScript(script);
    DLL_SI_DestroyInterpreter(interpreter);
    return g_outcome;
}

std::string blank_lines(int count) { return std::string(static_cast<size_t>(count), '\n'); }

// Thirty globals declared on one line.
std::string thirty_globals() {
    std::string line = "int a0";
    for (int i = 1; i < 30; ++i)
        line += ", a" + std::to_string(i);
    return line + ";\n";
}

} // namespace

// The shortfall is exact: a block that much larger loads the script, one 4 bytes smaller does not.
TEST(LoadRoom, AScriptTooLargeForItsMeasuredSizeIsShortByTheBytesItReports) {
    EngineTables tables;
    TempDir dir;
    struct Case {
        const char *what;
        std::string source;
        int32_t firstLine, lastLine;   // where the error may be marked
    } cases[] = {
        // The stream itself passes the end of the block: marked where it did.
        {"stream", "main() { }\n" + blank_lines(23000), 22000, 23001},
        // The stream fits, the globals' records at the end do not (the case of a long script).
        {"symbols", "main() { }\n" + blank_lines(20800) + thirty_globals(), 20802, 20802},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.write(std::string(c.what) + ".scir", c.source);
        const LoadOutcome measured = load_with(file, 0);
        EXPECT_EQ(measured.result, 10);
        EXPECT_EQ(measured.error, 4);
        EXPECT_GE(measured.line, c.firstLine);
        EXPECT_LE(measured.line, c.lastLine);
        ASSERT_GT(measured.shortfall, 0);

        const LoadOutcome enough = load_with(file, measured.shortfall);
        EXPECT_EQ(enough.result, 0) << "error " << enough.error << " at line " << enough.line;

        const LoadOutcome almost = load_with(file, measured.shortfall - 4);
        EXPECT_EQ(almost.error, 4);
        EXPECT_EQ(almost.shortfall, 4);
    }
}

// Room that runs out for another reason than the script's size tells no shortfall: a recursion
// without end in an initialiser, or a script that fits and fails at run time.
TEST(LoadRoom, OtherFailuresForWantOfRoomTellNoShortfall) {
    EngineTables tables;
    TempDir dir;
    const std::string recursion = dir.write("deep.scir", "f(int n) { return f(n + 1); }\nint x = f(0);\nmain() { }\n");
    const LoadOutcome deep = load_with(recursion, 0);
    EXPECT_TRUE(deep.error == 4 || deep.error == 5) << deep.error;
    EXPECT_EQ(deep.shortfall, 0);

    const std::string array = dir.write("array.scir", "int big[100000];\nmain() { }\n");
    const LoadOutcome data = load_with(array, 0);
    EXPECT_EQ(data.error, 5);
    EXPECT_EQ(data.shortfall, 0);
}
