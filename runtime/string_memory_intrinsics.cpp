// string_memory_intrinsics.cpp - scat, scmp, scpy, slen, sncpy, sstr, mcpy, mset, mmve, mcmp.
//
// Every address is tested before use; a failed test leaves memory as it was and gives the
// function's failure value. Strings are tested together with their terminator.
#include "runtime/intrinsics.h"
#include "runtime/script_access.h"

#include <cstring>

namespace vtx::intrinsic {
namespace {

int32_t sign_of(int difference) { return difference < 0 ? -1 : difference > 0 ? 1 : 0; }

uint32_t address(int32_t value) { return static_cast<uint32_t>(value); }
int32_t value_of(uint32_t addr) { return static_cast<int32_t>(addr); }

} // namespace

int32_t scat(std::span<const int32_t> args) {
    const uint32_t dst = address(args[0]);
    ScriptString to, from;
    if (!checked_string(dst, to) || !checked_string(address(args[1]), from))
        return value_of(dst);
    const int64_t total = int64_t{to.length} + from.length + 1;
    if (!in_memory(dst, total))
        return value_of(dst);
    // The source may lie inside the destination's text; memmove keeps its bytes intact.
    will_write(dst + static_cast<uint32_t>(to.length), from.length + 1);
    std::memmove(to.bytes + to.length, from.bytes, static_cast<std::size_t>(from.length) + 1);
    return value_of(dst);
}

int32_t scmp(std::span<const int32_t> args) {
    ScriptString a, b;
    if (!checked_string(address(args[0]), a) || !checked_string(address(args[1]), b))
        return 0;
    // Comparing up to and including the shorter string's terminator decides every case.
    const std::size_t n = static_cast<std::size_t>(a.length < b.length ? a.length : b.length) + 1;
    return sign_of(std::memcmp(a.bytes, b.bytes, n));
}

int32_t scpy(std::span<const int32_t> args) {
    const uint32_t dst = address(args[0]);
    ScriptString from;
    if (!checked_string(address(args[1]), from) || !in_memory(dst, from.length + 1))
        return value_of(dst);
    will_write(dst, from.length + 1);
    std::memmove(host(dst), from.bytes, static_cast<std::size_t>(from.length) + 1);
    return value_of(dst);
}

int32_t slen(std::span<const int32_t> args) {
    ScriptString s;
    return script_string(address(args[0]), s) ? s.length : 0;
}

int32_t sncpy(std::span<const int32_t> args) {
    const uint32_t dst = address(args[0]);
    const uint32_t src = address(args[1]);
    const int32_t n = low16(args[2]);
    if (!in_memory(dst, n) || !in_memory(src, n))
        return 0;
    // Only the n tested bytes of the source are read.
    const auto *terminator = static_cast<const uint8_t *>(std::memchr(host(src), 0, static_cast<std::size_t>(n)));
    const std::size_t copied = terminator ? static_cast<std::size_t>(terminator - host(src)) : static_cast<std::size_t>(n);
    will_write(dst, n);
    std::memmove(host(dst), host(src), copied);
    std::memset(host(dst) + copied, 0, static_cast<std::size_t>(n) - copied);
    return 0;
}

int32_t sstr(std::span<const int32_t> args) {
    ScriptString text, pattern;
    if (!checked_string(address(args[0]), text) || !checked_string(address(args[1]), pattern))
        return 0;
    // memmem runs in time linear in the text, whatever the pattern.
    const void *found = memmem(text.bytes, static_cast<std::size_t>(text.length), pattern.bytes,
                               static_cast<std::size_t>(pattern.length));
    return found ? value_of(address_in(text, static_cast<const uint8_t *>(found))) : 0;
}

int32_t mcpy(std::span<const int32_t> args) {
    const uint32_t dst = address(args[0]);
    const uint32_t src = address(args[1]);
    const int32_t n = args[2];
    if (!in_memory(dst, n) || !in_memory(src, n))
        return 0;
    will_write(dst, n);
    // Ascending byte order, also when the ranges overlap.
    uint8_t *to = host(dst);
    const uint8_t *from = host(src);
    for (int32_t i = 0; i < n; ++i)
        to[i] = from[i];
    return value_of(dst);
}

int32_t mset(std::span<const int32_t> args) {
    const uint32_t dst = address(args[0]);
    const int32_t n = args[2];
    if (!in_memory(dst, n))
        return 0;
    will_write(dst, n);
    std::memset(host(dst), low8(args[1]), static_cast<std::size_t>(n));
    return value_of(dst);
}

int32_t mmve(std::span<const int32_t> args) {
    const uint32_t dst = address(args[0]);
    const uint32_t src = address(args[1]);
    const int32_t n = args[2];
    if (!in_memory(dst, n) || !in_memory(src, n))
        return 0;
    will_write(dst, n);
    std::memmove(host(dst), host(src), static_cast<std::size_t>(n));
    return value_of(dst);
}

int32_t mcmp(std::span<const int32_t> args) {
    const uint32_t a = address(args[0]);
    const uint32_t b = address(args[1]);
    const int32_t n = args[2];
    if (n == 0 || !in_memory(a, n) || !in_memory(b, n))
        return 0;
    return sign_of(std::memcmp(host(a), host(b), static_cast<std::size_t>(n)));
}

} // namespace vtx::intrinsic
