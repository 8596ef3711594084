// load_need.h - how much of an interpreter's block a load needs, told when a load runs out of room.
//
// The measured memory size leaves out the line markers of the token stream and counts numbers by
// their source text; the fixed room added to it usually covers the difference. When it does not,
// the load stops with error 4 or 5, and the host is told by how many bytes the block was short.
#pragma once

#include <cstdint>
#include <span>

namespace vtx {

// The names a load enters for the top level of a token stream: one per function definition and one
// per declarator of a global declaration. Reads only inside `stream`, whatever its bytes.
uint32_t count_top_level_names(std::span<const uint8_t> stream);

// Bytes the load of `stream` needs at least: the padded stream, a 20-byte record for each of
// `librarySymbols` and for each top-level name, and `dataBytes` of global arrays.
uint64_t load_need(std::span<const uint8_t> stream, uint32_t librarySymbols, uint64_t dataBytes);

} // namespace vtx
