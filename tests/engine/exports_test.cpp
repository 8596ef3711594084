// The export frame: tables, handles, result codes, name queries and the calling order.
#include "script_runner.h"

#include <gtest/gtest.h>

#include <string>

using namespace vtxtest;

namespace {
// Incremented by the error callback. It is reset before the part of the test that counts.
int g_errors = 0;
void count_error(const CallbackRecord *) { ++g_errors; }
} // namespace

TEST(Exports, TableSizes) {
    // Table sizes of 0 and 50 are refused, and 49 is accepted.
    EXPECT_EQ(DLL_SI_InitVTX(0, 10, 0, 0, 0), 1);
    EXPECT_EQ(DLL_SI_InitVTX(50, 10, 0, 0, 0), 1);
    EXPECT_EQ(DLL_SI_DestroyVTX(), 2);   // nothing was created
    // A valid first size with an invalid second returns 3 and keeps the first table. Destroying
    // then returns 4, and a further destroy returns 2 because nothing is left.
    EXPECT_EQ(DLL_SI_InitVTX(10, 50, 0, 0, 0), 3);   // the script table stays
    EXPECT_EQ(DLL_SI_DestroyVTX(), 4);
    EXPECT_EQ(DLL_SI_DestroyVTX(), 2);
    EXPECT_EQ(DLL_SI_InitVTX(49, 49, 0, 0, 0), 0);
    EXPECT_EQ(DLL_SI_InitVTX(10, 10, 0, 0, 0), 1);   // a second initialisation is refused
    EXPECT_EQ(DLL_SI_DestroyVTX(), 0);
    EXPECT_EQ(DLL_SI_DestroyVTX(), 2);
    // 65546 keeps only its low 16 bits, which leaves 10.
    EXPECT_EQ(DLL_SI_InitVTX(65536 + 10, 10, 0, 0, 0), 0);   // only the low 16 bits count
    EXPECT_EQ(DLL_SI_DestroyVTX(), 0);
}

// Before InitVTX, each export fails with its own result code.
TEST(Exports, CallsWithoutTablesFailCleanly) {
    int16_t h = 7;
    ScriptParameters p{};
    int32_t n = 0;
    EXPECT_EQ(DLL_SI_CreateScript(&h, nullptr, 100, 1, "/nonexistent"), 5);
    // A failed CreateScript still zeroes the handle, 7 → 0.
    EXPECT_EQ(h, 0);
    EXPECT_EQ(DLL_SI_CreateInterpreter(&h, 100, nullptr, nullptr), 7);
    EXPECT_EQ(DLL_SI_DestroyScript(0), 6);
    EXPECT_EQ(DLL_SI_DestroyInterpreter(0), 8);
    EXPECT_EQ(DLL_SI_GetScriptParameters(0, &p), 9);
    EXPECT_EQ(DLL_SI_Load(0, 0), 10);
    EXPECT_EQ(DLL_SI_Interpret(0), 11);
    EXPECT_EQ(DLL_SI_InterpretStop(0), 11);
    EXPECT_EQ(DLL_SI_GetScriptMemorySize(0, &p, &n), 13);
    EXPECT_EQ(DLL_SI_GetAvailableStackSize(0, &n), 14);
    EXPECT_EQ(DLL_SI_GetScriptStatistics(0, &n, &n, &n, &n, &n), 16);
    // buffer is left unset; the export returns 12 here.
    uint8_t *buffer;
    EXPECT_EQ(DLL_SI_GetTokenBuffer(0, &buffer, &n), 12);
}

TEST(Exports, ScriptHandles) {
    EngineTables tables;
    TempDir dir;
    const std::string file = dir.write("a.scir", "main() { }\n");
    const std::string empty = dir.write("empty.scir", "");
    int16_t h = 9;
    // A missing file, an empty file, a folder and a null handle pointer are all refused with 5.
    EXPECT_EQ(DLL_SI_CreateScript(&h, nullptr, 100, 1, dir.file("missing.scir").c_str()), 5);
    EXPECT_EQ(h, 0);
    h = 9;
    EXPECT_EQ(DLL_SI_CreateScript(&h, nullptr, 100, 1, empty.c_str()), 5);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(DLL_SI_CreateScript(&h, nullptr, 100, 1, dir.path().c_str()), 5);   // a folder
    EXPECT_EQ(DLL_SI_CreateScript(nullptr, nullptr, 100, 1, file.c_str()), 5);

    // Handles are slot indices handed out from 0. A freed slot is reused first, being the lowest
    // free one.
    int16_t handles[10];
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(DLL_SI_CreateScript(&handles[i], nullptr, 100, 1, file.c_str()), 0);
        EXPECT_EQ(handles[i], i);
    }
    EXPECT_EQ(DLL_SI_CreateScript(&h, nullptr, 100, 1, file.c_str()), 5);   // table full
    EXPECT_EQ(DLL_SI_DestroyScript(4), 0);
    EXPECT_EQ(DLL_SI_DestroyScript(4), 6);   // a freed slot is invalid
    EXPECT_EQ(DLL_SI_CreateScript(&h, nullptr, 100, 1, file.c_str()), 0);
    EXPECT_EQ(h, 4);   // the lowest free slot
    for (int32_t bad : {-1, 10, 65535})
        EXPECT_EQ(DLL_SI_DestroyScript(bad), 6) << bad;
    // Only the low 16 bits of a handle count, so 65536 names slot 0. 65535 and 10 fall outside the
    // ten slots.
    EXPECT_EQ(DLL_SI_DestroyScript(65536), 0);   // names slot 0
    EXPECT_EQ(DLL_SI_DestroyScript(0), 6);
}

TEST(Exports, InterpreterBlockSizes) {
    EngineTables tables;
    int16_t h = -1;
    // 227520 is the largest size accepted; one more is refused.
    EXPECT_EQ(DLL_SI_CreateInterpreter(&h, 227520, nullptr, nullptr), 0);   // exactly 250000 bytes
    EXPECT_EQ(DLL_SI_DestroyInterpreter(h), 0);
    h = -7;
    EXPECT_EQ(DLL_SI_CreateInterpreter(&h, 227521, nullptr, nullptr), 7);   // 250004 bytes
    EXPECT_EQ(DLL_SI_CreateInterpreter(&h, -100000, nullptr, nullptr), 7);
    // Unlike CreateScript, a refused CreateInterpreter leaves the handle untouched.
    EXPECT_EQ(h, -7);   // a refused creation writes no handle
    EXPECT_EQ(DLL_SI_CreateInterpreter(nullptr, 100, nullptr, nullptr), 7);
    int16_t all[10];
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(DLL_SI_CreateInterpreter(&all[i], 0, nullptr, nullptr), 0);
    EXPECT_EQ(DLL_SI_CreateInterpreter(&h, 0, nullptr, nullptr), 7);
    EXPECT_EQ(DLL_SI_DestroyInterpreter(3), 0);
    EXPECT_EQ(DLL_SI_DestroyInterpreter(3), 8);
    EXPECT_EQ(DLL_SI_CreateInterpreter(&h, 0, nullptr, nullptr), 0);
    EXPECT_EQ(h, 3);
    // 3 + 65536 * 3 + 40000 keeps 40003 in its low 16 bits, which is past the ten slots.
    for (int32_t bad : {-1, 10, 3 + 65536 * 3 + 40000})
        EXPECT_EQ(DLL_SI_DestroyInterpreter(bad), 8) << bad;
    // Instances left behind are freed with the tables (the leak checker watches this test).
}

TEST(Exports, NameQueries) {
    const char *name = nullptr;
    int32_t length = -1, count = 0;
    EXPECT_EQ(DLL_SI_GetKeywordNoEntries(&count), 0);
    EXPECT_EQ(count, 10);
    // Index 8 is "while" and index 0 is the newline entry. Out-of-range indices return 11.
    EXPECT_EQ(DLL_SI_GetKeyword(&name, &length, 8), 0);
    EXPECT_EQ(std::string(name, length), "while");
    EXPECT_EQ(DLL_SI_GetKeyword(&name, &length, 0), 0);
    EXPECT_EQ(std::string(name, length), "\n");
    EXPECT_EQ(DLL_SI_GetKeyword(&name, &length, 9), 11);
    EXPECT_EQ(DLL_SI_GetKeyword(&name, &length, -1), 11);

    EXPECT_EQ(DLL_SI_GetOperatorNoEntries(&count), 0);
    EXPECT_EQ(count, 30);
    EXPECT_EQ(DLL_SI_GetOperator(&name, &length, 28), 0);
    EXPECT_EQ(std::string(name, length), "!");
    EXPECT_EQ(DLL_SI_GetOperator(&name, &length, 16), 0);
    EXPECT_EQ(std::string(name, length), "||");
    EXPECT_EQ(DLL_SI_GetOperator(&name, &length, 29), 11);

    EXPECT_EQ(DLL_SI_GetIFTNoEntries(&count), 0);
    EXPECT_EQ(count, 40);
    EXPECT_EQ(DLL_SI_GetIFTSize(&count), 0);
    EXPECT_EQ(count, 2000);
    EXPECT_EQ(DLL_SI_GetIFTFuncName(&name, &length, 0), 0);
    EXPECT_EQ(std::string(name, length), "prtf");
    EXPECT_EQ(DLL_SI_GetIFTFuncName(&name, &length, 38), 0);
    EXPECT_EQ(std::string(name, length), "prtfdir");
    // name is reset first so that the check can prove a refused lookup writes nothing.
    name = nullptr;
    EXPECT_EQ(DLL_SI_GetIFTFuncName(&name, &length, 39), 11);
    EXPECT_EQ(name, nullptr);   // nothing written
    // An arbitrary mode value is accepted.
    EXPECT_EQ(DLL_SI_SetControllerMode(12345), 0);
}

TEST(Exports, ErrorFlagTurnsScriptErrorsIntoResultCodes) {
    // With a null error callback the load's syntax error is silent and the export reports success.
    RunResult silent = run_script("int x = ;\nmain() { }\n", RunOptions{false, true, true, {}, {}});
    EXPECT_EQ(silent.load, 0);
    // With the default options, the load's syntax error returns 10 and reports error 18.
    RunResult reported = run_script("int x = ;\nmain() { }\n");
    EXPECT_EQ(reported.load, 10);
    EXPECT_EQ(reported.errors, std::vector<int32_t>{18});

    // After the export returned its code, the flag is clear: the next export reports normally.
    EngineTables tables;
    TempDir dir;
    const std::string bad = dir.write("bad.scir", "int x = ;\nmain() { }\n");
    int16_t script, interpreter;
    g_errors = 0;
    ASSERT_EQ(DLL_SI_CreateScript(&script, count_error, 100, 1, bad.c_str()), 0);
    ASSERT_EQ(DLL_SI_CreateInterpreter(&interpreter, 1000, count_error, nullptr), 0);
    // The failed load calls the callback once.
    EXPECT_EQ(DLL_SI_Load(script, interpreter), 10);
    EXPECT_EQ(g_errors, 1);
    int32_t available = 0;
    // The next export after the failure returns 0, so the error state has cleared.
    EXPECT_EQ(DLL_SI_GetAvailableStackSize(interpreter, &available), 0);
    EXPECT_EQ(DLL_SI_Load(script, interpreter), 10);   // one load per instance
    // The refused second load does not call the callback again, so g_errors stays at 1.
    EXPECT_EQ(g_errors, 1);
    DLL_SI_DestroyScript(script);
    DLL_SI_DestroyInterpreter(interpreter);
}

TEST(Exports, HandleValidationOrderOfLoad) {
    EngineTables tables;
    TempDir dir;
    const std::string file = dir.write("a.scir", "main() { }\n");
    int16_t script, interpreter;
    ASSERT_EQ(DLL_SI_CreateScript(&script, nullptr, 100, 1, file.c_str()), 0);
    ASSERT_EQ(DLL_SI_CreateInterpreter(&interpreter, 1000, nullptr, nullptr), 0);
    // A wrong interpreter handle or a wrong script handle both fail the load with 10.
    EXPECT_EQ(DLL_SI_Load(script, interpreter + 1), 10);
    EXPECT_EQ(DLL_SI_Load(script + 1, interpreter), 10);
    EXPECT_EQ(DLL_SI_Load(script, interpreter), 0);
    EXPECT_EQ(DLL_SI_DestroyScript(script), 0);
    // The instance still runs after its script has been destroyed.
    EXPECT_EQ(DLL_SI_Interpret(interpreter), 0);
    EXPECT_EQ(DLL_SI_Interpret(interpreter + 1), 11);
    EXPECT_EQ(DLL_SI_DestroyInterpreter(interpreter), 0);
}

TEST(Exports, TablesFreedWithLiveObjectsAndReinitialised) {
    TempDir dir;
    const std::string file = dir.write("a.scir", "main() { }\n");
    ASSERT_EQ(DLL_SI_InitVTX(2, 2, 0, 0, 0), 0);
    int16_t script, interpreter;
    ASSERT_EQ(DLL_SI_CreateScript(&script, nullptr, 100, 1, file.c_str()), 0);
    ASSERT_EQ(DLL_SI_CreateInterpreter(&interpreter, 1000, nullptr, nullptr), 0);
    // After reinitialising, the new table is empty, so the old script handle 0 is invalid and
    // returns 6.
    EXPECT_EQ(DLL_SI_DestroyVTX(), 0);   // frees the script and the instance too
    EXPECT_EQ(DLL_SI_Interpret(interpreter), 11);
    ASSERT_EQ(DLL_SI_InitVTX(2, 2, 0, 0, 0), 0);
    EXPECT_EQ(DLL_SI_DestroyScript(script), 6);
    EXPECT_EQ(DLL_SI_DestroyVTX(), 0);
}
