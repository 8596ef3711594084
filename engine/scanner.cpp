// scanner.cpp - characters, words and tokens of the source.
#include "scanner.h"

#include "nibble.h"
#include "script_error.h"
#include "tokens.h"

#include <algorithm>
#include <cstring>

namespace vtx {

namespace {

constexpr bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Built at compile time so that take_word_chars can test window bytes by plain indexing.
struct WordChars {
    bool is[256] = {};
    constexpr WordChars() {
        for (int c = 0; c < 256; ++c)
            is[c] = is_letter(c) || is_digit(c) || c == '_';
    }
};
constexpr WordChars kWordChars;

// Guards against indices outside 0..255; kEndMark (0xFF) is in range but is not a word character.
bool is_word_char(int c) { return c >= 0 && c < 256 && kWordChars.is[c]; }

int hex_value(int c) {
    if (is_digit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Resets first so that characters given back, the window and the counters of an earlier source are
// gone; the block count rounds up, so a 5000-byte source has 3 blocks.
void Scanner::attach(const std::vector<uint8_t> *source, VtxCallback errorCallback) {
    reset();
    source_ = source;
    errorCallback_ = errorCallback;
    blockCount_ = static_cast<uint32_t>((source->size() + kWindowSize - 1) / kWindowSize);
}

void Scanner::reset() { *this = Scanner(); }

// On a block boundary the window is left empty and the next read loads block offset / 2048;
// otherwise the containing block is loaded now, e.g. offset 5000 loads bytes 4096 onward at window
// position 904. The source line is not recomputed.
void Scanner::seek(uint32_t offset) {
    current_ = -1;
    pushbackCount_ = 0;
    windowLength_ = windowPosition_ = 0;
    blockNumber_ = offset / kWindowSize;
    if (!source_ || offset % kWindowSize == 0 || blockNumber_ >= blockCount_)
        return;
    ++blockNumber_;
    const size_t from = static_cast<size_t>(blockNumber_ - 1) * kWindowSize;
    const size_t n = std::min<size_t>(kWindowSize, source_->size() - from);
    std::memcpy(window_, source_->data() + from, n);
    windowLength_ = static_cast<uint32_t>(n);
    windowPosition_ = offset % kWindowSize;
}

// A character given back is handed out first and the next one is popped from the stack. Otherwise
// the window is refilled block by block; at the end kEndMark comes back on every call and lastAt_
// becomes the source size.
int Scanner::read_char_slow() {
    if (current_ != -1) {
        int c = current_;
        lastAt_ = currentAt_;
        if (pushbackCount_ > 0) {
            --pushbackCount_;
            current_ = pushback_[pushbackCount_];
            currentAt_ = pushbackAt_[pushbackCount_];
        } else {
            current_ = -1;
        }
        return c;
    }
    if (windowPosition_ >= windowLength_) {
        if (!source_ || blockNumber_ >= blockCount_) {
            lastAt_ = source_ ? static_cast<uint32_t>(source_->size()) : 0;
            return kEndMark;
        }
        ++blockNumber_;
        size_t from = static_cast<size_t>(blockNumber_ - 1) * kWindowSize;
        size_t n = std::min<size_t>(kWindowSize, source_->size() - from);
        std::memcpy(window_, source_->data() + from, n);
        windowLength_ = static_cast<uint32_t>(n);
        windowPosition_ = 0;
    }
    // blockNumber_ counts from 1: the window holds the bytes from (blockNumber_ - 1) × 2048.
    lastAt_ = (blockNumber_ - 1) * kWindowSize + windowPosition_;
    int c = window_[windowPosition_++];
    if (c == '\n')
        ++sourceLine_;
    return c;
}

void Scanner::push_back(int c) {
    // At most two characters are ever pending; the stack has room for four.
    if (pushbackCount_ < 4) {
        pushbackAt_[pushbackCount_] = currentAt_;
        pushback_[pushbackCount_++] = current_;
    }
    current_ = static_cast<int16_t>(c);
    currentAt_ = lastAt_;   // the character given back is the one read last
}

void Scanner::skip_comment_body() {
    int previous = 0;
    for (;;) {
        int c = read_char();
        if (c == kEndMark)
            raise_error(kErrUnexpectedEnd);
        if (c == '\n')
            ++commentLines_;
        if (previous == '*' && c == '/')
            return;
        previous = c;
    }
}

// A slash was read: a comment follows (skipped, with any comments right after it), or the slash
// itself is handed out.
int Scanner::after_slash() {
    int c = '/';
    while (c == '/') {
        const uint32_t slashAt = lastAt_;
        int d = read_char();
        if (d != '*') {
            push_back(d);
            lastAt_ = slashAt;
            return '/';
        }
        skip_comment_body();
        c = read_char();
    }
    return c;
}

// After a backslash: returns the byte the escape sequence stands for.
int Scanner::escape() {
    // Escapes not listed yield the character itself, so \\, \' and \" give their second byte; \0
    // stands for one zero byte only, and \x takes exactly two hex digits, so "\x4g" raises error
    // 18.
    int c = read_char();
    switch (c) {
    case kEndMark: raise_error(kErrUnexpectedEnd);
    case 'n': return 10;
    case 't': return 9;
    case 'f': return 12;
    case 'a': return 7;
    case 'b': return 8;
    case 'r': return 13;
    case 'v': return 11;
    case '0': return 0;
    case 'x':
    case 'X': {
        int value = 0;
        for (int i = 0; i < 2; ++i) {
            int d = read_char();
            if (d == kEndMark)
                raise_error(kErrUnexpectedEnd);
            int v = hex_value(d);
            if (v < 0)
                raise_error(kErrBadToken);
            value = value * 16 + v;
        }
        return value;
    }
    default: return c;
    }
}

// Up to four bytes are packed, first byte highest, each sign-extended before it is merged: 'ab'
// gives 0x6162, '\xff' gives 0xFFFFFFFF, and '' gives 0 and an empty text. A fifth byte raises
// error 16.
WordKind Scanner::read_char_literal(std::string &word) {
    uint32_t value = 0;
    int count = 0;
    for (;;) {
        int c = read_char();
        if (c == kEndMark)
            raise_error(kErrUnexpectedEnd);
        if (c == '\'')
            break;
        if (count == 4)
            raise_error(kErrMissingToken);
        if (c == '\\')
            c = escape();
        value = (value << 8) | static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
        ++count;
    }
    nibble_encode(value, word);
    return WordKind::CharConstant;
}

// The word gets the decoded bytes without the quotes; line feeds are taken as they are.
// stringHadZero_ records a \0 escape for read_token to refuse.
WordKind Scanner::read_string(std::string &word) {
    stringHadZero_ = false;
    for (;;) {
        int c = read_char();
        if (c == kEndMark)
            raise_error(kErrUnexpectedEnd);
        if (c == '"')
            return WordKind::String;
        if (c == '\\') {
            c = escape();
            if (c == 0)
                stringHadZero_ = true;
        }
        word.push_back(static_cast<char>(c));
    }
}

// Only spaces and tabs are skipped before a word; any other character, including a line feed or
// kEndMark, becomes a one-character word. A word of letters, digits and underscores also skips the
// spaces after it and gives back the next character as its follower: for "foo  (" the follower is
// '('.
WordKind Scanner::read_word(std::string &word) {
    word.clear();
    int c;
    do
        c = read_char_skipping_comments();
    while (c == ' ' || c == '\t');
    tokenStart_ = lastAt_;
    if (c == '\'')
        return read_char_literal(word);
    if (c == '"')
        return read_string(word);
    word.push_back(static_cast<char>(c));
    if (is_word_char(c)) {
        for (;;) {
            take_word_chars(word);
            c = read_char_skipping_comments();
            if (!is_word_char(c))
                break;
            word.push_back(static_cast<char>(c));
        }
        while (c == ' ')
            c = read_char_skipping_comments();
        push_back(c);
        follower_ = c;
    }
    return WordKind::Plain;
}

void Scanner::take_word_chars(std::string &word) {
    // A character given back comes before the window's contents, so the fast path is taken only
    // when there is none.
    if (current_ != -1)
        return;
    const uint32_t from = windowPosition_;
    uint32_t to = from;
    while (to < windowLength_ && kWordChars.is[window_[to]])
        ++to;
    if (to == from)
        return;
    word.append(reinterpret_cast<const char *>(window_ + from), to - from);
    windowPosition_ = to;
    // Points at the last character taken, as read_char would have left it; word characters hold no
    // line feed, so the line count stays right.
    lastAt_ = (blockNumber_ - 1) * kWindowSize + to - 1;
}

// ';', '}' and the end need no lookahead. Otherwise one more character is read: a two-character
// operator returns its combined code, anything else is given back. "<<=" yields the shift code,
// and '=' is read as the next word; a lone '&' or '|' returns the bitwise code rather than the
// character.
uint8_t Scanner::read_operator(int first) {
    if (first == ';' || first == '}' || first == kEndMark)
        return static_cast<uint8_t>(first);
    int next = read_char();
    if (next == kEndMark)
        raise_error(kErrUnexpectedEnd);
    switch (first) {
    case '&':
        if (next == '&')
            return tok::kLogicalAnd;
        push_back(next);
        return tok::kBitAnd;
    case '|':
        if (next == '|')
            return tok::kLogicalOr;
        push_back(next);
        return tok::kBitOr;
    case '+':
        if (next == '+')
            return tok::kIncrement;
        if (next == '=')
            return tok::kAddAssign;
        break;
    case '-':
        if (next == '-')
            return tok::kDecrement;
        if (next == '=')
            return tok::kSubAssign;
        break;
    case '!':
        if (next == '=')
            return tok::kNotEqual;
        break;
    case '%':
        if (next == '=')
            return tok::kModAssign;
        break;
    case '*':
        if (next == '=')
            return tok::kMulAssign;
        break;
    case '/':
        if (next == '=')
            return tok::kDivAssign;
        break;
    case '<':
        if (next == '=')
            return tok::kLessEqual;
        if (next == '<')
            return tok::kShiftLeft;
        break;
    case '=':
        if (next == '=')
            return tok::kEqual;
        break;
    case '>':
        if (next == '=')
            return tok::kGreaterEqual;
        if (next == '>')
            return tok::kShiftRight;
        break;
    default:
        break;
    }
    push_back(next);
    return static_cast<uint8_t>(first);
}

// A word starting with 0x or 0X takes hex digits of either case ("0x1F" gives 31); any other word
// must be all decimal digits, so "12a" is refused.
bool Scanner::parse_number(const std::string &word, uint32_t &value) {
    value = 0;
    if (word.size() >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        for (size_t i = 2; i < word.size(); ++i) {
            int v = hex_value(static_cast<unsigned char>(word[i]));
            if (v < 0)
                return false;
            value = value * 16 + static_cast<uint32_t>(v);
        }
        return true;
    }
    if (word.empty())
        return false;
    for (char ch : word) {
        if (!is_digit(static_cast<unsigned char>(ch)))
            return false;
        value = value * 10 + static_cast<uint32_t>(ch - '0');
    }
    return true;
}

// Keywords are tried before operators, identifiers and numbers; a word matching none, such as
// "9abc", raises error 2. A constant's word is replaced by its nibble text, so "0x1F" leaves the
// bytes 0x31 0x3F.
uint8_t Scanner::read_token(std::string &word) {
    switch (read_word(word)) {
    case WordKind::String:
        // A zero byte would end the literal's text early and let the rest of it be read as
        // tokens; such literals are refused.
        if (stringHadZero_)
            raise_error(kErrBadWord);
        return tok::kString;
    case WordKind::CharConstant:
        return tok::kConstant;
    case WordKind::Plain:
        break;
    }
    if (uint8_t code = tok::keyword_code(word.data(), static_cast<int>(word.size())))
        return code;
    int first = static_cast<unsigned char>(word[0]);
    if (word.size() == 1 && tok::is_operator_char(first))
        return read_operator(first);
    if (is_letter(first) || first == '_')
        return tok::kIdentifier;
    uint32_t value;
    if (!parse_number(word, value))
        raise_error(kErrBadWord);
    nibble_encode(value, word);
    return tok::kConstant;
}

} // namespace vtx
