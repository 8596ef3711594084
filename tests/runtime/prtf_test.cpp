// Formatted output: directives, padding, the 400-character buffer, ready texts, no callback.
#include "script_runner.h"

#include <gtest/gtest.h>

#include <string>

using namespace vtxtest;

namespace {

// Wraps the given argument list in a single prtf call inside main and returns everything the
// script printed.
std::string printed(const std::string &args) { return output_of("main() { prtf(" + args + "); }\n"); }

std::vector<std::string> g_texts;
// Exactly textLength bytes are copied, so the callback text does not need a terminating zero.
void collect(const CallbackRecord *r) { g_texts.emplace_back(r->text, static_cast<size_t>(r->textLength)); }

} // namespace

// A zero flag pads on the side the alignment leaves, even around a sign, giving "00-42" and,
// left-aligned, "42000". %c prints the low byte, so 321 = 256 + 65 prints A. %ld prints "ld",
// since l is not a length modifier here.
TEST(Prtf, Directives) {
    struct Case {
        const char *args;
        const char *out;
    } cases[] = {
        {"\"%5d\", 42", "   42"},         {"\"%-5d|\", 42", "42   |"},    {"\"%05d\", -42", "00-42"},
        {"\"%-05d\", 42", "42000"},       {"\"%x\", -1", "ffffffff"},     {"\"%x\", 255", "ff"},
        {"\"%d\", 0x80000000", "-2147483648"}, {"\"%i\", -7", "-7"},
        {"\"%c\", 65", "A"},              {"\"%3c\", 65", "  A"},         {"\"%-3c|\", 65", "A  |"},
        {"\"%c\", 321", "A"},             {"\"%%\"", "%"},                {"\"%ld\", 5", "ld"},
        {"\"100%\"", "100"},              {"\"%-\"", ""},                 {"\"%12\", 3", ""},
        {"\"%s|%s\", \"ab\", \"cd\"", "ab|cd"}, {"\"%5s|%-4s|\", \"ab\", \"cd\"", "   ab|cd  |"},
        {"\"%s%d\", 7, 9", "9"},          // an address outside the block prints nothing; 9 is the next argument
        {"\"%Q%d\", 1", "Q1"},            // an unknown letter prints itself and consumes nothing
        {"\"%d %d %s\", 1", "1 0 "},      // directives beyond the arguments read 0
        {"\"a\\tb\\n\"", "a\tb\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(printed(c.args), c.out) << c.args;
}

// 500 'y' characters are followed by %d. Only the first 400 characters reach the single callback,
// so the formatted 5 is lost.
TEST(Prtf, OutputIsCutAt400Characters) {
    g_texts.clear();
    std::string fmt(500, 'y');
    LoadedScript t("main() { prtf(\"" + fmt + "%d\", 5); }\n", nullptr, collect);
    ASSERT_EQ(DLL_SI_Interpret(t.interpreter), 0);
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_EQ(g_texts[0], std::string(400, 'y'));
}

// Giving 0 as the format passes the next argument as a ready text: all 452 characters arrive, over
// the 400 cut, and %d stays literal.
TEST(Prtf, ReadyTextPassesUnformattedAndUncut) {
    g_texts.clear();
    std::string text = std::string(450, 'r') + "%d";
    {
        LoadedScript s("main() { prtf(0, \"" + text + "\"); }\n", nullptr, collect);
        ASSERT_EQ(DLL_SI_Interpret(s.interpreter), 0);
        ASSERT_EQ(g_texts.size(), 1u);
        EXPECT_EQ(g_texts[0], text);
    }
    // A ready text that is not in script memory passes nothing.
    EXPECT_EQ(printed("0, 12"), "");
}

TEST(Prtf, WithoutCallbackTheTextGoesToStandardOutput) {
    // prtf returns the length of what it printed: "50% of 8\n" is 9 characters. The ready-text
    // call here returns 0.
    LoadedScript s("int r, q;\nmain() { r = prtf(\"50%% of %d\\n\", 8); q = prtf(0, \"ready\"); prtf(\"%d %d\\n\", r, q); }\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(DLL_SI_Interpret(s.interpreter), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "50% of 8\n9 0\n");
}
