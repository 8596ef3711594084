// codec_intrinsics.cpp - b64e, b64d (base64 text), ccrc (parameterised CRC), chks (checksums).
#include "runtime/intrinsics.h"
#include "runtime/script_access.h"

#include <array>

namespace vtx::intrinsic {
namespace {

// This is the standard base64 alphabet. A character's index is its six-bit value, and
// make_decode_table inverts that mapping.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A CR LF pair follows every 76 encoded characters.
constexpr int32_t kLineLength = 76;

// Value of a base64 character, or -1.
constexpr std::array<int8_t, 256> make_decode_table() {
    // Every byte starts at -1, so only the 64 alphabet characters decode. '=' stays -1 and is
    // handled by b64d itself.
    std::array<int8_t, 256> table{};
    for (auto &v : table)
        v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr auto kDecode = make_decode_table();

// Entry b is b with its eight bits in reverse order.
constexpr std::array<uint8_t, 256> make_reversal_table() {
    // For example, 0x01 becomes 0x80 and 0x0D (00001101) becomes 0xB0 (10110000).
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        uint8_t r = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (b & (1 << bit))
                r = static_cast<uint8_t>(r | (0x80 >> bit));
        table[b] = r;
    }
    return table;
}
constexpr auto kReversed = make_reversal_table();

// Reverses the low width bits of value, and bits above width are ignored. For example, width 16
// turns 0x0001 into 0x8000.
uint64_t reflect_bits(uint64_t value, int width) {
    uint64_t r = 0;
    for (int bit = 0; bit < width; ++bit)
        if (value & (uint64_t{1} << bit))
            r |= uint64_t{1} << (width - 1 - bit);
    return r;
}

// Reads unit bytes as a little-endian value: bytes 34 12 with unit 2 give 0x1234.
uint32_t read_le(const uint8_t *p, int unit) {
    uint32_t v = 0;
    for (int i = unit - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

} // namespace

// The capacity and source length are taken from their low 16 bits. Returns 1 on success, or 0 when
// a region lies outside memory, the input is empty or the room is too small.
int32_t b64e(std::span<const int32_t> args) {
    const uint32_t dst = static_cast<uint32_t>(args[0]);
    const int32_t capacity = low16(args[1]);
    const uint32_t src = static_cast<uint32_t>(args[2]);
    const int32_t n = low16(args[3]);
    if (!in_memory(dst, capacity) || !in_memory(src, n) || n == 0)
        return 0;
    const int32_t characters = 4 * ((n + 2) / 3);
    // Room is the characters, plus CR LF per full 76-character line, plus the terminator. For
    // example, 57 input bytes give 76 characters, 2 break bytes and 1 terminator, 79 in all.
    const int32_t needed = characters + 2 * (characters / kLineLength) + 1;
    if (capacity < needed)
        return 0;

    will_write(dst, needed);
    uint8_t *out = host(dst);
    const uint8_t *in = host(src);
    int32_t written = 0;    // characters, line breaks not counted
    auto put = [&](int value) {
        *out++ = static_cast<uint8_t>(kAlphabet[value]);
        ++written;
    };
    int32_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint8_t b0 = in[i], b1 = in[i + 1], b2 = in[i + 2];
        put(b0 >> 2);
        put(((b0 & 3) << 4) | (b1 >> 4));
        put(((b1 & 15) << 2) | (b2 >> 6));
        put(b2 & 63);
        // The check runs only after full groups, and 76 is a multiple of 4, so a break falls every
        // 19 groups. A final partial group never gets one.
        if (written % kLineLength == 0) {
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    // One or two leftover bytes are padded with '=' to a four-character group. The '=' bytes are
    // not counted in written.
    if (n - i == 2) {
        const uint8_t b0 = in[i], b1 = in[i + 1];
        put(b0 >> 2);
        put(((b0 & 3) << 4) | (b1 >> 4));
        put((b1 & 15) << 2);
        *out++ = '=';
    } else if (n - i == 1) {
        const uint8_t b0 = in[i];
        put(b0 >> 2);
        put((b0 & 3) << 4);
        *out++ = '=';
        *out++ = '=';
    }
    *out = 0;
    return 1;
}

// The capacity is taken from its low 16 bits. Returns the decoded byte count, or 0 on any refusal.
int32_t b64d(std::span<const int32_t> args) {
    ScriptString text;
    const uint32_t dst = static_cast<uint32_t>(args[1]);
    const int32_t capacity = low16(args[2]);
    if (!checked_string(static_cast<uint32_t>(args[0]), text) || !in_memory(dst, capacity))
        return 0;
    const int32_t length = text.length;
    // The room check treats every character as a base64 digit, so 8 characters need 6 bytes even
    // if some are line breaks.
    const int32_t most = 3 * ((length + 3) / 4);  // every byte the groups can fill
    if (capacity < most)
        return 0;

    const uint8_t *t = text.bytes;
    const bool lastPad = length >= 1 && t[length - 1] == '=';
    const bool secondLastPad = length >= 2 && t[length - 2] == '=';
    // A '=' second to last is refused unless the last character is also '=', and this happens
    // before anything is written.
    if (secondLastPad && !lastPad)
        return 0;
    const int32_t pad = lastPad ? (secondLastPad ? 2 : 1) : 0;

    will_write(dst, most);
    uint8_t *out = host(dst);
    int32_t groups = 0;
    int values[4];
    int collected = 0;
    for (int32_t i = 0; i < length; ++i) {
        int value = kDecode[t[i]];
        if (t[i] == '=') {
            // '=' is accepted only in the trailing pad positions found above. Anywhere else the
            // decode returns 0, though groups already written stay in the destination.
            const bool allowed = (i == length - 1 && pad >= 1) || (i == length - 2 && pad == 2);
            if (!allowed)
                return 0;
            value = 0;
        } else if (value < 0) {
            continue;  // line breaks, blanks and other characters are skipped
        }
        values[collected++] = value;
        // Bytes are written only for complete groups, so 1 to 3 leftover digits at the end are
        // dropped.
        if (collected == 4) {
            out[0] = static_cast<uint8_t>((values[0] << 2) | (values[1] >> 4));
            out[1] = static_cast<uint8_t>((values[1] << 4) | (values[2] >> 2));
            out[2] = static_cast<uint8_t>((values[2] << 6) | values[3]);
            out += 3;
            ++groups;
            collected = 0;
        }
    }
    // Padding without a complete group decodes to nothing, not to a negative count.
    const int32_t decoded = 3 * groups - pad;
    // For example, "TQ==" fills one group of three bytes, and subtracting the two pads gives 1.
    return decoded > 0 ? decoded : 0;
}

// The reflect flag comes from its low 8 bits. Returns the register's low width bits, or 0 for a
// refused width or region. No final XOR is applied.
int32_t ccrc(std::span<const int32_t> args) {
    const int width = args[0];
    const uint64_t polynomial = static_cast<uint32_t>(args[1]);
    const uint64_t initial = static_cast<uint32_t>(args[2]);
    const bool reflect = low8(args[3]) != 0;
    const uint32_t data = static_cast<uint32_t>(args[4]);
    const uint32_t length = static_cast<uint32_t>(args[5]);
    // Widths outside 8..32 have no meaning, and data outside the block cannot be read.
    if (width < 8 || width > 32 || (length > 0 && !in_block(data, length)))
        return 0;

    // top selects the register's highest bit and mask keeps width bits. The 64-bit type lets both
    // be formed for width 32 without overflow.
    const uint64_t top = uint64_t{1} << (width - 1);
    const uint64_t mask = (uint64_t{1} << width) - 1;
    uint64_t reg = initial;
    const uint8_t *p = length ? host(data) : nullptr;
    // The CRC is computed one byte at a time, MSB-first: each byte enters the top eight bits of
    // the register, then eight shift-and-divide steps follow.
    for (uint32_t i = 0; i < length; ++i) {
        // With reflect set, both each input byte and the final register are bit-reversed, so one
        // flag covers input and output.
        const uint8_t byte = reflect ? kReversed[p[i]] : p[i];
        reg ^= uint64_t{byte} << (width - 8);
        for (int bit = 0; bit < 8; ++bit) {
            reg = (reg & top) ? (reg << 1) ^ polynomial : reg << 1;
            reg &= mask;
        }
    }
    if (reflect)
        reg = reflect_bits(reg & mask, width);
    return static_cast<int32_t>(static_cast<uint32_t>(reg));
}

// The length comes from its low 16 bits, and mode and unit from their low 8 bits. Mode 0 sums the
// units and mode 1 XORs them.
int32_t chks(std::span<const int32_t> args) {
    const uint32_t data = static_cast<uint32_t>(args[0]);
    const int32_t length = low16(args[1]);
    const int32_t mode = low8(args[2]);
    const int32_t unit = low8(args[3]);
    if (!in_memory(data, length))
        return 0;
    if (unit != 1 && unit != 2 && unit != 4)
        return 0;
    // The length must be a non-zero whole number of units, so 6 bytes with unit 4 are refused.
    if (length % unit != 0 || (mode != 0 && mode != 1) || length == 0)
        return 0;

    const uint8_t *p = host(data);
    uint32_t result = 0;
    // Sums wrap in 32 bits before the final cut to unit width. For example, bytes FF 01 with unit
    // 1 and mode 0 give 0x100, which is returned as 0.
    for (int32_t i = 0; i < length; i += unit) {
        const uint32_t word = read_le(p + i, unit);
        result = mode == 0 ? result + word : result ^ word;
    }
    if (unit == 1)
        return static_cast<int32_t>(result & 0xFFu);
    if (unit == 2)
        return static_cast<int32_t>(result & 0xFFFFu);
    return static_cast<int32_t>(result);
}

} // namespace vtx::intrinsic
