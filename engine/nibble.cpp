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

uint32_t nibble_decode(const uint8_t *p, const uint8_t *end) {
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    uint32_t value = 0;
    for (; p < end && *p >= 0x30 && *p <= 0x3F; ++p)
        value = (value << 4) + (*p & 0xF);
    return value;
}

} // namespace vtx
