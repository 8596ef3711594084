// scanner.h - reads a script's source through a 2048-byte window and forms words and tokens.
//
// The source is held whole by its script slot; the scanner hands it out one block at a time,
// with a small stack of characters given back. The same word reader serves the measuring pass
// (which counts) and the load (which writes the token stream).
#pragma once

#include "vtx.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vtx {

constexpr int kEndMark = 0xFF;  // handed out when the source is exhausted (a 0xFF byte reads the same)
constexpr int kWindowSize = 2048;

enum class WordKind { Plain, String, CharConstant };

class Scanner {
public:
    void attach(const std::vector<uint8_t> *source, VtxCallback errorCallback);
    void reset();

    // Characters. The common case, a character of the current window with none given back, is
    // inline: the scanner reads every character of the source twice (measure, then load).
    int read_char() {
        if (current_ == -1 && windowPosition_ < windowLength_) {
            lastAt_ = (blockNumber_ - 1) * kWindowSize + windowPosition_;
            const int c = window_[windowPosition_++];
            sourceLine_ += c == '\n';
            return c;
        }
        return read_char_slow();
    }
    void push_back(int c);
    int read_char_skipping_comments() {
        const int c = read_char();
        return c == '/' ? after_slash() : c;
    }

    // Reads one word into `word`: a string's bytes, a character literal's nibble text, or a plain
    // word. Raises errors 1, 16 and 18.
    WordKind read_word(std::string &word);

    // Completes an operator word with its lookahead and returns its token code (error 1 when the
    // source ends in the lookahead).
    uint8_t read_operator(int first);

    // Reads a word and classifies it: returns the token code and leaves the token's text in `word`
    // (nibble text for constants). Raises error 2 for a word that is no token.
    uint8_t read_token(std::string &word);

    // Number classification of a plain word: true with its value for a decimal or 0x constant.
    static bool parse_number(const std::string &word, uint32_t &value);

    VtxCallback errorCallback() const { return errorCallback_; }
    ScriptParameters &parameters() { return parameters_; }

    // The character that followed the last plain word of letters, digits and underscores after
    // spaces (the character given back to the reader).
    int follower() const { return follower_; }
    // Line feeds consumed inside block comments so far.
    uint32_t comment_lines() const { return commentLines_; }
    // Line of the source being read (1 + line feeds handed out), for error reports.
    int32_t source_line() const { return sourceLine_; }
    // Byte offset in the source of the first character of the last word read (the source's size
    // for the end of the source), for error reports and the token origins of a load.
    uint32_t token_start() const { return tokenStart_; }
    // Byte offset in the source of the character handed out last.
    uint32_t last_offset() const { return lastAt_; }

    // Goes on reading at `offset` (a reader that recovers from an error skips ahead); characters
    // given back are forgotten.
    void seek(uint32_t offset);

private:
    int read_char_slow();
    int after_slash();
    // Appends the letters, digits and underscores that follow in the window, none given back
    // (the common case of a word's rest), in one piece; the character that ends them is read as usual.
    void take_word_chars(std::string &word);
    int escape();
    WordKind read_char_literal(std::string &word);
    WordKind read_string(std::string &word);
    void skip_comment_body();

    const std::vector<uint8_t> *source_ = nullptr;
    VtxCallback errorCallback_ = nullptr;
    ScriptParameters parameters_{};
    uint8_t window_[kWindowSize]{};
    int16_t pushback_[4]{};
    uint32_t pushbackAt_[4]{};   // the source offset of each character given back
    uint16_t pushbackCount_ = 0;
    int16_t current_ = -1;
    uint32_t currentAt_ = 0;
    uint32_t lastAt_ = 0;        // source offset of the character handed out last
    uint32_t tokenStart_ = 0;
    uint32_t windowLength_ = 0;
    uint32_t windowPosition_ = 0;
    uint32_t blockCount_ = 0;
    uint32_t blockNumber_ = 0;
    int follower_ = 0;
    bool stringHadZero_ = false;
    uint32_t commentLines_ = 0;
    int32_t sourceLine_ = 1;
};

} // namespace vtx
