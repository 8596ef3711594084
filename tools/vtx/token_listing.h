// token_listing.h - the token stream decoded for reading.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

namespace vtxcli {

// One token per line: the line it came from, the offset, the token code and its text. The stream
// counts the built file's lines; `sourceLine` gives the line to show for each.
void print_token_list(FILE *out, const uint8_t *stream, int32_t length,
                      const std::function<int32_t(int32_t builtLine)> &sourceLine);

// Offset, hexadecimal bytes and printable characters, 16 bytes a line.
void print_hex_dump(FILE *out, const uint8_t *stream, int32_t length);

} // namespace vtxcli
