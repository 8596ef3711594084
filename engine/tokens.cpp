// tokens.cpp - looking words up in the keyword and operator tables.
#include "tokens.h"

#include <cstring>

namespace vtx::tok {

uint8_t keyword_code(const char *word, int length) {
    for (int i = 0; i < kKeywordEntries - 1; ++i) {
        const char *k = kKeywords[i].text;
        if (static_cast<int>(std::strlen(k)) == length && std::memcmp(k, word, length) == 0)
            return kKeywords[i].code;
    }
    return 0;
}

bool is_operator_char(int c) {
    return c == kEnd || (c > 0 && c < 0x80 && std::strchr(",{}()=!*<>&|^;[]/%+-", c) != nullptr);
}

} // namespace vtx::tok
