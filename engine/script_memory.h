// script_memory.h - script addresses and the memory-range check.
//
// Script values are 32-bit. Every interpreter block is given its own 32-bit virtual base address,
// and every read or write of script memory goes through the memory-range check of the *current*
// range (the block of the most recently created interpreter instance) and is then translated to the
// host block. This is the single gateway for the evaluator and for the intrinsics.
#pragma once

#include "engine_state.h"

#include <cstdint>

namespace vtx {
namespace memory {

// The memory-range check: true exactly when base <= addr, length >= 0 and addr + length <= end
// (unsigned comparison). Length 0 tests that addr lies inside the block or at its end.
inline bool check(uint32_t addr, int64_t length) {
    const MemoryRange &r = engine().memory;
    return r.owner && length >= 0 && addr >= r.base &&
           static_cast<uint64_t>(addr) + static_cast<uint64_t>(length) <= static_cast<uint64_t>(r.base) + r.size;
}

// Host pointer for a script address inside the current range. Call only after check() passed
// for every byte that will be touched.
inline uint8_t *at(uint32_t addr) { return engine().memory.host + (addr - engine().memory.base); }

// Length of the zero-terminated string at addr when the string and its terminator lie inside the
// current range; -1 when addr is outside or no terminator is found before the end of the block.
int32_t string_length(uint32_t addr);

// Must be called before writing [addr, addr + length) of script memory (after check() passed), so
// that the owning interpreter can drop caches that describe the token stream or its symbols.
void will_write(uint32_t addr, uint32_t length);

// Checked scalar access used by the evaluator: false when the bytes are not all in range.
inline bool read_u8(uint32_t addr, uint8_t &out) {
    if (!check(addr, 1))
        return false;
    out = *at(addr);
    return true;
}

inline bool read_i32(uint32_t addr, int32_t &out) {
    if (!check(addr, 4))
        return false;
    const uint8_t *p = at(addr);
    out = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
    return true;
}

inline bool write_u8(uint32_t addr, uint8_t value) {
    if (!check(addr, 1))
        return false;
    will_write(addr, 1);
    *at(addr) = value;
    return true;
}

inline bool write_i32(uint32_t addr, int32_t value) {
    if (!check(addr, 4))
        return false;
    will_write(addr, 4);
    uint8_t *p = at(addr);
    const uint32_t v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
    return true;
}

// The current range itself (engine internals).
inline const MemoryRange &current() { return engine().memory; }
void make_current(const MemoryRange &range);
void forget(Interpreter *owner);

// A fresh virtual base for a block of the given size that overlaps no live block.
uint32_t allocate_base(uint32_t size);
void release_base(uint32_t base);

} // namespace memory
} // namespace vtx
