// Tests of VTX_ScanSource: an editor's text read into tokens with their places in that text, past
// what the build drops (carriage returns, comments, a debug statement's own brackets) and past the
// words the scanner refuses.
#include "vtx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vtxtest {
namespace {

struct Token {
    int code, error, offset, length;
    bool operator==(const Token &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Token &t) {
    return out << "{" << t.code << "," << t.error << "," << t.offset << "," << t.length << "}";
}

std::vector<Token> scan(const std::string &text) {
    int32_t count = -1;
    EXPECT_EQ(VTX_ScanSource(text.data(), static_cast<int32_t>(text.size()), nullptr, 0, &count), 0);
    std::vector<VtxSourceToken> raw(static_cast<std::size_t>(count));
    int32_t again = -1;
    EXPECT_EQ(VTX_ScanSource(text.data(), static_cast<int32_t>(text.size()), raw.data(), count, &again), 0);
    EXPECT_EQ(again, count);
    std::vector<Token> out;
    for (const VtxSourceToken &t : raw)
        out.push_back({t.code, t.error, t.offset, t.length});
    return out;
}

TEST(ScanSource, TokensKeepTheirPlacesInTheEditorsText) {
    // CR LF line ends, a comment inside a name, a two-character operator, a string with an escape,
    // a character literal and a hexadecimal constant.
    EXPECT_EQ(scan("ab/*x*/cd += \"q\\\"\";\r\nx='A'+0x1F;"),
              (std::vector<Token>{{'I', 0, 0, 9}, {'A', 0, 10, 2}, {'S', 0, 13, 5}, {';', 0, 18, 1},
                                  {'I', 0, 21, 1}, {'=', 0, 22, 1}, {'C', 0, 23, 3}, {'+', 0, 26, 1},
                                  {'C', 0, 27, 4}, {';', 0, 31, 1}}));
    // A debug statement's "A_(" and ")" are marks around its content.
    EXPECT_EQ(scan("A_(f(1));"), (std::vector<Token>{{VTX_TOKEN_DEBUG_MARK, 0, 0, 3}, {'I', 0, 3, 1}, {'(', 0, 4, 1},
                                                     {'C', 0, 5, 1}, {')', 0, 6, 1}, {VTX_TOKEN_DEBUG_MARK, 0, 7, 1},
                                                     {';', 0, 8, 1}}));
}

TEST(ScanSource, ReadingGoesOnAfterWhatTheScannerRefuses) {
    // A stray character is one refused word; a character literal of five characters gives up the
    // rest of its line; an unterminated string ends the text.
    EXPECT_EQ(scan("a # b\n'abcde' c\nd \"open"),
              (std::vector<Token>{{'I', 0, 0, 1}, {0, 2, 2, 1}, {'I', 0, 4, 1}, {0, 16, 6, 6}, {'I', 0, 16, 1},
                                  {0, 1, 18, 5}}));
}

TEST(ScanSource, RefusesBadArgumentsAndCountsPastTheCapacity) {
    VtxSourceToken one[1];
    int32_t count = 0;
    EXPECT_EQ(VTX_ScanSource("a b c", 5, one, 1, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(one[0].offset, 0);
    EXPECT_EQ(VTX_ScanSource("a", 1, one, 1, nullptr), 20);
    EXPECT_EQ(VTX_ScanSource(nullptr, 1, one, 1, &count), 20);
    EXPECT_EQ(VTX_ScanSource("a", -1, one, 1, &count), 20);
    EXPECT_EQ(VTX_ScanSource("a", 1, nullptr, 1, &count), 20);
    EXPECT_EQ(VTX_ScanSource("", 0, nullptr, 0, &count), 0);
    EXPECT_EQ(count, 0);
}

} // namespace
} // namespace vtxtest
