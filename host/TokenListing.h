// TokenListing.h - the token stream decoded for reading: the command-line tool prints it, the IDE's
// token view shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vtxhost {

// One token per line: the line it came from, the offset, the token code and its text, under a
// header line. The stream counts the built file's lines; `sourceLine` gives the line to show for each.
std::string TokenList(const uint8_t *stream, int32_t length, const std::function<int32_t(int32_t builtLine)> &sourceLine);

// Offset, hexadecimal bytes and printable characters, 16 bytes a line.
std::string HexDump(const uint8_t *stream, int32_t length);

} // namespace vtxhost
