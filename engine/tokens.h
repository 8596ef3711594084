// tokens.h - token codes of the token stream and the name tables.
//
// Every token is one byte. Constants, identifiers and strings are followed by a zero-terminated
// text (constants in nibble text). Line markers separate source lines; the end code ends the script.
// The codes and tables are header-only, so that programs reading a token stream share them.
#pragma once

#include <cstdint>

namespace vtx::tok {

constexpr uint8_t kConstant = 'C';
constexpr uint8_t kIdentifier = 'I';
constexpr uint8_t kString = 'S';
constexpr uint8_t kBreak = 'b';
constexpr uint8_t kChar = 'c';
constexpr uint8_t kElse = 'e';
constexpr uint8_t kFor = 'f';
constexpr uint8_t kIf = 'i';
constexpr uint8_t kInt = 'l';
constexpr uint8_t kReturn = 'r';
constexpr uint8_t kWhile = 'w';
constexpr uint8_t kLine = 0x7F;
constexpr uint8_t kEnd = 0xFF;
constexpr uint8_t kIncrement = 'P';      // ++
constexpr uint8_t kDecrement = 'D';      // --
constexpr uint8_t kEqual = 'E';          // ==
constexpr uint8_t kNotEqual = 'N';       // !=
constexpr uint8_t kGreaterEqual = 'G';   // >=
constexpr uint8_t kLessEqual = 'L';      // <=
constexpr uint8_t kAddAssign = 'A';      // +=
constexpr uint8_t kSubAssign = 'B';      // -=
constexpr uint8_t kMulAssign = 'M';      // *=
constexpr uint8_t kDivAssign = 'V';      // /=
constexpr uint8_t kModAssign = 'R';      // %=
constexpr uint8_t kShiftLeft = 'Y';      // <<
constexpr uint8_t kShiftRight = 'Z';     // >>
constexpr uint8_t kLogicalAnd = '&';     // &&
constexpr uint8_t kLogicalOr = '|';      // two vertical bars
constexpr uint8_t kBitAnd = 0x40;        // single &
constexpr uint8_t kBitOr = '$';          // one vertical bar

// Tokens followed by a zero-terminated text.
constexpr bool has_text(uint8_t code) { return code == kConstant || code == kIdentifier || code == kString; }

// Keyword table in index order; entry 0 is a single line feed. Terminated by an empty entry.
struct NameEntry {
    const char *text;
    uint8_t code;
};
constexpr int kKeywordEntries = 10;
constexpr int kOperatorEntries = 30;

inline constexpr NameEntry kKeywords[kKeywordEntries] = {
    {"\n", kLine}, {"break", kBreak}, {"char", kChar}, {"else", kElse}, {"for", kFor},
    {"if", kIf},   {"int", kInt},     {"return", kReturn}, {"while", kWhile}, {"", 0},
};

inline constexpr NameEntry kOperators[kOperatorEntries] = {
    {"++", kIncrement}, {"--", kDecrement}, {"==", kEqual},     {"!=", kNotEqual},  {">=", kGreaterEqual},
    {"<=", kLessEqual}, {"+=", kAddAssign}, {"-=", kSubAssign}, {"*=", kMulAssign}, {"/=", kDivAssign},
    {"%=", kModAssign}, {"<<", kShiftLeft}, {">>", kShiftRight}, {"&", kBitAnd},    {"&&", kLogicalAnd},
    {"&", kBitAnd},     {"||", kLogicalOr}, {"|", kBitOr},       {"^", '^'},        {"*", '*'},
    {"+", '+'},         {"-", '-'},         {"*", '*'},          {"/", '/'},        {"%", '%'},
    {"=", '='},         {"<", '<'},         {">", '>'},          {"!", '!'},        {"", 0},
};

// Token code of a keyword (the line feed included), or 0.
uint8_t keyword_code(const char *word, int length);

// True for the characters that start an operator word (the end mark included).
bool is_operator_char(int c);

} // namespace vtx::tok
