// tokens.cpp - keyword and operator tables.
#include "tokens.h"

#include <cstring>

namespace vtx::tok {

const NameEntry kKeywords[10] = {
    {"\n", kLine}, {"break", kBreak}, {"char", kChar}, {"else", kElse}, {"for", kFor},
    {"if", kIf},   {"int", kInt},     {"return", kReturn}, {"while", kWhile}, {"", 0},
};

const NameEntry kOperators[30] = {
    {"++", kIncrement}, {"--", kDecrement}, {"==", kEqual},     {"!=", kNotEqual},  {">=", kGreaterEqual},
    {"<=", kLessEqual}, {"+=", kAddAssign}, {"-=", kSubAssign}, {"*=", kMulAssign}, {"/=", kDivAssign},
    {"%=", kModAssign}, {"<<", kShiftLeft}, {">>", kShiftRight}, {"&", kBitAnd},    {"&&", kLogicalAnd},
    {"&", kBitAnd},     {"||", kLogicalOr}, {"|", kBitOr},       {"^", '^'},        {"*", '*'},
    {"+", '+'},         {"-", '-'},         {"*", '*'},          {"/", '/'},        {"%", '%'},
    {"=", '='},         {"<", '<'},         {">", '>'},          {"!", '!'},        {"", 0},
};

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
