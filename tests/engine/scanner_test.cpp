// The token stream written by the load: codes, texts, nibble constants, line markers, padding,
// and the scanning errors.
#include "script_runner.h"

#include <gtest/gtest.h>

#include <string>

using namespace vtxtest;
using namespace std::string_literals;

namespace {

// The token stream of a source up to and including its end code (the load's later errors, if any,
// are irrelevant: the stream is written first, and no error callback is given).
std::string stream_of(const std::string &source, std::string *padding = nullptr) {
    LoadedScript s(source);
    uint8_t *buffer = nullptr;
    int32_t length = 0;
    EXPECT_EQ(DLL_SI_GetTokenBuffer(s.interpreter, &buffer, &length), 0);
    std::string bytes(reinterpret_cast<const char *>(buffer), static_cast<size_t>(length));
    size_t end = bytes.rfind('\xFF', bytes.size() - 2);   // the end code (the first padding byte is 0xFF too)
    while (end > 0 && bytes[end - 1] == '\xFF')
        --end;
    if (padding)
        *padding = bytes.substr(end + 1);
    return bytes.substr(0, end + 1);
}

const std::string E = "\xFF";

} // namespace

TEST(Scanner, TokenStreams) {
    struct Case {
        std::string source;
        std::string stream;
    } cases[] = {
        {"a=b+1;\n", "Ia\0=Ib\0+C1\0;\x7F"s + E},
        {"x+=1", "Ix\0AC1\0"s + E},
        {"/* one\ntwo */ i;", "Ii\0\x7F;"s + E},
        {"/* a **/ x;", "Ix\0;"s + E},
        {"ab/*x*/cd", "Iabcd\0"s + E},
        {"0x 4294967296 0xFFFFFFFF 100 0x1F", "C\0C\0C????????\0C64\0C1?\0"s + E},
        {"0X1f 0xaBcDeF 0XA", "C1?\0C:;<=>?\0C:\0"s + E},   // both spellings of the prefix, digits of both cases
        {"'A' 'ab' '\\xff' '\\''", "C41\0C6162\0C????????\0C27\0"s + E},
        {"a & b a && b a &&& b", "Ia\0\x40Ib\0Ia\0&Ib\0Ia\0&\x40Ib\0"s + E},
        {"a | b a || b", "Ia\0$Ib\0Ia\0|Ib\0"s + E},
        {"i++ i+ +i a<<=1 a>>b", "Ii\0PIi\0++Ii\0Ia\0Y=C1\0Ia\0ZIb\0"s + E},
        {"== != >= <= -= *= /= %= -- <> ! ;", "ENGLBMVRD<>!;" + E},
        {", = ( = [ = ^= ;", ",=(=[=^=;" + E},
        {"break char else for if int return while", "bcefilrw" + E},
        {"\"a\nb\"", "Sa\nb\0"s + E},             // a line feed inside a string leaves no marker
        {"\"\\n\\t\\f\\a\\b\\r\\v\\x41\\q\\\"\"", "S\n\t\f\a\b\r\vAq\"\0"s + E},
        {"x\ty  z", "Ix\0Iy\0Iz\0"s + E},
        {"x\n\n", "Ix\0\x7F\x7F"s + E},
        {"/*\n*//*\n*/y", "Iy\0\x7F\x7F"s + E},
        {"k;\xFFignored", "Ik" + "\0;"s + E},   // a 0xFF byte ends the source
    };
    for (const Case &c : cases)
        EXPECT_EQ(stream_of(c.source), c.stream) << c.source;
}

// The source is read through a window of 2048 bytes: a word, a number or a comment that joins a
// word's pieces reads the same wherever a block ends inside it.
TEST(Scanner, WordsAcrossTheEndOfABlock) {
    for (size_t before = 2030; before <= 2050; ++before) {
        const std::string spaces(before, ' ');
        EXPECT_EQ(stream_of(spaces + "identifier_of_many_chars;"), "Iidentifier_of_many_chars\0;"s + E) << before;
        EXPECT_EQ(stream_of(spaces + "1234567890 ;"), "C499602=2\0;"s + E) << before;
        EXPECT_EQ(stream_of(spaces + "ab/*x*/cd ;"), "Iabcd\0;"s + E) << before;
    }
}

TEST(Scanner, PaddingMakesTheDataAreaStartOnAMultipleOfFour) {
    // The stream is followed by 2 to 5 bytes: 0xFF, 0, then zeros up to a multiple of 4.
    for (int n = 1; n <= 8; ++n) {
        std::string padding;
        std::string stream = stream_of(std::string(static_cast<size_t>(n), 'v') + ";", &padding);
        EXPECT_EQ((stream.size() + padding.size()) % 4, 0u) << n;
        ASSERT_GE(padding.size(), 2u);
        EXPECT_LE(padding.size(), 5u);
        EXPECT_EQ(padding[0], '\xFF');
        EXPECT_EQ(padding[1], '\0');
    }
}

TEST(Scanner, Errors) {
    struct Case {
        const char *source;
        int error;
        int line;
    } cases[] = {
        {"main() { int c; c = 'abcde'; }", 16, 1},
        {"main() { char *s; s = \"\\x4G\"; }", 18, 1},
        {"main() { char *s;\n s = \"open;\n}\n", 1, 4},
        {"main() { x+", 1, 1},
        {"main() {\n int x; x = 5 # 2; }", 2, 2},
        {"main() { int x;\r\n}", 2, 1},
        {"main() { 12ab; }", 2, 1},
        {"main() { 0x1g; }", 2, 1},
        {"main() { x = a.b; }", 2, 1},
        {"main() { } /* never closed", 1, 1},
        {"main() { int c; c = '\\", 1, 1},
        {"main() { char *s; s = \"a\\0b\"; }", 2, 1},     // a zero byte would cut the literal's text
        {"main() { char *s; s = \"a\\x00b\"; }", 2, 1},
    };
    for (const Case &c : cases) {
        RunResult r = run_script(c.source);
        EXPECT_EQ(r.firstError(), c.error) << c.source;
        EXPECT_EQ(r.errorLine, c.line) << c.source;
        EXPECT_EQ(r.errors.size(), 1u) << c.source;
    }
}

TEST(Scanner, MeasuringCountsWordsTheLoadRefusesWithoutAnError) {
    RunResult r = run_script("main() { x = 5 # 2; }\n");
    EXPECT_EQ(r.parameters, 0);
    EXPECT_EQ(r.load, 10);
    EXPECT_EQ(r.firstError(), 2);
}
