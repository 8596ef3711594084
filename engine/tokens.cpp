// tokens.cpp - looking words up in the keyword and operator tables.
#include "tokens.h"

#include <cstring>

namespace vtx::tok {

uint8_t keyword_code(const char *word, int length) {
    // Every word of the source is looked up here: the first character rules out most entries
    // before a length is taken.
    if (length < 1)
        return 0;
    for (int i = 0; i < kKeywordEntries - 1; ++i) {
        const char *k = kKeywords[i].text;
        if (k[0] == word[0] && static_cast<int>(std::strlen(k)) == length && std::memcmp(k, word, length) == 0)
            return kKeywords[i].code;
    }
    return 0;
}

namespace {

struct OperatorChars {
    bool is[256] = {};
    constexpr OperatorChars() {
        for (const char *c = ",{}()=!*<>&|^;[]/%+-"; *c; ++c)
            is[static_cast<unsigned char>(*c)] = true;
        is[kEnd] = true;
    }
};
constexpr OperatorChars kOperatorChars;

} // namespace

bool is_operator_char(int c) { return c >= 0 && c < 256 && kOperatorChars.is[c]; }

} // namespace vtx::tok
