// Wild pointers and lengths handed to every intrinsic of the runtime library: nothing may be read
// or written outside the interpreter's block (the sanitizers report any stray access).
#include "script_runner.h"

#include "engine/script_memory.h"
#include "runtime/intrinsics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Every call draws its arguments from addresses and counts around the block's edges, the 16-bit
// and 32-bit limits, and a scratch area that is refilled before each call so that no call can
// reach beyond it with a legitimate range.
const char kWildScript[] = R"S(int w[32];
int x;
int i;
int END;
char pad[9216];
pick()
{
    x = x * 1103515245 + 12345;
    return w[(x >> 16) & 31];
}
reset()
{
    mset(pad, 0, 9216);
    scpy(pad, "<a k=\"1\" v=\"22\"><a>x</a><b n=\"\">y</b></a>");
    scpy(pad + 512, "a");
    scpy(pad + 520, "k");
    scpy(pad + 530, "YWJj\r\nYQ==");
}
main()
{
    END = &prtf + 16;
    w[0] = 0; w[1] = 1; w[2] = -1; w[3] = END; w[4] = END + 1; w[5] = END + 4096;
    w[6] = 0x7FFFFFFF; w[7] = 0x80000000; w[8] = 32767; w[9] = 32768; w[10] = 65535; w[11] = 65539;
    w[12] = -32768; w[13] = pad; w[14] = pad + 512; w[15] = pad + 520; w[16] = pad + 530; w[17] = pad + 1023;
    w[18] = 2; w[19] = 5; w[20] = 16; w[21] = 0x10000; w[22] = 255; w[23] = 300;
    w[24] = pad + 3; w[25] = pad + 9; w[26] = 8; w[27] = 4; w[28] = END - 0x7FFFFFFF; w[29] = -2147483647;
    w[30] = 33; w[31] = END + 0x7FFFFFFF;
    i = 0;
    while (i < 300) {
        reset(); itoa(pick(), pick(), pick());
        reset(); atoi(pick());
        reset(); scat(pick(), pick());
        reset(); scmp(pick(), pick());
        reset(); scpy(pick(), pick());
        reset(); slen(pick());
        reset(); sncpy(pick(), pick(), pick());
        reset(); sstr(pick(), pick());
        reset(); mcpy(pick(), pick(), pick());
        reset(); mset(pick(), pick(), pick());
        reset(); mmve(pick(), pick(), pick());
        reset(); mcmp(pick(), pick(), pick());
        reset(); ccrc(pick(), pick(), pick(), pick(), pick(), pick());
        reset(); chks(pick(), pick(), pick(), pick());
        reset(); xmlis(pick(), pick());
        reset(); xmlde(pick(), pick());
        reset(); xmlse(pick(), pick(), pick(), pick(), pick());
        reset(); xmlfe(pick(), pick(), pick(), pick(), pick());
        reset(); xmlge(pick(), pick(), pick(), pick());
        reset(); xmlgena(pick(), pick(), pick());
        reset(); xmlgea(pick(), pick(), pick(), pick(), pick(), pick(), pick());
        reset(); xmldea(pick(), pick(), pick());
        reset(); xmlsea(pick(), pick(), pick(), pick(), pick(), pick());
        reset(); b64e(pick(), pick(), pick(), pick());
        reset(); b64d(pick(), pick(), pick());
        i++;
    }
    prtf("done\n");
}
)S";

TEST(WildArguments, EveryIntrinsicRunsToTheEnd) {
    const vtxtest::RunResult result = vtxtest::run_script(kWildScript);
    EXPECT_EQ(result.errors, std::vector<int32_t>{}) << "line " << result.errorLine;
    EXPECT_EQ(result.output, "done\n");
}

// A block holding no zero byte at all: no text ends inside it, so every function that reads a
// text gives its failure value without reading past the block's end.
TEST(WildArguments, TextsWithoutTerminatorInTheBlock) {
    vtxtest::LoadedScript loaded("main() { }\n");
    ASSERT_EQ(loaded.loadResult, 0);
    const vtx::MemoryRange range = vtx::memory::current();
    ASSERT_NE(range.host, nullptr);
    std::memset(range.host, 'A', range.size);

    using namespace vtx::intrinsic;
    const int32_t end = static_cast<int32_t>(range.base + range.size);
    const int32_t t = end - 6;       // "AAAAAA" up to the block's end
    const int32_t out = end - 16;    // room for out values, also unterminated
    auto call = [](int32_t (*f)(std::span<const int32_t>), std::vector<int32_t> args) { return f(args); };
    EXPECT_EQ(call(slen, {t}), 0);
    EXPECT_EQ(call(atoi, {t}), 0);
    EXPECT_EQ(call(scmp, {t, t}), 0);
    EXPECT_EQ(call(scat, {out, t}), out);
    EXPECT_EQ(call(scpy, {out, t}), out);
    EXPECT_EQ(call(sstr, {t, t}), 0);
    EXPECT_EQ(call(b64d, {t, out, 8}), 0);
    EXPECT_EQ(call(ccrc, {8, 7, 0, 0, t, 7}), 0);
    EXPECT_EQ(call(xmlde, {t, t}), 0);
    EXPECT_EQ(call(xmlse, {t, t, 100, t, t}), 0);
    EXPECT_EQ(call(xmlfe, {t, out, 4, out, out + 4}), 0);
    EXPECT_EQ(call(xmlge, {t, t, out, out + 4}), 0);
    EXPECT_EQ(call(xmlgena, {t, t, out}), 0);
    EXPECT_EQ(call(xmlgea, {t, t, 1, out, out + 4, out + 6, out + 10}), 0);
    EXPECT_EQ(call(xmldea, {t, t, 1}), 0);
    EXPECT_EQ(call(xmlsea, {t, t, 100, t, t, t}), 0);
}

} // namespace
