// expression.cpp - the expression evaluator: recursive descent straight over the token stream.
//
// Each precedence level reads its left operand from the next level up and then, while one of its
// operators follows, reads the right operand from its own level, so every binary operator groups to
// the right. The one exception is >>, whose right operand comes from the multiplicative level.
// Evaluation and parsing are one pass; in skip mode the same grammar is parsed without effect.
#include "engine/interpreter.h"
#include "engine/nibble.h"
#include "engine/script_error.h"

#include <climits>

namespace vtx {

namespace {

constexpr bool is_char_scalar(const Value &v) { return v.type == kTypeChar && v.level == 0; }

// Element size for pointer arithmetic.
int32_t scale(const Value &v) { return (v.level >= 2 || (v.level == 1 && v.type != kTypeChar)) ? 4 : 1; }

int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t wrap_sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t wrap_mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

int32_t divide(int32_t a, int32_t b) {
    if (b == 0)
        raise_error(kErrDivideByZero);
    return (a == INT_MIN && b == -1) ? INT_MIN : a / b;
}

int32_t remainder(int32_t a, int32_t b) {
    if (b == 0)
        raise_error(kErrDivideByZero);
    return (a == INT_MIN && b == -1) ? 0 : a % b;
}

int32_t shift_left(int32_t a, int32_t n) {
    n &= 0xFF;
    return n >= 32 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(a) << n);
}

int32_t shift_right(int32_t a, int32_t n) {
    n &= 0xFF;
    return n >= 32 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(a) >> n);
}

bool is_relational(uint8_t t) {
    switch (t) {
    case tok::kBitOr: case tok::kBitAnd: case '^': case '<': case '>': case tok::kLessEqual:
    case tok::kGreaterEqual: case tok::kShiftLeft: case tok::kShiftRight:
        return true;
    default:
        return false;
    }
}

int32_t relate(uint8_t op, int32_t l, int32_t r) {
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

bool is_assignment(uint8_t t) {
    return t == '=' || t == tok::kAddAssign || t == tok::kSubAssign || t == tok::kMulAssign ||
           t == tok::kDivAssign || t == tok::kModAssign;
}

// The result of a binary operator keeps the left operand's type and level.
void set_result(Value &left, int32_t result) {
    left.value = result;
    left.lvalue = false;
}

} // namespace

// ---- values ----

int32_t Interpreter::take(Value &v) {
    if (skipDepth_ > 0) {
        v.value = 1;
        v.lvalue = false;
        return 1;
    }
    if (!v.lvalue)
        return v.value;
    const uint32_t addr = static_cast<uint32_t>(v.value);
    bool ok;
    if (is_char_scalar(v)) {
        uint8_t b = 0;
        ok = memory::read_u8(addr, b);
        v.value = b;
    } else {
        ok = memory::read_i32(addr, v.value);
    }
    if (!ok)
        raise_error(kErrMemoryRange);
    v.lvalue = false;
    return v.value;
}

void Interpreter::store(Value &target, int32_t value) {
    if (skipDepth_ > 0)
        return;
    if (!target.lvalue)
        raise_error(kErrNotLvalue);
    const uint32_t addr = static_cast<uint32_t>(target.value);
    if (!memory::check(addr, 0))
        raise_error(kErrMemoryRange);
    if (target.type == kTypeFunction)
        raise_error(kErrAssignFunction);
    bool ok = is_char_scalar(target) ? memory::write_u8(addr, static_cast<uint8_t>(value))
                                     : memory::write_i32(addr, value);
    if (!ok)
        raise_error(kErrMemoryRange);
}

int32_t Interpreter::full_expression() {
    Value v;
    assignment(v);
    const int32_t result = take(v);
    poll_stop();
    return result;
}

// ---- level 1: assignment ----

void Interpreter::assignment(Value &v) {
    logical_or(v);
    const uint8_t op = peek();
    if (!is_assignment(op))
        return;
    advance();
    Value right;
    assignment(right);
    const int32_t r = take(right);
    if (op == '=')
        store(v, r);
    else
        compound_assign(v, op, r);
    // The value of an assignment is its left operand, still an lvalue.
}

void Interpreter::compound_assign(Value &target, uint8_t op, int32_t right) {
    if (skipDepth_ > 0)
        return;
    if (!target.lvalue)
        raise_error(kErrNotLvalue);
    const uint32_t addr = static_cast<uint32_t>(target.value);
    if (!memory::check(addr, 0))
        raise_error(kErrMemoryRange);
    if (target.type == kTypeFunction)
        raise_error(kErrCompoundFunction);
    if (is_char_scalar(target)) {
        // A char is combined in 8 bits; division works on the signed byte values.
        uint8_t b = 0;
        if (!memory::read_u8(addr, b))
            raise_error(kErrMemoryRange);
        const int32_t sl = static_cast<int8_t>(b), sr = static_cast<int8_t>(right & 0xFF);
        int32_t result;
        switch (op) {
        case tok::kAddAssign: result = b + right; break;
        case tok::kSubAssign: result = b - right; break;
        case tok::kMulAssign: result = wrap_mul(b, right); break;
        case tok::kDivAssign: result = divide(sl, sr); break;
        default: result = remainder(sl, sr); break;
        }
        memory::write_u8(addr, static_cast<uint8_t>(result));
        return;
    }
    // int and every pointer: plain 32-bit arithmetic, pointers not scaled.
    int32_t x = 0;
    if (!memory::read_i32(addr, x))
        raise_error(kErrMemoryRange);
    switch (op) {
    case tok::kAddAssign: x = wrap_add(x, right); break;
    case tok::kSubAssign: x = wrap_sub(x, right); break;
    case tok::kMulAssign: x = wrap_mul(x, right); break;
    case tok::kDivAssign: x = divide(x, right); break;
    default: x = remainder(x, right); break;
    }
    memory::write_i32(addr, x);
}

// ---- levels 2 to 7: binary operators ----

void Interpreter::logical_or(Value &v) {
    logical_and(v);
    while (peek() == tok::kLogicalOr) {
        advance();
        const int32_t l = take(v);
        Value right;
        logical_or(right);
        const int32_t r = take(right);   // both operands are always evaluated
        set_result(v, l != 0 || r != 0);
    }
}

void Interpreter::logical_and(Value &v) {
    equality(v);
    while (peek() == tok::kLogicalAnd) {
        advance();
        const int32_t l = take(v);
        Value right;
        logical_and(right);
        const int32_t r = take(right);
        set_result(v, l != 0 && r != 0);
    }
}

void Interpreter::equality(Value &v) {
    relational(v);
    for (uint8_t op = peek(); op == tok::kEqual || op == tok::kNotEqual; op = peek()) {
        advance();
        const int32_t l = take(v);
        Value right;
        equality(right);
        const int32_t r = take(right);
        set_result(v, op == tok::kEqual ? l == r : l != r);
    }
}

void Interpreter::relational(Value &v) {
    additive(v);
    for (uint8_t op = peek(); is_relational(op); op = peek()) {
        advance();
        const int32_t l = take(v);
        Value right;
        if (op == tok::kShiftRight)
            multiplicative(right);   // >> groups to the left: the loop takes the next operator
        else
            relational(right);
        const int32_t r = take(right);
        set_result(v, relate(op, l, r));
    }
}

void Interpreter::additive(Value &v) {
    multiplicative(v);
    for (uint8_t op = peek(); op == '+' || op == '-'; op = peek()) {
        advance();
        const int32_t l = take(v);
        Value right;
        additive(right);
        const int32_t r = take(right);
        if (op == '+') {
            set_result(v, wrap_add(l, wrap_mul(scale(v), r)));
        } else if (v.level >= 1 && right.level >= 1) {
            // Pointer difference: element count as an int.
            if (v.level != right.level)
                raise_error(kErrMemoryRange);
            set_result(v, wrap_sub(l, r) / scale(v));
            v.type = kTypeInt;
            v.level = 0;
        } else {
            set_result(v, wrap_sub(l, wrap_mul(scale(v), r)));
        }
    }
}

void Interpreter::multiplicative(Value &v) {
    unary(v);
    for (uint8_t op = peek(); op == '*' || op == '/' || op == '%'; op = peek()) {
        advance();
        const int32_t l = take(v);
        Value right;
        multiplicative(right);
        const int32_t r = take(right);
        set_result(v, op == '*' ? wrap_mul(l, r) : op == '/' ? divide(l, r) : remainder(l, r));
    }
}

// ---- level 8: unary ----

void Interpreter::unary(Value &v) {
    check_stack();
    const uint8_t op = peek();
    switch (op) {
    case tok::kIncrement:
    case tok::kDecrement: {
        advance();
        unary(v);
        Value copy = v;
        const int32_t old = take(copy);
        const int32_t step = op == tok::kIncrement ? scale(v) : -scale(v);
        store(v, wrap_add(old, step));   // the result is the operand, reading the new value
        return;
    }
    case '!':
        advance();
        unary(v);
        v = Value::integer(take(v) == 0);
        return;
    case '-':
        advance();
        unary(v);
        v = Value::integer(wrap_sub(0, take(v)));
        return;
    case '*': {
        advance();
        unary(v);
        const int32_t addr = take(v);
        if (v.level < 1)
            raise_error(kErrMemoryRange);
        --v.level;
        if (v.type == kTypeChar && v.level != 0)
            v.type = kTypeInt;
        v.value = addr;
        v.lvalue = true;
        return;
    }
    case tok::kBitAnd:
        advance();
        unary(v);
        if (!v.lvalue)
            raise_error(kErrNotLvalue);
        v = Value::integer(v.value);
        return;
    default:
        postfix(v);
    }
}

// ---- level 9: postfix ----

void Interpreter::postfix(Value &v) {
    primary(v);
    if (peek() == '(')
        call(v);
    else if (peek() == '[')
        index(v);
    const uint8_t op = peek();
    if (op == tok::kIncrement || op == tok::kDecrement) {
        advance();
        Value old = v;
        take(old);
        const int32_t step = op == tok::kIncrement ? scale(v) : -scale(v);
        store(v, wrap_add(old.value, step));
        v = old;   // a copy holding the old value, with the operand's type and level
    }
}

void Interpreter::call(Value &v) {
    if (skipDepth_ > 0) {
        skip_bracketed('(', ')');
        v = Value::integer(1);
        return;
    }
    const int32_t target = take(v);
    // Only functions can be called: anything else leaves its '(' unread.
    if (v.type != kTypeFunction)
        fail_missing();
    const uint32_t argsAt = dataTop_;
    const int32_t argc = collect_arguments();
    int32_t result;
    if (v.callee.kind == kKindScript)
        result = call_script(target, argc, argsAt, cursor_);
    else
        result = call_intrinsic(v.callee, argc, argsAt);
    v = Value::integer(result);
}

void Interpreter::index(Value &v) {
    advance();
    const int32_t i = full_expression();
    expect(']');
    const int32_t addr = take(v);
    if (v.level < 1)
        raise_error(kErrIndexNonPointer);
    --v.level;
    const int32_t element = is_char_scalar(v) ? 1 : 4;
    v.value = wrap_add(addr, wrap_mul(i, element));
    v.lvalue = true;
}

// ---- level 10: primary ----

void Interpreter::primary(Value &v) {
    switch (peek()) {
    case '(':
        advance();
        assignment(v);   // a parenthesised record passes through unchanged
        expect(')');
        return;
    case tok::kConstant: {
        const std::string_view t = text();
        const auto *p = reinterpret_cast<const uint8_t *>(t.data());
        v = Value::integer(static_cast<int32_t>(nibble_decode(p, p + t.size())));
        advance();
        return;
    }
    case tok::kString: {
        const uint32_t at = cursor_ + 1;
        v = Value::integer(static_cast<int32_t>(base_ + at));
        advance();
        return;
    }
    case tok::kIdentifier: {
        const uint32_t rec = lookup(text());
        if (rec == SymbolIndex::kNone)
            raise_error(kErrUndeclared);
        v.value = static_cast<int32_t>(base_ + rec + record::kValue);
        v.type = rec_u8(rec, record::kType);
        v.level = rec_u8(rec, record::kLevel);
        v.lvalue = true;
        v.callee.kind = static_cast<uint32_t>(rec_i32(rec, record::kKind));
        v.callee.minArgs = rec_u8(rec, record::kMinArgs);
        v.callee.maxArgs = rec_u8(rec, record::kMaxArgs);
        v.callee.availA = rec_u8(rec, record::kAvailA);
        v.callee.availB = rec_u8(rec, record::kAvailB);
        advance();
        return;
    }
    default:
        raise_error(kErrBadToken);
    }
}

} // namespace vtx
