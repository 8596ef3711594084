// load_need.cpp - the bytes a load needs, for the message of a load that ran out of room.
#include "load_need.h"

#include "tokens.h"

#include <algorithm>

namespace vtx {

namespace {

constexpr uint64_t kRecordBytes = 20;

// Position after the token at `pos`: its text and the text's zero included.
size_t after_token(std::span<const uint8_t> stream, size_t pos) {
    if (!tok::has_text(stream[pos]))
        return pos + 1;
    ++pos;
    while (pos < stream.size() && stream[pos] != 0)
        ++pos;
    return pos + 1;
}

} // namespace

uint32_t count_top_level_names(std::span<const uint8_t> stream) {
    uint32_t names = 0;
    int depth = 0;                // brackets of any kind, as the loader's skips count them
    bool declaration = false;     // inside a global declaration, before its ';'
    bool declaratorNext = false;  // the next identifier names a declarator
    for (size_t pos = 0; pos < stream.size() && stream[pos] != tok::kEnd; pos = after_token(stream, pos)) {
        const uint8_t code = stream[pos];
        if (code == '(' || code == '[' || code == '{') {
            ++depth;
        } else if (code == ')' || code == ']' || code == '}') {
            depth -= depth > 0;
        } else if (depth == 0 && (code == tok::kChar || code == tok::kInt)) {
            declaration = declaratorNext = true;
        } else if (depth == 0 && code == tok::kIdentifier) {
            // Outside a declaration an identifier starts a function definition.
            names += !declaration || declaratorNext;
            declaratorNext = false;
        } else if (depth == 0 && declaration && code == ',') {
            declaratorNext = true;
        } else if (depth == 0 && code == ';') {
            declaration = declaratorNext = false;
        } else if (code != '*' && code != tok::kLine) {
            declaratorNext = false;
        }
    }
    return names;
}

uint64_t load_need(std::span<const uint8_t> stream, uint32_t librarySymbols, uint64_t dataBytes) {
    // The stream up to its end code, then the padding the loader adds (Interpreter::write_token_stream).
    size_t length = 0;
    while (length < stream.size() && stream[length] != tok::kEnd)
        length = after_token(stream, length);
    length = std::min(length + 1, stream.size());   // the end code
    const uint64_t padded = (length + 2 + 3) & ~uint64_t{3};
    return padded + kRecordBytes * (librarySymbols + count_top_level_names(stream)) + dataBytes;
}

} // namespace vtx
