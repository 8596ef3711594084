// tokens.cpp - looking words up in the keyword and operator tables.
#include "tokens.h"

#include <bit>

namespace vtx::tok {

namespace {

// For each first character, the keyword entries that start with it; the length of each entry.
struct KeywordIndex {
    uint16_t entries[256] = {};
    uint8_t length[kKeywordEntries] = {};
    constexpr KeywordIndex() {
        static_assert(kKeywordEntries <= 16, "one bit per entry");
        for (int i = 0; i < kKeywordEntries - 1; ++i) {
            const char *text = kKeywords[i].text;
            int n = 0;
            while (text[n])
                ++n;
            length[i] = static_cast<uint8_t>(n);
            entries[static_cast<unsigned char>(text[0])] |= static_cast<uint16_t>(1u << i);
        }
    }
};
constexpr KeywordIndex kKeywordIndex;

} // namespace

uint8_t keyword_code(const char *word, int length) {
    // Every word of the source is looked up here: the first character rules out all entries but
    // at most a few, before any comparison.
    if (length < 1)
        return 0;
    for (unsigned m = kKeywordIndex.entries[static_cast<unsigned char>(word[0])]; m != 0; m &= m - 1) {
        const int i = std::countr_zero(m);
        if (kKeywordIndex.length[i] != length)
            continue;
        const char *text = kKeywords[i].text;
        int at = 1;   // the first character matched already
        while (at < length && text[at] == word[at])
            ++at;
        if (at == length)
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
