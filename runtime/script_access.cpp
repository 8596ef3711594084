// script_access.cpp - intrinsic access to script memory through the memory-range check.
#include "runtime/script_access.h"

#include "engine/script_memory.h"

namespace vtx::intrinsic {

// Negative lengths and lengths above kMaxLength fail before the range check is made.
bool in_memory(uint32_t addr, int64_t length) {
    return length >= 0 && length <= kMaxLength && memory::check(addr, length);
}

// Same as in_memory, but with no upper limit on the length.
bool in_block(uint32_t addr, int64_t length) { return length >= 0 && memory::check(addr, length); }

uint8_t *host(uint32_t addr) { return memory::at(addr); }

// A length of 0 or less marks nothing, so the cast to uint32_t only sees positive values.
void will_write(uint32_t addr, int64_t length) {
    if (length > 0)
        memory::will_write(addr, static_cast<uint32_t>(length));
}

// The address itself must lie in the block; a negative string length means no terminator before
// the block's end.
bool script_string(uint32_t addr, ScriptString &out) {
    if (!memory::check(addr, 0))
        return false;
    const int32_t length = memory::string_length(addr);
    if (length < 0)
        return false;
    out = {addr, memory::at(addr), length};
    return true;
}

bool checked_string(uint32_t addr, ScriptString &out) {
    // The length + 1 counts the terminator, so the whole string fits in kMaxLength.
    return script_string(addr, out) && out.length + 1 <= kMaxLength;
}

bool store_i32(uint32_t addr, int32_t value) { return memory::write_i32(addr, value); }

// Little-endian, upper 16 bits dropped: 0x00011234 stores 0x34 then 0x12.
bool store_i16(uint32_t addr, int32_t value) {
    if (!memory::check(addr, 2))
        return false;
    memory::will_write(addr, 2);
    uint8_t *p = memory::at(addr);
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    return true;
}

} // namespace vtx::intrinsic
