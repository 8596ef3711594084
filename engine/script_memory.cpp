// script_memory.cpp - the current memory range, the memory-range check and address translation.
#include "script_memory.h"

#include "interpreter.h"

#include <cstring>
#include <vector>

namespace vtx::memory {

namespace {
constexpr uint32_t kFirstBase = 0x00100000;
constexpr uint32_t kLastBase = 0xFFE00000;
} // namespace

int32_t string_length(uint32_t addr) {
    if (!check(addr, 0))
        return -1;
    const MemoryRange &r = engine().memory;
    uint32_t offset = addr - r.base;
    const uint8_t *p = r.host + offset;
    const void *zero = std::memchr(p, 0, r.size - offset);
    return zero ? static_cast<int32_t>(static_cast<const uint8_t *>(zero) - p) : -1;
}

void will_write(uint32_t addr, uint32_t length) {
    const MemoryRange &r = engine().memory;
    if (r.owner)
        r.owner->note_write(addr - r.base, length);
}

// The instance whose range stops being current can no longer reach memory: it is told, so that a
// running decoded body hands over to the token interpreter, which then fails at the next access.
void make_current(const MemoryRange &range) {
    MemoryRange &current = engine().memory;
    if (current.owner && current.owner != range.owner)
        current.owner->range_lost();
    current = range;
}

void forget(Interpreter *owner) {
    if (engine().memory.owner == owner) {
        owner->range_lost();
        engine().memory = MemoryRange{};
    }
}

uint32_t allocate_base(uint32_t size) {
    EngineState &e = engine();
    // Blocks are placed on 64 KiB boundaries with a gap of 64 KiB, each new one after the last,
    // so that an older block's addresses never fall inside a newer one.
    const uint32_t stride = ((size + 0xFFFFu) & ~0xFFFFu) + 0x10000u;
    for (;;) {
        if (e.nextBase < kFirstBase || static_cast<uint64_t>(e.nextBase) + stride > kLastBase)
            e.nextBase = kFirstBase;
        uint32_t base = e.nextBase;
        e.nextBase += stride;
        bool clash = false;
        for (const LiveBlock &b : e.liveBlocks)
            clash |= base < static_cast<uint64_t>(b.base) + b.size + 0x10000u &&
                     b.base < static_cast<uint64_t>(base) + size + 0x10000u;
        if (!clash) {
            e.liveBlocks.push_back({base, size});
            return base;
        }
    }
}

void release_base(uint32_t base) {
    std::vector<LiveBlock> &live = engine().liveBlocks;
    for (size_t i = 0; i < live.size(); ++i) {
        if (live[i].base == base) {
            live.erase(live.begin() + static_cast<long>(i));
            return;
        }
    }
}

} // namespace vtx::memory
