// conversion_intrinsics.cpp - itoa and atoi: signed decimal text and 32-bit values.
#include "runtime/intrinsics.h"
#include "runtime/script_access.h"

#include <algorithm>
#include <cstring>

namespace vtx::intrinsic {
namespace {

// Writes value as signed decimal text into text (room for the eleven characters of -2147483648
// and a terminator); returns its length.
std::size_t format_decimal(int32_t value, char (&text)[12]) {
    char digits[10];
    std::size_t count = 0;
    // The magnitude in unsigned arithmetic, so that the most negative value needs no special case.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::size_t length = 0;
    if (value < 0)
        text[length++] = '-';
    while (count > 0)
        text[length++] = digits[--count];
    text[length] = 0;
    return length;
}

bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

} // namespace

int32_t itoa(std::span<const int32_t> args) {
    const uint32_t dst = static_cast<uint32_t>(args[1]);
    const int32_t size = low8(args[2]);
    if (!in_memory(dst, size))
        return 0;
    will_write(dst, size);
    uint8_t *to = host(dst);
    std::memset(to, 0, static_cast<std::size_t>(size));
    char text[12];
    const std::size_t length = format_decimal(args[0], text);
    std::memcpy(to, text, std::min(length, static_cast<std::size_t>(size)));
    return 0;
}

int32_t atoi(std::span<const int32_t> args) {
    // Reading stops at the terminator, so the string must end inside the block.
    ScriptString s;
    if (!script_string(static_cast<uint32_t>(args[0]), s))
        return 0;
    const uint8_t *p = s.bytes;
    if (p[0] == 0 || p[0] >= 0x80)
        return 0;
    std::size_t i = 0;
    for (;;) {
        bool negative = false;
        if (p[i] == '-') {
            negative = true;
            ++i;
        }
        if (is_digit(p[i])) {
            uint32_t value = 0;  // wraps on overflow
            for (; is_digit(p[i]); ++i)
                value = value * 10u + static_cast<uint32_t>(p[i] - '0');
            return static_cast<int32_t>(negative ? 0u - value : value);
        }
        if (p[i] == 0 || p[i + 1] == 0 || p[i + 1] >= 0x80)
            return 0;
        ++i;
    }
}

} // namespace vtx::intrinsic
