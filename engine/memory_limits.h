// memory_limits.h - the sizes that bound an interpreter's memory block.
//
// Header only, so that the tools report the same limits the engine applies.
#pragma once

#include <cstdint>

namespace vtx {

constexpr int32_t kIftBytes = 2000;           // symbols of both intrinsic tables: 100 entries of 20 bytes
constexpr int32_t kStackRoom = 20480;         // room for the script's run-time stack
constexpr int64_t kMaxBlockSize = 250000;     // the largest block an interpreter may have

// The largest script file the tools read. The tokens of a script that loads fit in the largest
// block; blanks and comments cost no token bytes, so a source may be longer than its tokens, but not
// by 256 times: a longer file is no script, and reading it (a device, a stream without end) would
// only exhaust memory.
constexpr int64_t kMaxScriptFileBytes = 256 * kMaxBlockSize;

// The block DLL_SI_CreateInterpreter makes for a measured memory size: the size and the fixed
// room, rounded up to a multiple of 4.
constexpr int64_t interpreter_block_size(int64_t memorySize) {
    return (memorySize + kIftBytes + kStackRoom + 3) & ~int64_t{3};
}

} // namespace vtx
