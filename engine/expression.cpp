// expression.cpp - the expression evaluator: recursive descent straight over the token stream.
//
// Each precedence level reads its left operand from the next level up and then, while one of its
// operators follows, reads the right operand from its own level, so every binary operator groups to
// the right. The one exception is >>, whose right operand comes from the multiplicative level.
// Evaluation and parsing are one pass; in skip mode the same grammar is parsed without effect.
#include "arithmetic.h"
#include "interpreter.h"
#include "script_error.h"

namespace vtx {

namespace {

using arith::kLogicalOrLevel;
using arith::kMultiplicative;

int32_t scale(const Value &v) { return scale_of(v.type, v.level); }

int32_t divide(int32_t a, int32_t b) {
    if (b == 0)
        raise_error(kErrDivideByZero);
    return arith::quotient(a, b);
}

int32_t remainder(int32_t a, int32_t b) {
    if (b == 0)
        raise_error(kErrDivideByZero);
    return arith::remainder(a, b);
}

// The result of a binary operator keeps the left operand's type and level.
void set_result(Value &left, int32_t result) {
    left.value = result;
    left.lvalue = false;
}

} // namespace

// ---- values ----

int32_t Interpreter::take_slow(Value &v) {
    if (skipDepth_ > 0) {
        v.value = 1;
        v.lvalue = false;
        return 1;
    }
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

// The address an assignment writes to: the target must be a variable inside the memory range,
// and not a function.
uint32_t Interpreter::target_address(const Value &target, int32_t functionError) {
    if (!target.lvalue)
        raise_error(kErrNotLvalue);
    const uint32_t addr = static_cast<uint32_t>(target.value);
    if (!memory::check(addr, 0))
        raise_error(kErrMemoryRange);
    if (target.type == kTypeFunction)
        raise_error(functionError);
    return addr;
}

void Interpreter::store(Value &target, int32_t value) {
    if (skipDepth_ > 0)
        return;
    const uint32_t addr = target_address(target, kErrAssignFunction);
    const uint32_t width = is_char_scalar(target) ? 1 : 4;
    if (!memory::check(addr, width))
        raise_error(kErrMemoryRange);
    wrote(addr, width);
    uint8_t *p = memory::at(addr);
    const uint32_t u = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(u);
    if (width == 4) {
        p[1] = static_cast<uint8_t>(u >> 8);
        p[2] = static_cast<uint8_t>(u >> 16);
        p[3] = static_cast<uint8_t>(u >> 24);
    }
}

int32_t Interpreter::full_expression() {
    Value v;
    assignment(v);
    return full_expression_finish(v);
}

int32_t Interpreter::full_expression_finish(Value &v) {
    const int32_t result = take(v);
    poll_stop();
    return result;
}

// ---- level 1: assignment ----

void Interpreter::assignment(Value &v) {
    binary(v, kLogicalOrLevel);
    assignment_tail(v);
}

void Interpreter::assignment_tail(Value &v) {
    const uint8_t op = peek();
    if (!arith::is_assignment(op))
        return;
    advance();
    Value right;
    assignment(right);
    assignment_finish(v, op, right);
}

void Interpreter::assignment_finish(Value &v, uint8_t op, Value &right) {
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
    const uint32_t addr = target_address(target, kErrCompoundFunction);
    if (is_char_scalar(target)) {
        // A char is combined in 8 bits; division works on the signed byte values.
        uint8_t b = 0;
        if (!memory::read_u8(addr, b))
            raise_error(kErrMemoryRange);
        const int32_t sl = static_cast<int8_t>(b), sr = static_cast<int8_t>(right & 0xFF);
        int32_t result;
        switch (op) {
        case tok::kAddAssign: result = wrap_add(b, right); break;
        case tok::kSubAssign: result = wrap_sub(b, right); break;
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
//
// One loop serves the six binary levels (precedence climbing). It reads exactly what a routine per
// level would: the right operand of an operator of level k is read at level k, so a chain of one
// level groups to the right; after an operator of level k only operators of level k or looser can
// follow; and >> reads its right operand at the multiplicative level, after which the loop goes on
// with relational operators only.

void Interpreter::binary(Value &v, int minLevel) {
    unary(v);
    binary_tail(v, minLevel, kMultiplicative);
}

void Interpreter::binary_tail(Value &v, int minLevel, int ceiling) {
    for (;;) {
        const uint8_t op = peek();
        const int level = arith::binary_level(op);
        if (level < minLevel || level > ceiling)
            return;
        advance();
        const int32_t l = take(v);
        Value right;
        binary(right, op == tok::kShiftRight ? kMultiplicative : level);
        binary_finish(v, op, l, right);
        ceiling = level;
    }
}

void Interpreter::binary_finish(Value &v, uint8_t op, int32_t l, Value &right) {
    const int32_t r = take(right);
    combine(v, op, l, right, r);
}

void Interpreter::combine(Value &v, uint8_t op, int32_t l, const Value &right, int32_t r) {
    switch (op) {
    case tok::kLogicalOr: set_result(v, l != 0 || r != 0); return;   // both operands are always evaluated
    case tok::kLogicalAnd: set_result(v, l != 0 && r != 0); return;
    case tok::kEqual: set_result(v, l == r); return;
    case tok::kNotEqual: set_result(v, l != r); return;
    case '+': set_result(v, wrap_add(l, wrap_mul(scale(v), r))); return;
    case '-':
        if (v.level >= 1 && right.level >= 1) {
            // Pointer difference: element count as an int.
            if (v.level != right.level)
                raise_error(kErrMemoryRange);
            set_result(v, wrap_sub(l, r) / scale(v));
            v.type = kTypeInt;
            v.level = 0;
        } else {
            set_result(v, wrap_sub(l, wrap_mul(scale(v), r)));
        }
        return;
    case '*': set_result(v, wrap_mul(l, r)); return;
    case '/': set_result(v, divide(l, r)); return;
    case '%': set_result(v, remainder(l, r)); return;
    default: set_result(v, arith::relate(op, l, r)); return;
    }
}

// ---- level 8: unary ----

void Interpreter::unary(Value &v) {
    check_stack();
    const uint8_t op = peek();
    switch (op) {
    case tok::kIncrement:
    case tok::kDecrement:
    case '!':
    case '-':
    case '*':
    case tok::kBitAnd:
        advance();
        unary(v);
        unary_finish(op, v);
        return;
    default:
        postfix(v);
    }
}

void Interpreter::unary_finish(uint8_t op, Value &v) {
    switch (op) {
    case tok::kIncrement:
    case tok::kDecrement: {
        Value copy = v;
        const int32_t old = take(copy);
        const int32_t step = op == tok::kIncrement ? scale(v) : -scale(v);
        store(v, wrap_add(old, step));   // the result is the operand, reading the new value
        return;
    }
    case '!':
        v = Value::integer(take(v) == 0);
        return;
    case '-':
        v = Value::integer(wrap_sub(0, take(v)));
        return;
    case '*': {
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
    default:   // &
        if (!v.lvalue)
            raise_error(kErrNotLvalue);
        v = Value::integer(v.value);
        return;
    }
}

// ---- level 9: postfix ----

void Interpreter::postfix(Value &v) {
    primary(v);
    postfix_tail(v);
}

void Interpreter::postfix_tail(Value &v) {
    if (peek() == '(')
        call(v);
    else if (peek() == '[')
        index(v);
    postfix_step(v);
}

void Interpreter::postfix_rest(Value &v) { postfix_tail(v); }

void Interpreter::postfix_step(Value &v) {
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
        skip_arguments();
        v = Value::integer(1);
        return;
    }
    const int32_t target = take(v);
    // Only functions can be called: anything else leaves its '(' unread.
    if (v.type != kTypeFunction)
        fail_missing();
    const uint32_t argsAt = dataTop_;
    const int32_t argc = collect_arguments();
    call_finish(v, target, argc, argsAt);
}

void Interpreter::call_finish(Value &v, int32_t target, int32_t argc, uint32_t argsAt) {
    // After the call the cursor stands after ')', and a missing token there is reported on the
    // line of that ')', not inside the function that ran.
    const uint32_t close = previous_;
    int32_t result;
    if (v.callee.kind == kKindScript)
        result = call_script(target, argc, argsAt, cursor_);
    else
        result = call_intrinsic(v.callee, argc, argsAt);
    previous_ = close;
    v = Value::integer(result);
}

void Interpreter::index(Value &v) {
    advance();
    index_finish(v, full_expression());
}

void Interpreter::index_finish(Value &v, int32_t i) {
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
    case tok::kConstant:
        v = Value::integer(static_cast<int32_t>(token_value()));
        advance();
        return;
    case tok::kString: {
        const uint32_t at = cursor_ + 1;
        v = Value::integer(static_cast<int32_t>(base_ + at));
        advance();
        return;
    }
    case tok::kIdentifier: {
        const uint32_t rec = lookup_at_cursor();
        if (rec == SymbolIndex::kNone)
            raise_error(kErrUndeclared);
        v.value = static_cast<int32_t>(base_ + rec + record::kValue);
        v.type = rec_u8(rec, record::kType);
        v.level = rec_u8(rec, record::kLevel);
        v.lvalue = true;
        if (v.type == kTypeFunction) {
            v.callee.kind = static_cast<uint32_t>(rec_i32(rec, record::kKind));
            v.callee.minArgs = rec_u8(rec, record::kMinArgs);
            v.callee.maxArgs = rec_u8(rec, record::kMaxArgs);
            v.callee.availA = rec_u8(rec, record::kAvailA);
            v.callee.availB = rec_u8(rec, record::kAvailB);
        }
        advance();
        return;
    }
    default:
        raise_error(kErrBadToken);
    }
}

} // namespace vtx
