// nibble.h - the nibble text of constants: hexadecimal digits, most significant first, each
// digit d written as the byte 0x30 + d; the value 0 has an empty text. Decoding is header-only, so
// that programs reading a token stream share it.
#pragma once

#include <cstdint>
#include <string>

namespace vtx {

void nibble_encode(uint32_t value, std::string &out);

// Decodes from p up to the first byte that is not a nibble digit (or end); leading white space skipped.
inline uint32_t nibble_decode(const uint8_t *p, const uint8_t *end) {
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    uint32_t value = 0;
    for (; p < end && *p >= 0x30 && *p <= 0x3F; ++p)
        value = (value << 4) + (*p & 0xF);
    return value;
}

} // namespace vtx
