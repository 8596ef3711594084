// value.h - the operand record of the evaluator and the symbol types it carries.
#pragma once

#include <cstdint>

namespace vtx {

enum SymbolType : uint8_t { kTypeFunction = 0, kTypeChar = 1, kTypeInt = 4 };

// The kind field tells script symbols from table entries and holds a table entry's index.
constexpr uint32_t kKindScript = 0;
constexpr uint32_t kKindIntrinsic = 0x100;
constexpr uint32_t kKindModule = 0x200;

struct Callee {
    uint32_t kind = kKindScript;
    uint8_t minArgs = 0, maxArgs = 0, availA = 0, availB = 0;
};

// The operand being built by the evaluator.
struct Value {
    int32_t value = 0;     // the value, or for an lvalue the script address of its storage
    uint8_t type = kTypeInt;
    uint8_t level = 0;
    bool lvalue = false;
    Callee callee;

    static Value integer(int32_t v) { return Value{v, kTypeInt, 0, false, {}}; }
};

constexpr bool is_char_scalar(const Value &v) { return v.type == kTypeChar && v.level == 0; }

// Element size for pointer arithmetic.
constexpr int32_t scale_of(uint8_t type, uint8_t level) { return (level >= 2 || (level == 1 && type != kTypeChar)) ? 4 : 1; }

// Script arithmetic wraps modulo 2^32.
constexpr int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
constexpr int32_t wrap_sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
constexpr int32_t wrap_mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

} // namespace vtx
