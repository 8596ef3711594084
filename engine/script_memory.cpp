// script_memory.cpp - the current memory range, the memory-range check and address translation.
#include "engine/script_memory.h"

#include "engine/interpreter.h"

#include <cstring>
#include <vector>

namespace vtx::memory {

namespace detail {
MemoryRange g_current;
} // namespace detail

using detail::g_current;

namespace {

struct LiveBlock {
    uint32_t base;
    uint32_t size;
};
std::vector<LiveBlock> g_live;

constexpr uint32_t kFirstBase = 0x00100000;
constexpr uint32_t kLastBase = 0xFFE00000;

} // namespace

int32_t string_length(uint32_t addr) {
    if (!check(addr, 0))
        return -1;
    uint32_t offset = addr - g_current.base;
    const uint8_t *p = g_current.host + offset;
    const void *zero = std::memchr(p, 0, g_current.size - offset);
    return zero ? static_cast<int32_t>(static_cast<const uint8_t *>(zero) - p) : -1;
}

void will_write(uint32_t addr, uint32_t length) {
    if (g_current.owner)
        g_current.owner->note_write(addr - g_current.base, length);
}

void make_current(const MemoryRange &range) { g_current = range; }

void forget(const Interpreter *owner) {
    if (g_current.owner == owner)
        g_current = MemoryRange{};
}

uint32_t allocate_base(uint32_t size) {
    static uint32_t next = kFirstBase;
    // Blocks are placed on 64 KiB boundaries with a gap of 64 KiB, each new one after the last,
    // so that an older block's addresses never fall inside a newer one.
    const uint32_t stride = ((size + 0xFFFFu) & ~0xFFFFu) + 0x10000u;
    for (;;) {
        if (static_cast<uint64_t>(next) + stride > kLastBase)
            next = kFirstBase;
        uint32_t base = next;
        next += stride;
        bool clash = false;
        for (const LiveBlock &b : g_live)
            clash |= base < static_cast<uint64_t>(b.base) + b.size + 0x10000u &&
                     b.base < static_cast<uint64_t>(base) + size + 0x10000u;
        if (!clash) {
            g_live.push_back({base, size});
            return base;
        }
    }
}

void release_base(uint32_t base) {
    for (size_t i = 0; i < g_live.size(); ++i) {
        if (g_live[i].base == base) {
            g_live.erase(g_live.begin() + static_cast<long>(i));
            return;
        }
    }
}

} // namespace vtx::memory
