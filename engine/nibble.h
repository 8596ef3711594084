// nibble.h - the nibble text of constants: hexadecimal digits, most significant first, each
// digit d written as the byte 0x30 + d; the value 0 has an empty text.
#pragma once

#include <cstdint>
#include <string>

namespace vtx {

void nibble_encode(uint32_t value, std::string &out);

// Decodes from p up to the first byte that is not a nibble digit (or end); leading white space skipped.
uint32_t nibble_decode(const uint8_t *p, const uint8_t *end);

} // namespace vtx
