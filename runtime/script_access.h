// script_access.h - how the intrinsics reach script memory.
//
// Thin helpers over the memory-range check (engine/script_memory.h) for the shapes the intrinsics
// use: a checked byte range, a zero-terminated string whose terminator lies inside the block, and
// length arguments, which are defined for 0..32767 only.
#pragma once

#include <cstdint>

namespace vtx::intrinsic {

constexpr int32_t kMaxLength = 32767;

// The low 16 bits of an argument as a signed count.
inline int32_t low16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }
inline int32_t low8(int32_t value) { return static_cast<uint8_t>(value); }

// A range of script memory: true when the length lies in 0..32767 and every byte is in the block.
bool in_memory(uint32_t addr, int64_t length);

// Any length (no 0..32767 limit): true when every byte of the range is in the block.
bool in_block(uint32_t addr, int64_t length);

// Host pointer of a script address that passed in_memory (or the memory-range check).
uint8_t *host(uint32_t addr);

// Marks [addr, addr + length) as about to be written; call before every write.
void will_write(uint32_t addr, int64_t length);

// A zero-terminated string of script memory.
struct ScriptString {
    uint32_t addr = 0;
    uint8_t *bytes = nullptr;
    int32_t length = 0;   // bytes before the terminator
};

// Reads the string at addr: false when addr is outside the block or its terminator is not inside it.
bool script_string(uint32_t addr, ScriptString &out);

// As script_string, also false when the string with its terminator is longer than a length may be.
bool checked_string(uint32_t addr, ScriptString &out);

// Stores a 32-bit value or a 16-bit count (low byte first) at addr; false, writing nothing, when
// the bytes are not all in the block.
bool store_i32(uint32_t addr, int32_t value);
bool store_i16(uint32_t addr, int32_t value);

// The script address of a host pointer into the string s.
inline uint32_t address_in(const ScriptString &s, const uint8_t *p) {
    return s.addr + static_cast<uint32_t>(p - s.bytes);
}

} // namespace vtx::intrinsic
