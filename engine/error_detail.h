// error_detail.h - what a script error is about: the place in the script file where it is marked
// and, for an undeclared name or a missing token, the name or the token found.
//
// A load remembers where each token of the stream starts in the script file (TokenOrigins). When
// an operation ends with a script error, the export that reports it records the detail from the
// position the error was raised at; VTX_GetErrorDetail hands it to the host.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vtx {

class Scanner;

// The source offset of every token of a loaded stream, in stream order. Asked only when an error is
// reported, so it is kept small rather than fast: each token as its distance from the one before
// in the stream and in the source, both in one byte for most, with the whole position and offset
// of every kSpan-th token, from which a search reads on (kSpan entries at most).
class TokenOrigins {
public:
    void clear();
    // Tokens are added in stream order (positions rising).
    void add(uint32_t streamPosition, uint32_t sourceOffset);
    // Gives back what the growth of the table left unused, once the stream is complete.
    void compact();
    // The source offset of the token that starts at or last before `streamPosition`; -1 when none.
    int64_t find(uint32_t streamPosition) const;

private:
    static constexpr uint32_t kSpan = 128;
    static constexpr uint8_t kWide = 0xFF;   // the steps follow as numbers
    struct Anchor {
        uint32_t stream, source;
        size_t next;   // where the distances of the tokens after it start in bytes_
    };
    std::vector<Anchor> anchors_;
    std::vector<uint8_t> bytes_;
    uint32_t count_ = 0;
    uint32_t lastStream_ = 0, lastSource_ = 0;
};

// Records the detail of an error found by the scanner (measuring pass, token stream): marked at
// the start of the word it was reading.
void note_scanner_error(const Scanner &scanner, int32_t code);

// Names the subject of the next error, which then has no place in the file (a missing main).
void note_error_subject(std::string_view name);

// Records a detail found at a stream position (used by Interpreter::note_error_detail).
void note_error_at(int32_t code, int64_t offset, int32_t flags, std::string_view token);

// Adds to the detail just recorded: a load ran out of room by `bytes` (Interpreter::load_shortfall).
void note_error_shortfall(uint32_t bytes);

} // namespace vtx
