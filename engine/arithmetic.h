// arithmetic.h - what the binary operators compute on two 32-bit script values.
//
// Shared by the evaluator over the token stream and by decoded bodies, so that both compute the
// same. Division and remainder expect a divisor that is not 0: the callers raise error 20 first,
// each with its own cursor.
#pragma once

#include "tokens.h"

#include <climits>
#include <cstdint>
#include <initializer_list>

namespace vtx::arith {

inline int32_t quotient(int32_t a, int32_t b) { return (a == INT_MIN && b == -1) ? INT_MIN : a / b; }
inline int32_t remainder(int32_t a, int32_t b) { return (a == INT_MIN && b == -1) ? 0 : a % b; }

// Shift counts are the low 8 bits of the right value; 32 or more leave 0. Right shifts fill with zeros.
inline int32_t shift_left(int32_t a, int32_t n) {
    n &= 0xFF;
    return n >= 32 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(a) << n);
}
inline int32_t shift_right(int32_t a, int32_t n) {
    n &= 0xFF;
    return n >= 32 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(a) >> n);
}

// The operators of the relational level (relational, shift and bitwise all share it).
inline int32_t relate(uint8_t op, int32_t l, int32_t r) {
    switch (op) {
    case tok::kBitOr: return l | r;
    case tok::kBitAnd: return l & r;
    case '^': return l ^ r;
    case '<': return l < r;
    case '>': return l > r;
    case tok::kLessEqual: return l <= r;
    case tok::kGreaterEqual: return l >= r;
    case tok::kShiftLeft: return shift_left(l, r);
    default: return shift_right(l, r);
    }
}

// Precedence level of a binary operator token: 2 logical or, 3 logical and, 4 equality,
// 5 relational, shift and bitwise, 6 additive, 7 multiplicative; 0 for any other token.
struct LevelTable {
    uint8_t level[256] = {};
    constexpr LevelTable() {
        level[tok::kLogicalOr] = 2;
        level[tok::kLogicalAnd] = 3;
        level[tok::kEqual] = level[tok::kNotEqual] = 4;
        for (uint8_t op : {tok::kBitOr, tok::kBitAnd, uint8_t('^'), uint8_t('<'), uint8_t('>'), tok::kLessEqual,
                           tok::kGreaterEqual, tok::kShiftLeft, tok::kShiftRight})
            level[op] = 5;
        level[uint8_t('+')] = level[uint8_t('-')] = 6;
        level[uint8_t('*')] = level[uint8_t('/')] = level[uint8_t('%')] = 7;
    }
};
inline constexpr LevelTable kLevels;
inline int binary_level(uint8_t op) { return kLevels.level[op]; }

constexpr int kLogicalOrLevel = 2;
constexpr int kMultiplicative = 7;

inline bool is_assignment(uint8_t t) {
    return t == '=' || t == tok::kAddAssign || t == tok::kSubAssign || t == tok::kMulAssign || t == tok::kDivAssign ||
           t == tok::kModAssign;
}

} // namespace vtx::arith
