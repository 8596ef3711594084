/*
 * Skips leading zero digits, then writes each digit d as 0x30 + d: 0x1A0 gives 0x31 0x3A 0x30, and
 * 0 gives nothing.
 */
#include "nibble.h"

namespace vtx {

void nibble_encode(uint32_t value, std::string &out) {
    out.clear();
    int shift = 28;
    while (shift >= 0 && ((value >> shift) & 0xF) == 0)
        shift -= 4;
    for (; shift >= 0; shift -= 4)
        out.push_back(static_cast<char>(0x30 + ((value >> shift) & 0xF)));
}

} // namespace vtx
