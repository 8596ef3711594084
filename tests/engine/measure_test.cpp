// The measuring pass, memory sizing, statistics of a loaded instance and the info block.
#include "script_runner.h"

#include <gtest/gtest.h>

#include <array>

using namespace vtxtest;

namespace {

ScriptParameters measure(const std::string &source) {
    RunResult r = run_script(source, RunOptions{true, true, false, {}, {}});
    EXPECT_EQ(r.parameters, 0) << source;
    return r.params;
}

} // namespace

TEST(Measure, CountsOfASmallScript) {
    ScriptParameters p = measure("main() { int a; a = 1; }\n");
    EXPECT_EQ(p.lines, 1);
    EXPECT_EQ(p.constants, 1);
    EXPECT_EQ(p.keywords, 2);      // int and the line feed
    EXPECT_EQ(p.identifiers, 2);   // main and the declared a
    EXPECT_EQ(p.tokenBytes, 24);
}

TEST(Measure, TokenByteEstimates) {
    struct Case {
        std::string source;
        int tokenBytes;   // including the end mark's 1
    } cases[] = {
        {"\"" + std::string(200, 'x') + "\"", 203},   // a long string counts its full length + 2
        {"'a'", 2},
        {"0x00FF", 9},                              // numbers count their source length + 2
        {"abc_1", 8},
        {"/* comment */ ;", 2},
        {"while", 2},
        {"\n\n", 1},                                  // line feeds are keywords, not token bytes
    };
    for (const Case &c : cases)
        EXPECT_EQ(measure(c.source).tokenBytes, c.tokenBytes) << c.source;
}

TEST(Measure, IdentifiersThatNeedASymbol) {
    struct Case {
        const char *source;
        int identifiers;
    } cases[] = {
        {"main() { prtf(\"x\"); }", 1},               // calling an intrinsic defines nothing
        {"main() { if (prtf(\"x\")) { } }", 1},      // nor does a block right after the call
        {"f(int a, char *b) { } main() { f(1, 0); }", 4},   // f, a, b and main; the call defines nothing
        {"int a, b[2], c = 1;", 3},
        {"int *p; main() { p = 0; }", 2},
        {"int a; main() { a = a + 1; }", 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(measure(c.source).identifiers, c.identifiers) << c.source;
}

TEST(Measure, TheLoadedStreamIsCoveredByTheEstimate) {
    // The estimate counts number texts by their source length and leaves out line markers; the
    // difference is small and covered by the room the interpreter adds.
    LoadedScript s("main() { int a; a = 1; }\n");
    EXPECT_EQ(s.params.tokenBytes, 24);
    int32_t total, global, stack, low, token;
    ASSERT_EQ(DLL_SI_GetScriptStatistics(s.interpreter, &total, &global, &stack, &low, &token), 0);
    EXPECT_EQ(token, 25);   // 24 estimated bytes plus the line marker
}

TEST(Measure, MemorySizeIsTokenBytesPlusTwentyPerIdentifier) {
    EngineTables tables;
    TempDir dir;
    const std::string file = dir.write("s.scir", "main() { }\n");
    int16_t script = -1;
    ASSERT_EQ(DLL_SI_CreateScript(&script, nullptr, 100, 1, file.c_str()), 0);
    ScriptParameters p{0, 0, 100, 0, 3};
    int32_t size = 0;
    EXPECT_EQ(DLL_SI_GetScriptMemorySize(script, &p, &size), 0);
    EXPECT_EQ(size, 160);
    EXPECT_EQ(DLL_SI_GetScriptMemorySize(script + 1, &p, &size), 13);
    // A measured script is read to its end: measuring again finds only the end mark.
    ScriptParameters first{}, second{};
    ASSERT_EQ(DLL_SI_GetScriptParameters(script, &first), 0);
    ASSERT_EQ(DLL_SI_GetScriptParameters(script, &second), 0);
    EXPECT_EQ(second.tokenBytes, first.tokenBytes + 1);
    EXPECT_EQ(DLL_SI_DestroyScript(script), 0);
}

TEST(Measure, StatisticsAddUpToTheBlockSize) {
    for (const char *source : {"main() { }\n", "int a[10], b;\nchar s[3];\nf(int x) { return x; }\nmain() { f(1); }\n"}) {
        LoadedScript s(source);
        int32_t total, global, stack, low, token, available;
        ASSERT_EQ(DLL_SI_GetScriptStatistics(s.interpreter, &total, &global, &stack, &low, &token), 0);
        ASSERT_EQ(DLL_SI_GetAvailableStackSize(s.interpreter, &available), 0);
        EXPECT_EQ(global + stack + low + token, total) << source;
        EXPECT_EQ(total, (s.memorySize + 2000 + 20480 + 3) / 4 * 4) << source;
        EXPECT_GE(low, 2);
        EXPECT_LE(low, 5);
        EXPECT_EQ(total % 4, 0);
        EXPECT_LE(available, stack);
    }
}

TEST(Measure, InfoBlockInBothModes) {
    const int32_t values[5] = {1, 2, 3, 4, 5};
    std::array<uint8_t, 128> block{};
    ASSERT_EQ(DLL_SI_GetInfoBlock(2, block.data(), values), 0);
    const uint8_t shortForm[10] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0};
    EXPECT_TRUE(std::equal(shortForm, shortForm + 10, block.begin()));
    EXPECT_TRUE(std::all_of(block.begin() + 10, block.end(), [](uint8_t b) { return b == 0xFF; }));

    ASSERT_EQ(DLL_SI_GetInfoBlock(0x104, block.data(), values), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(block[4 * i], i + 1);
        EXPECT_EQ(block[4 * i + 1] | block[4 * i + 2] | block[4 * i + 3], 0);
    }
    EXPECT_TRUE(std::all_of(block.begin() + 20, block.end(), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(DLL_SI_GetInfoBlock(2, nullptr, values), 9);
    EXPECT_EQ(DLL_SI_GetInfoBlock(2, block.data(), nullptr), 9);
}
