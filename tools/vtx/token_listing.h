// token_listing.h - the token stream decoded for reading.
#pragma once

#include <cstdint>
#include <cstdio>

namespace vtxcli {

// One token per line: the source line, the offset, the token code and its text.
void print_token_list(FILE *out, const uint8_t *stream, int32_t length);

// Offset, hexadecimal bytes and printable characters, 16 bytes a line.
void print_hex_dump(FILE *out, const uint8_t *stream, int32_t length);

} // namespace vtxcli
