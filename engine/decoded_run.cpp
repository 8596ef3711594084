// decoded_run.cpp - runs decoded bodies.
//
// Each node kind has its function, specialised for the commonest operand shapes (a local, a
// constant) so that those are read in place. Memory is reached as the token interpreter reaches
// it: variables in their symbol records, everything else through the range check. A decoded body
// only runs while its instance's block is the current memory range (the loss of the range hands
// every running body over), so that the range check reduces to the block's own bounds, and a
// variable, whose record lies in the block, needs none.
#include "arithmetic.h"
#include "decoded_run.h"
#include "engine_state.h"
#include "script_error.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace vtx {

using namespace decoded;

namespace {

// Assembles four bytes, lowest address first, into a 32-bit value with no alignment needed. The
// top byte is widened to uint32_t before the shift by 24, so a set high bit does not shift into
// the sign of an int. Example: bytes 0x78 0x56 0x34 0x12 give 0x12345678.
int32_t load32(const uint8_t *p) {
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The inverse of load32: the low byte goes first. Example: -1 writes four bytes of 0xFF, and
// load32 reads them back as -1.
void store32(uint8_t *p, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

} // namespace

// The functions that Run::choose installs in each Expr::value and Stmt::exec. It also holds the
// templates that specialise them by operand shape, target kind and operator. Every node function
// takes the interpreter and its own node. A handover shows as in.deopt_ set after a child returns;
// the function then passes the rest of its work to a Run routine that finishes from the tokens.
struct Nodes {
    using In = Interpreter;

    // ---- memory ----
    // Reads `width` bytes at a script address; error 21 at `pos` outside the block.
    [[gnu::always_inline]] static inline int32_t read(In &in, uint32_t addr, uint8_t width, uint32_t pos) {
        // The subtraction is unsigned, so an address below base_ wraps to a huge offset and fails
        // the same bound as one past the end. Example: with size_ 1000 and width 4, offsets 0 to
        // 996 are read and 997 raises at pos.
        const uint32_t off = addr - in.base_;
        if (off > in.size_ - width)
            in.raise_at(kErrMemoryRange, pos);
        // A one-byte read is zero-extended, so a byte of 0xFF reads as 255, not -1.
        const uint8_t *p = in.block_.get() + off;
        return width == 1 ? p[0] : load32(p);
    }
    // Writes; true when the write fell outside the data area and the records' value fields, where
    // it may have changed the code (the caller then looks for a handover). A write into the data
    // area, the common one, keeps to the inlined test; the rest is out of the way.
    [[gnu::always_inline]] static inline bool write(In &in, uint32_t addr, int32_t value, uint8_t width, uint32_t pos) {
        // The data area lies from tokenEnd_ up to symbolTop_, so a write wholly inside it cannot
        // touch the tokens or the symbol records. The sum is taken in 64 bits so that an offset
        // near UINT32_MAX cannot wrap past the bound. Example: with tokenEnd_ 200, symbolTop_ 900
        // and width 4, offset 896 takes the fast path and 897 does not.
        const uint32_t off = addr - in.base_;
        if (off >= in.tokenEnd_ && uint64_t{off} + width <= in.symbolTop_) [[likely]] {
            store(in.block_.get() + off, value, width);
            return false;
        }
        // Everything else comes here: the token area, the symbol records, or an address outside
        // the block.
        return write_elsewhere(in, off, value, width, pos);
    }
    // The slow path applies the same bound as read, and tells the interpreter through note_write
    // which bytes are about to change before storing them. It always returns true, so the caller
    // then tests deopt_ for a handover.
    [[gnu::noinline]] static bool write_elsewhere(In &in, uint32_t off, int32_t value, uint8_t width, uint32_t pos) {
        if (off > in.size_ - width)
            in.raise_at(kErrMemoryRange, pos);
        in.note_write(off, width);
        store(in.block_.get() + off, value, width);
        return true;
    }
    // A one-byte store keeps only the low 8 bits of the value. Example: 300 stores 44.
    static void store(uint8_t *p, int32_t value, uint8_t width) {
        if (width == 1)
            p[0] = static_cast<uint8_t>(value);
        else
            store32(p, value);
    }

    // ---- operands ----
    struct FromConst {
        // kHands false: the caller reads the operand and never tests deopt_ after it.
        static constexpr bool kHands = false;
        static int32_t get(In &, const Expr &e) { return e.k; }
    };
    // A local's k is the distance of its value field below frame_, the host pointer to the frame
    // base, so the field is read straight from the frame.
    struct FromLocal {   // a 4-byte local
        static constexpr bool kHands = false;
        static int32_t get(In &in, const Expr &e) { return load32(in.frame_ - e.k); }
    };
    // FromNode and FromHanding evaluate alike. operand() chooses between them by the child's
    // mayDeopt, and only FromHanding makes its caller test deopt_ afterwards.
    struct FromNode {
        static constexpr bool kHands = false;
        static int32_t get(In &in, const Expr &e) { return e.value(in, e); }
    };
    struct FromHanding {   // a node that may hand its frame over
        static constexpr bool kHands = true;
        static int32_t get(In &in, const Expr &e) { return e.value(in, e); }
    };

    // Variables as targets: no range check (the record lies in the block) and no cache to tell.
    template <uint8_t Width>
    struct LocalVar {
        static constexpr uint8_t kWidth = Width;
        static uint8_t *at(In &in, const Expr &t) { return in.frame_ - t.k; }
        static uint32_t address(In &in, const Expr &t) { return in.base_ + in.scope_ - static_cast<uint32_t>(t.k); }
    };
    template <uint8_t Width>
    struct GlobalVar {
        // A global's k is its value field's offset in the block: the host pointer is block_ + k
        // and the script address is base_ + k.
        static constexpr uint8_t kWidth = Width;
        static uint8_t *at(In &in, const Expr &t) { return in.block_.get() + t.k; }
        static uint32_t address(In &in, const Expr &t) { return in.base_ + static_cast<uint32_t>(t.k); }
    };
    // Reads a variable of the compile-time width; a char reads as its unsigned byte.
    template <class T>
    static int32_t get(const uint8_t *p) {
        return T::kWidth == 1 ? p[0] : load32(p);
    }
    // Stores a variable of the compile-time width; a char keeps the low byte.
    template <class T>
    static void put(uint8_t *p, int32_t v) {
        if (T::kWidth == 1)
            p[0] = static_cast<uint8_t>(v);
        else
            store32(p, v);
    }
    // Example: assigning 300 to a char variable stores the byte 44, and the expression's value is
    // 44, not 300.
    template <class T>
    static int32_t stored(int32_t v) {
        return T::kWidth == 1 ? (v & 0xFF) : v;   // what reading the target back gives
    }

    // A constant node returns the value the decoder kept in k.
    static int32_t constant(In &, const Expr &e) { return e.k; }
    template <class T>
    static int32_t variable(In &in, const Expr &e) {
        return get<T>(T::at(in, e));
    }

    // ---- binary operators ----
    struct AddInt {
        // Plain integer addition, used when the node's scale is 1 (no pointer operand to scale).
        static int32_t apply(In &, const Expr &, int32_t l, int32_t r) { return wrap_add(l, r); }
    };
    struct AddScaled {
        // Pointer plus integer: the right operand is multiplied by the element size first.
        // Example: an int pointer at 1000 plus 3, with scale 4, gives 1012.
        static int32_t apply(In &, const Expr &e, int32_t l, int32_t r) { return wrap_add(l, wrap_mul(e.scale, r)); }
    };
    struct SubInt {
        static int32_t apply(In &, const Expr &, int32_t l, int32_t r) { return wrap_sub(l, r); }
    };
    struct SubScaled {
        // Pointer minus integer, scaled as in AddScaled. Example: an int pointer at 1012 minus 3
        // gives 1000.
        static int32_t apply(In &, const Expr &e, int32_t l, int32_t r) { return wrap_sub(l, wrap_mul(e.scale, r)); }
    };
    struct PointerDifference {
        // Both operands are pointers: the byte distance is divided by the element size. Example:
        // 1012 - 1000 with scale 4 gives 3.
        static int32_t apply(In &, const Expr &e, int32_t l, int32_t r) { return wrap_sub(l, r) / e.scale; }
    };
    struct Mul {
        static int32_t apply(In &, const Expr &, int32_t l, int32_t r) { return wrap_mul(l, r); }
    };
    struct Div {
        // The divisor is tested before arith::quotient runs. The error is raised with the cursor
        // at the end of the right operand, where the token interpreter reports it.
        static int32_t apply(In &in, const Expr &e, int32_t l, int32_t r) {
            if (r == 0)
                in.raise_at(kErrDivideByZero, e.b->end);
            return arith::quotient(l, r);
        }
    };
    struct Mod {
        // Same divisor test and error position as Div, then arith::remainder.
        static int32_t apply(In &in, const Expr &e, int32_t l, int32_t r) {
            if (r == 0)
                in.raise_at(kErrDivideByZero, e.b->end);
            return arith::remainder(l, r);
        }
    };
// Defines an operator whose result depends only on the two values; the interpreter and node are
// ignored.
#define VTX_OPERATOR(Name, expression)                                                        \
    struct Name {                                                                             \
        static int32_t apply(In &, const Expr &, int32_t l, int32_t r) { return expression; } \
    };
    VTX_OPERATOR(Equal, l == r)
    VTX_OPERATOR(NotEqual, l != r)
    VTX_OPERATOR(Less, l < r)
    VTX_OPERATOR(Greater, l > r)
    VTX_OPERATOR(LessEqual, l <= r)
    VTX_OPERATOR(GreaterEqual, l >= r)
    VTX_OPERATOR(BitAnd, l & r)
    VTX_OPERATOR(BitOr, l | r)
    VTX_OPERATOR(BitXor, l ^ r)
    VTX_OPERATOR(ShiftLeft, arith::shift_left(l, r))
    VTX_OPERATOR(ShiftRight, arith::shift_right(l, r))
    VTX_OPERATOR(LogicalAnd, l != 0 && r != 0)   // both operands are always evaluated
    VTX_OPERATOR(LogicalOr, l != 0 || r != 0)
#undef VTX_OPERATOR

    template <class Op, class L, class R>
    static int32_t binary(In &in, const Expr &e) {
        // The left operand is taken first. When it may hand over and did, Run::binary_left
        // finishes the whole node from the tokens, including the right operand.
        const int32_t l = L::get(in, *e.a);
        if (L::kHands && in.deopt_)
            return Run::binary_left(in, e);
        // Run::binary_right is given the left value already taken, so that a handover in the right
        // operand does not evaluate the left one again.
        const int32_t r = R::get(in, *e.b);
        if (R::kHands && in.deopt_)
            return Run::binary_right(in, e, l);
        // With neither side handed over, the operator combines the two values in this function's
        // own frame.
        return Op::apply(in, e, l, r);
    }

    // ---- operand kinds, for choosing ----
    enum Operand { kConst, kLocal, kNode, kHanding };
    // Classifies a node for the parent that reads it. A char local is not kLocal, because its
    // value needs a one-byte read rather than load32. Example: an int local is kLocal, a char
    // local without calls is kNode, and a call is kHanding.
    static Operand operand(const Expr &e) {
        if (e.node == Node::Constant)
            return kConst;
        if (e.node == Node::Local && e.width == 4)
            return kLocal;
        return e.mayDeopt ? kHanding : kNode;
    }
    // Picks one of twelve instantiations. The left side has three forms: a constant left operand
    // shares FromNode and is read through its constant function. The right side has four forms.
    template <class Op>
    static ValueFn binary_for(Operand l, Operand r) {
        auto right = [&]<class L>() -> ValueFn {
            switch (r) {
            case kConst: return &binary<Op, L, FromConst>;
            case kLocal: return &binary<Op, L, FromLocal>;
            case kNode: return &binary<Op, L, FromNode>;
            default: return &binary<Op, L, FromHanding>;
            }
        };
        switch (l) {
        case kConst:
        case kNode: return right.template operator()<FromNode>();
        case kLocal: return right.template operator()<FromLocal>();
        default: return right.template operator()<FromHanding>();
        }
    }

    // A pointer difference is decided first, since its '-' token would otherwise pick SubScaled.
    // Any token not listed falls to the last case, LogicalOr.
    static ValueFn binary_fn(const Expr &e) {
        const Operand l = operand(*e.a), r = operand(*e.b);
        if (e.difference)
            return binary_for<PointerDifference>(l, r);
        switch (e.token) {
        case '+': return e.scale == 1 ? binary_for<AddInt>(l, r) : binary_for<AddScaled>(l, r);
        case '-': return e.scale == 1 ? binary_for<SubInt>(l, r) : binary_for<SubScaled>(l, r);
        case '*': return binary_for<Mul>(l, r);
        case '/': return binary_for<Div>(l, r);
        case '%': return binary_for<Mod>(l, r);
        case tok::kEqual: return binary_for<Equal>(l, r);
        case tok::kNotEqual: return binary_for<NotEqual>(l, r);
        case '<': return binary_for<Less>(l, r);
        case '>': return binary_for<Greater>(l, r);
        case tok::kLessEqual: return binary_for<LessEqual>(l, r);
        case tok::kGreaterEqual: return binary_for<GreaterEqual>(l, r);
        case tok::kBitAnd: return binary_for<BitAnd>(l, r);
        case tok::kBitOr: return binary_for<BitOr>(l, r);
        case '^': return binary_for<BitXor>(l, r);
        case tok::kShiftLeft: return binary_for<ShiftLeft>(l, r);
        case tok::kShiftRight: return binary_for<ShiftRight>(l, r);
        case tok::kLogicalAnd: return binary_for<LogicalAnd>(l, r);
        default: return binary_for<LogicalOr>(l, r);
        }
    }

    // ---- unary operators ----
    static int32_t logical_not(In &in, const Expr &e) {
        // On a handover, Run::unary_operand finishes the node from the tokens and its result
        // becomes this node's value.
        const int32_t v = e.a->value(in, *e.a);
        if (e.a->mayDeopt && in.deopt_)
            return Run::unary_operand(in, e);
        return v == 0;
    }
    static int32_t negate(In &in, const Expr &e) {
        const int32_t v = e.a->value(in, *e.a);
        if (e.a->mayDeopt && in.deopt_)
            return Run::unary_operand(in, e);
        return wrap_sub(0, v);
    }
    // Run::address gives the operand's script address without reading it. Example: for a local
    // with k 8 in a frame at scope 500, that is base_ + 492.
    static int32_t address_of(In &in, const Expr &e) {
        const uint32_t a = Run::address(in, *e.a);
        if (e.a->mayDeopt && in.deopt_)
            return Run::unary_operand(in, e);
        return static_cast<int32_t>(a);
    }
    // Shared by deref and by Run::address, so that a store through a pointer and a read through it
    // take the pointer in the same way.
    static uint32_t deref_address(In &in, const Expr &e) {
        const int32_t a = e.a->value(in, *e.a);
        if (e.a->mayDeopt && in.deopt_)
            return static_cast<uint32_t>(Run::unary_operand(in, e));
        return static_cast<uint32_t>(a);
    }
    // Once the pointer expression handed over, deref returns 0 without reading. The parent tests
    // deopt_ next and takes no value from it.
    static int32_t deref(In &in, const Expr &e) {
        const uint32_t a = deref_address(in, e);
        if (e.a->mayDeopt && in.deopt_)
            return 0;
        // The read reports a range error at takeAt, where the cursor stands when the parent takes
        // the value.
        return read(in, a, e.width, e.takeAt);
    }

    // ++ and -- on a variable.
    template <class T, bool Pre>
    static int32_t step_variable(In &in, const Expr &e) {
        // No range check: the record lies in the block. Example: a char local holding 255 steps by
        // +1 to 256 and stores 0. A prefix step returns 0, a postfix step returns 255.
        uint8_t *p = T::at(in, *e.a);
        const int32_t old = get<T>(p);
        const int32_t now = wrap_add(old, e.scale);
        put<T>(p, now);
        return Pre ? stored<T>(now) : old;
    }
    // ++ and -- through an address: the old value is read and the new one written with the
    // cursor after the operand (prefix) or after the operator (postfix).
    template <bool Pre, bool Handover>
    static uint32_t step_indirect(In &in, const Expr &e, int32_t &result) {
        // Returns the address as well as the value, so that Run::address can use a prefix step
        // through a pointer as an lvalue without running it twice. It returns 0 after a handover.
        const uint32_t addr = Run::address(in, *e.a);
        if (e.a->mayDeopt && in.deopt_) {
            result = Pre ? Run::unary_operand(in, e) : Run::post_operand(in, e);
            return 0;
        }
        // A prefix step reports errors at the end of its operand, a postfix step after its
        // operator, matching where the token interpreter's cursor stands for each.
        const uint32_t pos = Pre ? e.a->end : e.close;
        const int32_t old = read(in, addr, e.width, pos);
        const int32_t now = wrap_add(old, e.scale);
        // In Handover mode every indirect step counts as a handover point, even when the store
        // landed in the data area.
        if (write(in, addr, now, e.width, pos) || Handover) {
            if (Handover)
                Run::handover_point(in);
            if (in.deopt_) {
                // After a handover the store is already made: Run::step_stored goes on from the
                // tokens with the address and old value.
                result = Run::step_stored(in, e, addr, old);
                return 0;
            }
        }
        // Example: a byte at 0xFF stepped by +1 stores 0, and a prefix step returns 0, not 256.
        result = Pre ? (e.width == 1 ? (now & 0xFF) : now) : old;
        return addr;
    }
    template <bool Pre, bool Handover>
    static int32_t step(In &in, const Expr &e) {
        int32_t result;
        step_indirect<Pre, Handover>(in, e, result);
        return result;
    }

    // ---- index ----
    struct GlobalBase {
        // Reads the pointer held in a global array variable's value field, which holds the array's
        // first element address.
        static int32_t get(In &in, const Expr &b) { return load32(in.block_.get() + b.k); }
        // Builds the value record the token interpreter would hold for the variable: Run::record
        // with the variable's script address.
        static Value record(In &in, const Expr &b) {
            return Run::record(b, static_cast<int32_t>(in.base_ + static_cast<uint32_t>(b.k)));
        }
    };
    // As GlobalBase, for an array variable whose record lies in the current frame.
    struct LocalBase {
        static int32_t get(In &in, const Expr &b) { return load32(in.frame_ - b.k); }
        static Value record(In &in, const Expr &b) {
            return Run::record(b, static_cast<int32_t>(in.base_ + in.scope_ - static_cast<uint32_t>(b.k)));
        }
    };

    // The element's address. The array's value is taken after the index expression, which may
    // change it. On a handover the caller finds deopt_ set.
    template <class B, class I>
    static uint32_t element(In &in, const Expr &e) {
        // The index is evaluated before the array variable is read, since the index expression may
        // change the variable.
        const int32_t i = I::get(in, *e.b);
        if (I::kHands && in.deopt_) {
            // A handover in the index: Run::index_index finishes from the tokens with the base's
            // record, so the base is not parsed again.
            Run::index_index(in, e, B::record(in, *e.a));
            return 0;
        }
        // A stop test with the cursor after the index expression, where the token interpreter
        // makes one.
        in.poll_at(e.b->end);
        // Example: an int array at 2000 with index 3 and scale 4 gives 2012. The sum wraps rather
        // than overflows.
        return static_cast<uint32_t>(wrap_add(B::get(in, *e.a), wrap_mul(i, e.scale)));
    }
    template <class B, class I>
    static int32_t index(In &in, const Expr &e) {
        // The element's address comes first, then a range-checked read at takeAt.
        const uint32_t addr = element<B, I>(in, e);
        if (I::kHands && in.deopt_)
            return 0;
        return read(in, addr, e.width, e.takeAt);
    }
    // Any other base: its record is built before the index expression and taken after it.
    static uint32_t element_any(In &in, const Expr &e) {
        const Expr &b = *e.a;
        Value base;
        if (b.lvalue) {
            const uint32_t addr = Run::address(in, b);
            // A handover while the base was taken: Run::index_base finishes the whole index from
            // the tokens.
            if (b.mayDeopt && in.deopt_)
                return static_cast<uint32_t>(Run::index_base(in, e));
            base = Run::record(b, static_cast<int32_t>(addr));
        } else {
            const int32_t v = b.value(in, b);
            if (b.mayDeopt && in.deopt_)
                return static_cast<uint32_t>(Run::index_base(in, e));
            base = Run::record(b, v);
        }
        const int32_t i = e.b->value(in, *e.b);
        if (e.b->mayDeopt && in.deopt_)
            return static_cast<uint32_t>(Run::index_index(in, e, base));
        in.poll_at(e.b->end);
        // For an lvalue base the pointer is read only after the index and the stop test, at
        // b.takeAt, so the read sees any change the index made.
        const int32_t array = b.lvalue ? read(in, static_cast<uint32_t>(base.value), b.width, b.takeAt) : base.value;
        return static_cast<uint32_t>(wrap_add(array, wrap_mul(i, e.scale)));
    }
    // index_any returns 0 after a handover in either child, since the value then comes from the
    // token finish.
    static int32_t index_any(In &in, const Expr &e) {
        const uint32_t addr = element_any(in, e);
        if (in.deopt_ && (e.a->mayDeopt || e.b->mayDeopt))
            return 0;
        return read(in, addr, e.width, e.takeAt);
    }
    // Chooses the index specialisation by the index operand's shape: a constant or 4-byte local
    // index is read in place.
    template <class B>
    static ValueFn index_for(Operand i) {
        switch (i) {
        case kConst: return &index<B, FromConst>;
        case kLocal: return &index<B, FromLocal>;
        case kNode: return &index<B, FromNode>;
        default: return &index<B, FromHanding>;
        }
    }

    // ---- assignments ----
    template <class T, class R>
    static int32_t assign_variable(In &in, const Expr &e) {
        // The right side is evaluated before the target is touched. On a handover,
        // Run::assign_value gets the target's script address to finish the store from the tokens.
        const int32_t r = R::get(in, *e.b);
        if (R::kHands && in.deopt_)
            return Run::assign_value(in, e, T::address(in, *e.a));
        put<T>(T::at(in, *e.a), r);
        // The value of the assignment is what reading the target back gives, truncated for a char.
        return stored<T>(r);
    }

    // A compound assignment combines in 8 bits for a char (division on the signed bytes) and in
    // 32 bits otherwise, pointers unscaled; error 20 with the cursor after the right side.
    template <uint8_t Op>
    static int32_t compound(In &in, const Expr &e, int32_t old, int32_t r, bool byte) {
        // Addition, subtraction and multiplication combine in 32 bits at any width. A char result
        // is cut to its low byte by the store.
        if (Op == tok::kAddAssign)
            return wrap_add(old, r);
        if (Op == tok::kSubAssign)
            return wrap_sub(old, r);
        if (Op == tok::kMulAssign)
            return wrap_mul(old, r);
        // Division and remainder on a char sign-extend both low bytes. Example: a char holding
        // 0xF6 is -10. Also, a right side of 256 has low byte 0, so a char divided by it raises
        // the divide error.
        const int32_t l = byte ? static_cast<int8_t>(old) : old;
        const int32_t d = byte ? static_cast<int8_t>(r & 0xFF) : r;
        if (d == 0)
            in.raise_at(kErrDivideByZero, e.b->end);
        return Op == tok::kDivAssign ? arith::quotient(l, d) : arith::remainder(l, d);
    }
    // Like assign_variable, but the old value is read and combined before the store.
    template <class T, uint8_t Op, class R>
    static int32_t compound_variable(In &in, const Expr &e) {
        const int32_t r = R::get(in, *e.b);
        if (R::kHands && in.deopt_)
            return Run::assign_value(in, e, T::address(in, *e.a));
        uint8_t *p = T::at(in, *e.a);
        const int32_t now = compound<Op>(in, e, get<T>(p), r, T::kWidth == 1);
        put<T>(p, now);
        return stored<T>(now);
    }

    // Through an address (an element, a dereference...): the target's address first, then the
    // right side, then the store with the cursor after the right side. A store into the data area
    // returns straight away; anything else (a write elsewhere, a handover) goes on in a call of its
    // own, so that the common path saves and restores no registers.
    template <uint8_t Op, bool Handover>
    [[gnu::always_inline]] static inline int32_t assign_at(In &in, const Expr &e, uint32_t addr, int32_t r) {
        // A compound assignment reads the old value with errors reported after the right side, at
        // e.b->end, as with the store.
        int32_t now = r;
        if (Op != '=') {
            const int32_t old = read(in, addr, e.width, e.b->end);
            now = compound<Op>(in, e, old, r, e.width == 1);
        }
        const uint32_t off = addr - in.base_;
        // Outside Handover mode, a store wholly inside the data area returns here with no handover
        // test.
        if (!Handover && off >= in.tokenEnd_ && uint64_t{off} + e.width <= in.symbolTop_) [[likely]] {
            store(in.block_.get() + off, now, e.width);
            return e.width == 1 ? (now & 0xFF) : now;
        }
        // Any other store, and every store in Handover mode, goes through the out-of-line path.
        return stored_elsewhere<Handover>(in, e, addr, now);
    }
    template <bool Handover>
    [[gnu::noinline]] static int32_t stored_elsewhere(In &in, const Expr &e, uint32_t addr, int32_t now) {
        if (write(in, addr, now, e.width, e.b->end) || Handover) {
            if (Handover)
                Run::handover_point(in);
            if (in.deopt_)
                return Run::assign_stored(in, e, addr);
        }
        // Example: storing 0x1FF into a byte gives the value 0xFF.
        return e.width == 1 ? (now & 0xFF) : now;
    }
    template <uint8_t Op, class R, bool Handover>
    static int32_t assign_indirect(In &in, const Expr &e) {
        const uint32_t addr = Run::address(in, *e.a);
        if (e.a->mayDeopt && in.deopt_)
            return Run::assign_target(in, e);
        const int32_t r = R::get(in, *e.b);
        if (R::kHands && in.deopt_)
            return Run::assign_value(in, e, addr);
        return assign_at<Op, Handover>(in, e, addr, r);
    }
    // Into an element of an array variable.
    template <class B, class I, uint8_t Op, class R, bool Handover>
    static int32_t assign_element(In &in, const Expr &e) {
        const uint32_t addr = element<B, I>(in, *e.a);
        if (I::kHands && in.deopt_)
            return Run::assign_target(in, e);
        const int32_t r = R::get(in, *e.b);
        if (R::kHands && in.deopt_)
            return Run::assign_value(in, e, addr);
        return assign_at<Op, Handover>(in, e, addr, r);
    }

    // '=' and the compound operators take separate function templates, each with the four
    // right-operand shapes.
    template <class T, uint8_t Op>
    static ValueFn variable_assignment(Operand r) {
        if constexpr (Op == '=') {
            switch (r) {
            case kConst: return &assign_variable<T, FromConst>;
            case kLocal: return &assign_variable<T, FromLocal>;
            case kNode: return &assign_variable<T, FromNode>;
            default: return &assign_variable<T, FromHanding>;
            }
        } else {
            switch (r) {
            case kConst: return &compound_variable<T, Op, FromConst>;
            case kLocal: return &compound_variable<T, Op, FromLocal>;
            case kNode: return &compound_variable<T, Op, FromNode>;
            default: return &compound_variable<T, Op, FromHanding>;
            }
        }
    }
    // Stores into an element of a global or local array variable are specialised by base, index
    // shape and right shape: 2 × 4 × 4 = 32 functions per operator and mode. Every other target is
    // specialised only by the right side.
    template <uint8_t Op, bool Handover>
    static ValueFn indirect_assignment(const Expr &e) {
        const Expr &t = *e.a;
        const Operand r = operand(*e.b);
        if (t.node == Node::Index && (t.a->node == Node::Global || t.a->node == Node::Local)) {
            const Operand i = operand(*t.b);
            auto pick = [&]<class B, class I>() -> ValueFn {
                switch (r) {
                case kConst: return &assign_element<B, I, Op, FromConst, Handover>;
                case kLocal: return &assign_element<B, I, Op, FromLocal, Handover>;
                case kNode: return &assign_element<B, I, Op, FromNode, Handover>;
                default: return &assign_element<B, I, Op, FromHanding, Handover>;
                }
            };
            auto base = [&]<class B>() -> ValueFn {
                switch (i) {
                case kConst: return pick.template operator()<B, FromConst>();
                case kLocal: return pick.template operator()<B, FromLocal>();
                case kNode: return pick.template operator()<B, FromNode>();
                default: return pick.template operator()<B, FromHanding>();
                }
            };
            return t.a->node == Node::Global ? base.template operator()<GlobalBase>() : base.template operator()<LocalBase>();
        }
        switch (r) {
        case kConst: return &assign_indirect<Op, FromConst, Handover>;
        case kLocal: return &assign_indirect<Op, FromLocal, Handover>;
        case kNode: return &assign_indirect<Op, FromNode, Handover>;
        default: return &assign_indirect<Op, FromHanding, Handover>;
        }
    }
    // A variable target does not depend on the handover flag, since assign_variable and
    // compound_variable have no handover point.
    template <uint8_t Op>
    static ValueFn assignment_for(const Expr &e, bool handover) {
        const Expr &t = *e.a;
        const Operand r = operand(*e.b);
        if (t.node == Node::Local)
            return t.width == 1 ? variable_assignment<LocalVar<1>, Op>(r) : variable_assignment<LocalVar<4>, Op>(r);
        if (t.node == Node::Global)
            return t.width == 1 ? variable_assignment<GlobalVar<1>, Op>(r) : variable_assignment<GlobalVar<4>, Op>(r);
        return handover ? indirect_assignment<Op, true>(e) : indirect_assignment<Op, false>(e);
    }
    // Any token that is not '=', +=, -=, *= or /= is taken as %=.
    static ValueFn assignment_fn(const Expr &e, bool handover) {
        switch (e.token) {
        case '=': return assignment_for<'='>(e, handover);
        case tok::kAddAssign: return assignment_for<tok::kAddAssign>(e, handover);
        case tok::kSubAssign: return assignment_for<tok::kSubAssign>(e, handover);
        case tok::kMulAssign: return assignment_for<tok::kMulAssign>(e, handover);
        case tok::kDivAssign: return assignment_for<tok::kDivAssign>(e, handover);
        default: return assignment_for<tok::kModAssign>(e, handover);
        }
    }

    // ---- calls ----
    // Arguments go into 4-byte cells of the data area, each tested for room before it is
    // evaluated and followed by a stop test. False when an argument handed over.
    static bool arguments(In &in, const Expr &e, int32_t target, uint32_t argsAt, int32_t &result) {
        // Each argument's 4-byte cell is reserved before the argument is evaluated. A call nested
        // in the argument therefore places its cells above it.
        const size_t argc = e.argc;
        for (size_t k = 0; k < argc; ++k) {
            const Expr &arg = *e.args[k];
            // The room test needs one byte more than the cell. Example: with dataTop_ 96 and
            // symbolTop_ 100, 96 + 4 >= 100 raises, at the argument's start.
            if (static_cast<uint64_t>(in.dataTop_) + 4 >= in.symbolTop_)
                in.raise_at(kErrDataFull, arg.start);
            const uint32_t cellAt = in.dataTop_;
            in.dataTop_ += 4;
            // A local or a constant, the commonest arguments, is read in place.
            int32_t v;
            // arg.operand was set by Run::choose, so the two commonest shapes skip the call
            // through the node's function.
            if (arg.operand == kLocal)
                v = load32(in.frame_ - arg.k);
            else if (arg.operand == kConst)
                v = arg.k;
            else
                v = arg.value(in, arg);
            if (arg.mayDeopt && in.deopt_) {
                // Run::call_argument finishes the call from the tokens; it gets the argument's
                // number k and its reserved cell.
                result = Run::call_argument(in, e, target, argsAt, k, cellAt);
                return false;
            }
            in.poll_at(arg.end);
            // The value is stored only after the stop test at the argument's end.
            store32(in.block_.get() + cellAt, v);
        }
        return true;
    }
    template <bool Handover>
    static int32_t call_script(In &in, const Expr &e) {
        // The callee's value is read from its global record now, so a script that has reassigned
        // the name calls the new target.
        const int32_t target = load32(in.block_.get() + e.a->k);
        const uint32_t argsAt = in.dataTop_;
        int32_t result;
        if (!arguments(in, e, target, argsAt, result))
            return result;
        const size_t argc = e.argc;
        const Function *f = nullptr;
        // The decoded path is taken only when the symbol still holds the definition seen at
        // decoding. In the current generation the slot's body is used; otherwise the body is
        // looked up through in.decoded.
        if (static_cast<uint32_t>(target) == e.expected && e.target) {
            const FunctionSlot &slot = *e.target;
            f = slot.generation == in.codeGeneration_ ? slot.current.get() : in.decoded(slot.definition);
        }
        // The argument count must match the decoded parameter count. Otherwise the token
        // interpreter's call_script runs the call with the cursor after ')'.
        if (f && f->paramCount == argc) {
            in.poll_now(e.close);
            result = enter(in, *f, argsAt, e.close);
        } else {
            in.cursor_ = e.close;
            in.previous_ = e.closeLast;
            result = in.call_script(target, static_cast<int32_t>(argc), argsAt, e.close);
            // previous_ is set again after the call, which may have moved it while running.
            in.previous_ = e.closeLast;
        }
        // In Handover mode every call is a handover point, after it returns.
        if (Handover)
            Run::handover_point(in);
        if (in.deopt_)
            return Run::call_done(in, e, result);
        return result;
    }
    template <bool Handover>
    static int32_t call_intrinsic(In &in, const Expr &e) {
        const uint32_t argsAt = in.dataTop_;
        int32_t result;
        if (!arguments(in, e, 0, argsAt, result))
            return result;
        // The host may ask for the statistics from inside the call: the cursor is after ')'.
        in.cursor_ = e.close;
        in.previous_ = e.closeLast;
        result = in.call_intrinsic(e.callee, static_cast<int32_t>(e.argc), argsAt);
        if (Handover)
            Run::handover_point(in);
        if (in.deopt_)
            return Run::call_done(in, e, result);
        return result;
    }

    // Entering a body: kept in the frame of the decoded call that asks for it, so that a script
    // call costs one host frame fewer.
    [[gnu::always_inline]] static inline int32_t enter(In &in, const Function &f, uint32_t argsAt, uint32_t returnPoint) {
        // The host stack is bounded too: when this frame lies below stackFloor_, deep recursion
        // raises the symbols-full error at the body's start.
        if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < in.stackFloor_)
            in.raise_at(kErrSymbolsFull, f.body->start);
        const uint32_t frame = in.symbolTop_;
        const size_t n = f.paramCount;
        const uint32_t bytes = static_cast<uint32_t>(n * record::kSize);
        // The fast path needs room for all n records at once above the data top. Example: with n =
        // 2, parameter 0's record goes at frame - kSize and parameter 1's at frame - 2*kSize. Each
        // record gets its value from cell argsAt + 4j.
        if (n != 0 && in.symbolTop_ >= in.dataTop_ + static_cast<uint64_t>(bytes)) {
            // Room for every record: they are entered as one block.
            uint8_t *const block = in.block_.get();
            const uint8_t *image = f.frameImage.data() + bytes;
            for (size_t j = 0; j < n; ++j) {
                uint8_t *r = block + frame - (j + 1) * record::kSize;
                image -= record::kSize;
                std::memcpy(r, image, record::kSize);
                std::memcpy(r + record::kValue, block + argsAt + 4 * j, 4);
            }
            in.symbolTop_ = frame - bytes;
        } else {
            // No parameters, or the records that fit and then the error at the first that does not.
            for (size_t j = 0; j < n; ++j) {
                const decoded::Param &p = f.params[j];
                add_record(in, p.name, p.type, p.level, in.cell(argsAt + 4 * static_cast<uint32_t>(j)));
            }
        }
        // The argument cells are released now that their values are in the records.
        in.dataTop_ = argsAt;
        const uint32_t callerScope = in.scope_;
        uint8_t *const callerFrame = in.frame_;
        // A handover already set in the caller is saved and cleared for the callee, then restored
        // after the return. Without the restore it would be lost.
        const bool handingOver = in.deopt_;
        in.scope_ = frame;
        in.frame_ = in.block_.get() + frame;
        in.deopt_ = false;
        if (in.debug_) [[unlikely]]
            in.debug_->frames.push_back(DebugFrame{f.definition, frame, static_cast<int32_t>(n)});
        // A body without declarations runs in this frame too.
        const Stmt &body = *f.body;
        // A block body without declarations runs inline here: one host frame fewer per call, which
        // matters most for recursion.
        if (body.kind == Statement::Block && body.c->declarations.empty()) {
            if (f.returnsInFrame)
                plain_statements<true, true, true>(in, body);
            else
                plain_statements<true, true>(in, body);
        } else
            body.exec(in, body);
        // A frame ended by a script error stays on the debugger's stack, as the token interpreter's.
        if (in.debug_) [[unlikely]]
            in.debug_->frames.pop_back();
        // The caller's frame is restored and the callee's records are released. Return and break
        // flags are cleared, so a return ends only this call. The cursor goes to the return point.
        in.scope_ = callerScope;
        in.frame_ = callerFrame;
        release(in, frame);
        in.returnFlag_ = false;
        in.breakFlag_ = false;
        in.cursor_ = returnPoint;
        in.deopt_ = in.deopt_ || handingOver;
        return in.returnValue_;
    }

    // ---- statements ----
    static void empty(In &, const Stmt &) {}

    // An expression statement discards the value and makes its stop test after the expression.
    static void expression(In &in, const Stmt &s) {
        const Expr &e = *s.e;
        e.value(in, e);
        if (e.mayDeopt && in.deopt_)
            return Run::expression_statement(in);
        in.poll_at(e.end);
    }

    // The value is stored only after the stop test at the expression's end. Then the return flag
    // is raised for the enclosing statements to see.
    [[gnu::always_inline]] static inline void return_value(In &in, const Stmt &s) {
        if (s.e) {
            const Expr &e = *s.e;
            const int32_t v = e.value(in, e);
            if (e.mayDeopt && in.deopt_)
                return Run::return_statement(in);
            in.poll_at(e.end);
            in.returnValue_ = v;
        }
        in.returnFlag_ = true;
    }

    // return of a 4-byte local or of a constant: nothing to hand over, no error to raise.
    template <class R>
    static void return_operand(In &in, const Stmt &s) {
        // A constant or 4-byte local cannot raise or hand over, so no deopt_ test is needed.
        const int32_t v = R::get(in, *s.e);
        in.poll_at(s.e->end);
        in.returnValue_ = v;
        in.returnFlag_ = true;
    }

    // Only raises the flag: the enclosing block's loop and the loop function test it through
    // mayStop.
    static void break_loop(In &in, const Stmt &) { in.breakFlag_ = true; }

    static void block(In &in, const Stmt &s) {
        // The mark holds the block's '{' and both tops, so that a handover can finish the block
        // from the tokens and release what it entered.
        const Compound &k = *s.c;
        const In::BlockMark mark{k.open, in.dataTop_, in.symbolTop_};
        for (const Declaration &d : k.declarations) {
            declaration(in, d, mark);
            if (d.mayDeopt && in.deopt_)
                return;   // the declaration finished the block from the tokens
        }
        // A call made while the break flag is set (from an else clause after a break) enters its
        // body's declarations and runs none of its statements; an initialiser's call clears it.
        if (in.breakFlag_ || in.returnFlag_)
            return release_block(in, mark);
        // After each statement, deopt_ is tested only where the statement may hand over, and the
        // flags only where it may break or return.
        for (const Stmt *c : std::span(k.list, k.count)) {
            c->exec(in, *c);
            if (c->mayDeopt && in.deopt_)
                return in.block_rest(mark);
            if (c->mayStop && (in.breakFlag_ || in.returnFlag_))
                break;
        }
        release_block(in, mark);
    }
    // A block without declarations: its statements leave the data and symbol tops as they found
    // them (calls and inner blocks release their own), so there is nothing to release.
    // Deopt, Stop: whether a statement of the block can hand over or stop it, so that a block
    // that has neither tests for neither after each statement.
    template <bool Deopt, bool Stop>
    static void plain_block(In &in, const Stmt &s) { plain_statements<Deopt, Stop>(in, s); }
    // Body: the statements of a called function's body, whose general return runs in the call's own
    // frame: a recursive call then costs one host frame fewer per level.
    template <bool Deopt, bool Stop, bool Body = false>
    [[gnu::always_inline]] static inline void plain_statements(In &in, const Stmt &s) {
        // The tops are taken only to build a mark for block_rest after a handover.
        const uint32_t dataTop = in.dataTop_, symbolTop = in.symbolTop_;
        if (in.breakFlag_ || in.returnFlag_)
            return;
        const Compound &k = *s.c;
        for (const Stmt *c : std::span(k.list, k.count)) {
            // A return statement is run through the inlined return_value when Body is set, rather
            // than by an indirect call.
            if (Body && c->exec == &return_value)
                return_value(in, *c);
            else
                c->exec(in, *c);
            if (Deopt && c->mayDeopt && in.deopt_)
                return in.block_rest(In::BlockMark{k.open, dataTop, symbolTop});
            if (Stop && c->mayStop && (in.breakFlag_ || in.returnFlag_))
                break;
        }
    }
    // Records are released first, so the name index learns of the new symbol top, then the data
    // top returns.
    static void release_block(In &in, const In::BlockMark &mark) {
        release(in, mark.symbolTop);
        in.dataTop_ = mark.dataTop;
    }

    // The name index is told the new top only while it is enabled and valid.
    static void release(In &in, uint32_t top) {
        in.symbolTop_ = top;
        if (!in.indexDisabled_ && in.index_.valid())
            in.index_.released(top);
    }

    // ---- folded statements ----
    struct UpdateConst {
        // The Update record holds the operand as a plain number: a constant here, a local's k in
        // UpdateLocal.
        static int32_t get(In &, int32_t k) { return k; }
    };
    struct UpdateLocal {
        static int32_t get(In &in, int32_t k) { return load32(in.frame_ - k); }
    };
    template <uint8_t Width, bool Global, uint8_t Op, class R>
    static void update(In &in, const Stmt &s) {
        const Update &u = s.u;
        uint8_t *p = Global ? in.block_.get() + u.target : in.frame_ - u.target;
        int32_t v;
        // '=' stores the operand; every other form reads the old value and combines it. Only +=,
        // -=, *= and the step occur.
        if constexpr (Op == '=') {
            v = R::get(in, u.operand);
        } else {
            // A char combines in 8 bits: the low byte of the 32-bit result.
            const int32_t old = Width == 1 ? p[0] : load32(p);
            // A step's operand is its signed size, added as it stands. Example: i-- on an int adds
            // -1.
            const int32_t r = Op == tok::kIncrement ? u.operand : R::get(in, u.operand);
            v = Op == tok::kSubAssign ? wrap_sub(old, r) : Op == tok::kMulAssign ? wrap_mul(old, r) : wrap_add(old, r);
        }
        // Example: a char holding 250 with += 10 computes 260 and stores the low byte, 4.
        if (Width == 1)
            p[0] = static_cast<uint8_t>(v);
        else
            store32(p, v);
        // The stop test at u.after replaces the one the expression statement would make at its
        // end.
        in.poll_at(u.after);
    }
    template <ExecFn F>
    static void debugged_as(In &in, const Stmt &s) {
        // Under a debug session, a statement where the run would stop is run by Run::statement
        // from the tokens, so the stop happens there.
        if (in.debug_stops_at(s.start)) [[unlikely]]
            return Run::statement(in, s);
        F(in, s);
    }
    template <bool Debug, uint8_t Width, bool Global, uint8_t Op>
    static ExecFn update_for(const Update &u) {
        // A step never reads a local operand: its operand is the step size.
        if constexpr (Op == tok::kIncrement) {
            constexpr ExecFn f = &update<Width, Global, Op, UpdateConst>;
            return Debug ? &debugged_as<f> : f;
        } else if (u.local) {
            constexpr ExecFn f = &update<Width, Global, Op, UpdateLocal>;
            return Debug ? &debugged_as<f> : f;
        } else {
            constexpr ExecFn f = &update<Width, Global, Op, UpdateConst>;
            return Debug ? &debugged_as<f> : f;
        }
    }
    // Any op that is not '=', +=, -= or *= is treated as a step, so an Update's increment or
    // decrement token lands in the default case.
    template <bool Debug, uint8_t Width, bool Global>
    static ExecFn update_op(const Update &u) {
        switch (u.op) {
        case '=': return update_for<Debug, Width, Global, '='>(u);
        case tok::kAddAssign: return update_for<Debug, Width, Global, tok::kAddAssign>(u);
        case tok::kSubAssign: return update_for<Debug, Width, Global, tok::kSubAssign>(u);
        case tok::kMulAssign: return update_for<Debug, Width, Global, tok::kMulAssign>(u);
        default: return update_for<Debug, Width, Global, tok::kIncrement>(u);
        }
    }
    template <bool Debug = false>
    static ExecFn update_fn(const Update &u) {
        if (u.width == 1)
            return u.global ? update_op<Debug, 1, true>(u) : update_op<Debug, 1, false>(u);
        return u.global ? update_op<Debug, 4, true>(u) : update_op<Debug, 4, false>(u);
    }

    // ---- conditions and steps of loops and ifs ----
    // Any condition: its node's function.
    struct AnyTest {
        // The general condition: whatever node function Run::choose gave it.
        static int32_t get(In &in, const Expr &c) { return c.value(in, c); }
    };
    // A comparison of a 4-byte local with a constant or another local, read in place.
    template <class Op, class R>
    struct CompareLocal {
        // Reads the local straight from the frame and applies the comparison. The right side is
        // read by R, as a constant or a 4-byte local.
        static int32_t get(In &in, const Expr &c) { return Op::apply(in, c, load32(in.frame_ - c.a->k), R::get(in, *c.b)); }
    };
    // A comparison of any operands that cannot hand over, in the statement's frame.
    template <class Op, class L, class R>
    struct Compare {
        static int32_t get(In &in, const Expr &c) {
            // Neither side may hand over here, so the operands are taken left to right with no
            // deopt_ test in between.
            const int32_t l = L::get(in, *c.a);   // left to right: either may have effects or fail
            return Op::apply(in, c, l, R::get(in, *c.b));
        }
    };
    struct AnyStep {
        // The step's value is discarded; only its effect counts.
        static void run(In &in, const Expr &e) { e.value(in, e); }
    };
    // ++ or -- of a 4-byte local whose value is not used.
    struct LocalStep {
        static void run(In &in, const Expr &e) {
            // e.scale holds the step's signed size. No stop test here: for_loop makes it after the
            // step.
            uint8_t *p = in.frame_ - e.a->k;
            store32(p, wrap_add(load32(p), e.scale));
        }
    };

    // The statement an if runs: its function, or for a return, the return itself in the if's frame.
    struct AnyThen {
        // AnyThen runs the branch through its statement function. ReturnThen and ReturnOperandThen
        // run a return inline in the if's frame.
        static void run(In &in, const Stmt &b) { b.exec(in, b); }
    };
    struct ReturnThen {
        static void run(In &in, const Stmt &b) { return_value(in, b); }
    };
    template <class R>
    struct ReturnOperandThen {
        static void run(In &in, const Stmt &b) { return_operand<R>(in, b); }
    };

    template <class Test = AnyTest, class Then = AnyThen>
    static void if_else(In &in, const Stmt &s) {
        // A handover in the condition passes the whole if to Run::if_condition.
        const Expr &c = *s.e;
        const int32_t condition = Test::get(in, c);
        if (c.mayDeopt && in.deopt_)
            return Run::if_condition(in);
        in.poll_at(c.end);
        const Stmt &body = *s.c->body;
        const Stmt *otherwise = s.c->otherwise;
        // After the then branch, a handover goes to if_after_then. A return leaves at once,
        // without passing over the else. Otherwise Run::skip passes over the else branch.
        if (condition != 0) {
            Then::run(in, body);
            if (body.mayDeopt && in.deopt_)
                return in.if_after_then();
            if (in.returnFlag_)
                return;
            if (otherwise)
                Run::skip(in, *otherwise);
        } else {
            // A false condition passes over the then branch with Run::skip before the else runs. A
            // handover in the else without a return set goes on through if_else_clauses.
            Run::skip(in, body);
            if (otherwise) {
                otherwise->exec(in, *otherwise);
                if (otherwise->mayDeopt && in.deopt_ && !in.returnFlag_)
                    in.if_else_clauses();
            }
        }
    }

    template <class Test = AnyTest>
    static void while_loop(In &in, const Stmt &s) {
        const Expr &c = *s.e;
        const Stmt &body = *s.c->body;
        // The break flag is cleared on entry and again on exit, so a break inside ends only this
        // loop. A return flag stays set for the caller.
        in.breakFlag_ = false;
        in.poll_at(s.c->open);
        for (;;) {
            const int32_t condition = Test::get(in, c);
            if (c.mayDeopt && in.deopt_)
                return Run::while_condition(in, s);
            in.poll_at(c.end);
            // A false condition passes over the body once with Run::skip before the loop ends.
            if (condition == 0) {
                Run::skip(in, body);
                break;
            }
            body.exec(in, body);
            if (body.mayDeopt && in.deopt_) {
                // A handover in the body: if it ended with a break or return, only the break flag
                // is cleared. Otherwise in.while_loop restarts the loop from the tokens at its
                // '('.
                if (in.breakFlag_ || in.returnFlag_)
                    in.breakFlag_ = false;
                else
                    in.while_loop(s.c->open);
                return;
            }
            if (body.mayStop && (in.breakFlag_ || in.returnFlag_))
                break;
            // A stop test after every pass of the body, at its end.
            in.poll_now(body.end);
        }
        in.breakFlag_ = false;
    }

    // ExprBody: the body is an expression statement, run without its statement function.
    template <class Test = AnyTest, class Step = AnyStep, bool ExprBody = false>
    static void for_loop(In &in, const Stmt &s) {
        const Compound &k = *s.c;
        // The initialiser runs once, with a stop test at its end, before the loop.
        if (k.init) {
            const Expr &e = *k.init;
            e.value(in, e);
            if (e.mayDeopt && in.deopt_)
                return Run::for_init(in, s);
            in.poll_at(e.end);
        }
        const Stmt &body = *k.body;
        const Expr *const step = k.step;
        const uint32_t bodyAt = k.bodyAt;
        in.breakFlag_ = false;
        for (;;) {
            // Each pass begins with a stop test at the body's position, before the condition.
            in.poll_now(bodyAt);
            // A for without a condition runs until a break or return.
            if (s.e) {
                const Expr &c = *s.e;
                const int32_t condition = Test::get(in, c);
                if (c.mayDeopt && in.deopt_)
                    return Run::for_condition(in, s);
                in.poll_at(c.end);
                if (condition == 0)
                    break;
            }
            // With ExprBody, an expression-statement body runs through expression directly, saving
            // an indirect call per pass.
            if constexpr (ExprBody)
                expression(in, body);
            else
                body.exec(in, body);
            if (body.mayDeopt && in.deopt_)
                return Run::for_body(in, s);
            if (body.mayStop && (in.breakFlag_ || in.returnFlag_))
                break;
            // The step runs after the body and before the next condition, with its own stop test
            // at its end.
            if (step) {
                const Expr &e = *step;
                Step::run(in, e);
                if (e.mayDeopt && in.deopt_)
                    return Run::for_step(in, s);
                in.poll_at(e.end);
            }
        }
        // On every exit, by a false condition, a break or a return, the body is passed over once
        // with Run::skip.
        Run::skip(in, body);
        in.breakFlag_ = false;
    }

    // ---- declarations ----
    static uint32_t add_record(In &in, uint32_t name, uint8_t type, uint8_t level, int32_t value) {
        // A record needs its full size above the data top. When it does not fit, the symbols-full
        // error is raised at the name.
        if (in.symbolTop_ < in.dataTop_ + record::kSize)
            in.raise_at(kErrSymbolsFull, name);
        in.symbolTop_ -= record::kSize;
        uint8_t *p = in.block_.get() + in.symbolTop_;
        // The record is zeroed first, so every field not set below starts at 0.
        std::fill(p, p + record::kSize, uint8_t{0});
        // The name field holds the script address one past the identifier token's position.
        store32(p + record::kName, static_cast<int32_t>(in.base_ + name + 1));
        store32(p + record::kValue, value);
        p[record::kType] = type;
        p[record::kLevel] = level;
        return in.symbolTop_;
    }

    static void declaration(In &in, const Declaration &d, const In::BlockMark &mark) {
        // Each declarator's record is entered before its initialiser runs. A later declarator and
        // the initialiser itself therefore see the name.
        for (const Declarator &item : d.items) {
            const uint32_t rec = add_record(in, item.name, item.type, item.level, 0);
            uint8_t *r = in.block_.get() + rec;
            switch (item.form) {
            case Declarator::Form::Plain:
                break;
            case Declarator::Form::Unsized:
                // An unsized array gets one pointer level more and no storage.
                r[record::kLevel] = static_cast<uint8_t>(item.level + 1);
                break;
            case Declarator::Form::Scalar: {
                const int32_t v = item.value->value(in, *item.value);
                if (item.value->mayDeopt && in.deopt_)
                    return Run::declaration(in, item, Run::DeclarationPart::Scalar, rec, mark, 0, 0, 0);
                in.poll_at(item.value->end);
                store32(r + record::kValue, v);
                break;
            }
            case Declarator::Form::Array:
                if (!array(in, item, rec, mark))
                    return;
                break;
            }
        }
    }

    // A local array: its size, storage (not cleared) and initialiser. False after a handover.
    static bool array(In &in, const Declarator &item, uint32_t rec, const In::BlockMark &mark) {
        const Expr &size = *item.size;
        const int32_t count = size.value(in, size);
        if (size.mayDeopt && in.deopt_) {
            Run::declaration(in, item, Run::DeclarationPart::Size, rec, mark, 0, 0, 0);
            return false;
        }
        in.poll_at(size.end);
        // Only a char with no pointer level has 1-byte elements. Example: char buf[10] takes 10
        // bytes, rounded to 12; int a[3] takes 12.
        const int64_t element = (item.type == kTypeChar && item.level == 0) ? 1 : 4;
        const int64_t bytes = element * count;
        // A zero or negative size raises the array-size error, a size larger than the whole block
        // the data-full error. Both are reported after the size expression.
        if (bytes <= 0)
            in.raise_at(kErrArraySize, size.end);
        if (bytes > in.size_)
            in.raise_at(kErrDataFull, size.end);
        const uint32_t rounded = static_cast<uint32_t>((bytes + 3) & ~int64_t{3});
        // As with the argument cells, at least one byte must stay free below the symbol top.
        if (static_cast<uint64_t>(in.dataTop_) + rounded >= in.symbolTop_)
            in.raise_at(kErrDataFull, size.end);
        const uint32_t storage = in.dataTop_;
        in.dataTop_ += rounded;
        uint8_t *r = in.block_.get() + rec;
        // The record's value becomes the storage's script address, and its level goes up by one.
        // The storage is not cleared.
        store32(r + record::kValue, static_cast<int32_t>(in.base_ + storage));
        r[record::kLevel] = static_cast<uint8_t>(item.level + 1);
        // Under a debug session, the array's address, level and element count are noted for the
        // debugger.
        if (in.debug_) [[unlikely]]
            in.debug_->arrays[rec] = DebugArray{static_cast<int32_t>(in.base_ + storage), static_cast<uint8_t>(item.level + 1), count};
        const bool byteElements = element == 1;
        switch (item.init) {
        case Declarator::Init::None:
            break;
        case Declarator::Init::List:
            for (size_t n = 0; n < item.list.size(); ++n) {
                const Expr &e = *item.list[n];
                // Each element is evaluated before the count check. Example: int a[2] = {1, 2, 3}
                // evaluates 3, then raises the array-size error at its end.
                const int32_t v = e.value(in, e);
                if (e.mayDeopt && in.deopt_) {
                    Run::declaration(in, item, Run::DeclarationPart::Element, rec, mark, count, storage, n);
                    return false;
                }
                in.poll_at(e.end);
                if (static_cast<int64_t>(n) >= count)
                    in.raise_at(kErrArraySize, e.end);
                uint8_t *p = in.block_.get() + storage + n * (byteElements ? 1 : 4);
                if (byteElements)
                    *p = static_cast<uint8_t>(v);
                else
                    store32(p, v);
            }
            break;
        case Declarator::Init::String: {
            // The string must fit with its terminating zero. Example: char s[5] = "hello" needs 6
            // bytes and raises at the string token.
            const std::string_view text = in.text_at(item.string + 1);
            if (static_cast<int64_t>(text.size()) + 1 > count)
                in.raise_at(kErrArraySize, item.string);
            uint8_t *p = in.block_.get() + storage;
            std::copy(text.begin(), text.end(), p);
            p[text.size()] = 0;
            break;
        }
        case Declarator::Init::Address: {
            const Expr &e = *item.value;
            // The expression's value replaces the record's address; the storage already allocated
            // stays reserved until the block ends.
            const int32_t v = e.value(in, e);
            if (e.mayDeopt && in.deopt_) {
                Run::declaration(in, item, Run::DeclarationPart::Address, rec, mark, 0, 0, 0);
                return false;
            }
            in.poll_at(e.end);
            store32(r + record::kValue, v);
            break;
        }
        }
        return true;
    }

    // Under a debug session every statement but the body first asks whether the run stops there.
    // A folded statement has no general function: update_fn picks its own.
    static constexpr ExecFn kStatements[] = {&empty, &expression, &block, &if_else<>, &while_loop<>, &for_loop<>,
                                             &break_loop, &return_value, &empty};

    // The statement functions for the commonest shapes: a condition comparing a local, a step of
    // a local.
    static bool is_local4(const Expr &e) { return e.node == Node::Local && e.width == 4; }
    // pick.operator()<Op>() for the comparison operator `token`; null for any other operator.
    template <class Pick>
    static ExecFn by_comparison(uint8_t token, Pick &pick) {
        // Only the six comparisons return a function. Any other operator gives null, and the
        // caller falls back to a general one.
        switch (token) {
        case '<': return pick.template operator()<Less>();
        case '>': return pick.template operator()<Greater>();
        case tok::kLessEqual: return pick.template operator()<LessEqual>();
        case tok::kGreaterEqual: return pick.template operator()<GreaterEqual>();
        case tok::kEqual: return pick.template operator()<Equal>();
        case tok::kNotEqual: return pick.template operator()<NotEqual>();
        default: return nullptr;
        }
    }
    template <template <class> class Stmt_>
    static ExecFn with_test(const Expr *c) {
        // Only a comparison whose left side is a 4-byte local and whose right side is a constant
        // or a 4-byte local qualifies. Example: i < 10 and i < n qualify; 10 > i returns null.
        if (!c || c->node != Node::Binary || c->difference || !is_local4(*c->a) ||
            (c->b->node != Node::Constant && !is_local4(*c->b)))
            return nullptr;
        const bool constant = c->b->node == Node::Constant;
        auto pick = [&]<class Op>() -> ExecFn {
            return constant ? &Stmt_<CompareLocal<Op, FromConst>>::run : &Stmt_<CompareLocal<Op, FromLocal>>::run;
        };
        return by_comparison(c->token, pick);
    }
    template <class Then>
    struct IfThen {
        template <class Test>
        struct With {
            static void run(In &in, const Stmt &s) { if_else<Test, Then>(in, s); }
        };
    };
    template <class Then>
    static ExecFn if_with(const Stmt &s) {
        const ExecFn fn = with_test<IfThen<Then>::template With>(s.e);
        return fn ? fn : &if_else<AnyTest, Then>;
    }
    static ExecFn if_fn(const Stmt &s) {
        // An if whose branch is not a return takes the wider with_compare choice. One whose branch
        // is a return takes only with_test, through if_with, with the return inlined.
        const Stmt &b = *s.c->body;
        if (b.kind != Statement::Return) {
            const ExecFn fn = with_compare<IfThen<AnyThen>::template With>(s.e);
            return fn ? fn : &if_else<AnyTest, AnyThen>;
        }
        if (b.e && b.e->node == Node::Constant)
            return if_with<ReturnOperandThen<FromConst>>(s);
        if (b.e && is_local4(*b.e))
            return if_with<ReturnOperandThen<FromLocal>>(s);
        return if_with<ReturnThen>(s);
    }
    // Conditions comparing any operands that cannot hand over (an element, a sum...), for ifs and
    // whiles; loops of for keep the narrower choice, which their step multiplies.
    template <template <class> class Stmt_>
    static ExecFn with_compare(const Expr *c) {
        // No operand may hand over, since Compare tests no deopt_ between them. The narrow forms
        // of with_test are tried first.
        if (!c || c->node != Node::Binary || c->difference || c->a->mayDeopt || c->b->mayDeopt)
            return nullptr;
        if (const ExecFn fn = with_test<Stmt_>(c))
            return fn;
        const Operand r = operand(*c->b);
        auto pick = [&]<class Op>() -> ExecFn {
            // A local left side reaching here has a right side that with_test did not take, such
            // as a char local or an element. It is read as a node.
            if (is_local4(*c->a))
                return &Stmt_<Compare<Op, FromLocal, FromNode>>::run;   // a constant or local right side is taken above
            // The right side cannot be kHanding here, so the default case is a plain node.
            switch (r) {
            case kConst: return &Stmt_<Compare<Op, FromNode, FromConst>>::run;
            case kLocal: return &Stmt_<Compare<Op, FromNode, FromLocal>>::run;
            default: return &Stmt_<Compare<Op, FromNode, FromNode>>::run;
            }
        };
        return by_comparison(c->token, pick);
    }
    template <class Test>
    struct WhileWith {
        static void run(In &in, const Stmt &s) { while_loop<Test>(in, s); }
    };
    // += or -= of a constant or a 4-byte local into a 4-byte local whose value is not used.
    template <bool Add, class R>
    struct LocalAddStep {
        // The right operand is read before the local, then added or subtracted in place; the value
        // is not used.
        static void run(In &in, const Expr &e) {
            const int32_t r = R::get(in, *e.b);
            uint8_t *p = in.frame_ - e.a->k;
            store32(p, Add ? wrap_add(load32(p), r) : wrap_sub(load32(p), r));
        }
    };
    template <class Step, bool ExprBody>
    struct ForStepping {
        template <class Test>
        struct With {
            static void run(In &in, const Stmt &s) { for_loop<Test, Step, ExprBody>(in, s); }
        };
    };
    template <class Step>
    static ExecFn for_with(const Stmt &s) {
        // An expression-statement body gets the ExprBody form, which calls expression directly.
        if (s.c->body->kind == Statement::Expression)
            return with_test<ForStepping<Step, true>::template With>(s.e);
        return with_test<ForStepping<Step, false>::template With>(s.e);
    }
    static ExecFn for_fn(const Stmt &s) {
        const Expr *e = s.c->step;
        // A specialised for needs both a condition and a step whose target is a 4-byte local. Any
        // other shape returns null and gets the general for_loop.
        if (!s.e || !e || !is_local4(*e->a))
            return nullptr;
        // ++ or -- of the local becomes LocalStep, with its size in scale.
        if (e->node == Node::PreStep || e->node == Node::PostStep)
            return for_with<LocalStep>(s);
        // Only += and -= qualify among assignments, with a constant or 4-byte local right side.
        if (e->node != Node::Assign || (e->token != tok::kAddAssign && e->token != tok::kSubAssign))
            return nullptr;
        const bool add = e->token == tok::kAddAssign;
        if (e->b->node == Node::Constant)
            return add ? for_with<LocalAddStep<true, FromConst>>(s) : for_with<LocalAddStep<false, FromConst>>(s);
        if (is_local4(*e->b))
            return add ? for_with<LocalAddStep<true, FromLocal>>(s) : for_with<LocalAddStep<false, FromLocal>>(s);
        return nullptr;
    }
    static ExecFn statement_fn(const Stmt &s) {
        // A null result from any case leaves the general function for the statement's kind.
        ExecFn fn = nullptr;
        switch (s.kind) {
        case Statement::If: fn = if_fn(s); break;
        case Statement::While: fn = with_compare<WhileWith>(s.e); break;
        case Statement::For: fn = for_fn(s); break;
        case Statement::Block:
            // A block with declarations keeps the general block, which enters and releases them.
            if (!s.c->declarations.empty())
                break;
            // The block's own mayDeopt and mayStop pick which tests plain_statements makes after
            // each statement.
            fn = s.mayDeopt ? (s.mayStop ? &plain_block<true, true> : &plain_block<true, false>)
                            : (s.mayStop ? &plain_block<false, true> : &plain_block<false, false>);
            break;
        case Statement::Update: fn = update_fn(s.u); break;
        case Statement::Return:
            if (s.e && s.e->node == Node::Constant)
                fn = &return_operand<FromConst>;
            else if (s.e && is_local4(*s.e))
                fn = &return_operand<FromLocal>;
            break;
        default: break;
        }
        return fn ? fn : kStatements[static_cast<size_t>(s.kind)];
    }
    static void debugged(In &in, const Stmt &s) {
        // The general debugged statement: asks whether the run would stop at the statement's
        // start, and if so runs it from the tokens.
        if (in.debug_stops_at(s.start)) [[unlikely]]
            return Run::statement(in, s);
        // Otherwise runs the general function for its kind, not a specialised one.
        kStatements[static_cast<size_t>(s.kind)](in, s);
    }
};

// The script address an lvalue node stands for. Each node's effects are made as when it is
// evaluated, so a target is evaluated once.
uint32_t Run::address(In &in, const Expr &e) {
    switch (e.node) {
    case Node::Local: return in.base_ + in.scope_ - static_cast<uint32_t>(e.k);
    case Node::Global: return in.base_ + static_cast<uint32_t>(e.k);
    case Node::Index:
        if (e.a->node == Node::Global || e.a->node == Node::Local) {
            // The index may hand over: FromHanding makes element test deopt_ after it.
            const bool hands = e.b->mayDeopt;
            if (e.a->node == Node::Global)
                return hands ? Nodes::element<Nodes::GlobalBase, Nodes::FromHanding>(in, e)
                             : Nodes::element<Nodes::GlobalBase, Nodes::FromNode>(in, e);
            return hands ? Nodes::element<Nodes::LocalBase, Nodes::FromHanding>(in, e)
                         : Nodes::element<Nodes::LocalBase, Nodes::FromNode>(in, e);
        }
        return Nodes::element_any(in, e);
    case Node::Deref: return Nodes::deref_address(in, e);
    case Node::PreStep:
        if (e.a->node == Node::Local || e.a->node == Node::Global) {
            // A step on a variable: the step runs first, then the variable's address, which has no
            // effects, is taken.
            e.value(in, e);
            return address(in, *e.a);
        } else {
            int32_t ignored;
            // step_indirect returns the address of the stepped cell, so a prefix step through a
            // pointer serves as an lvalue directly.
            const bool handover = engine().executionMode == ExecutionMode::Handover;
            return handover ? Nodes::step_indirect<true, true>(in, e, ignored)
                            : Nodes::step_indirect<true, false>(in, e, ignored);
        }
    case Node::Assign: {
        // The assignment itself, then its target's address (evaluated again only for variables,
        // whose address has no effects).
        if (e.a->node == Node::Local || e.a->node == Node::Global) {
            // An assignment to a variable runs, then the variable's address is given; after a
            // handover 0 is returned.
            e.value(in, e);
            if (in.deopt_ && e.mayDeopt)
                return 0;
            return address(in, *e.a);
        }
        // Through an address: the target's address, then the right side, then the store. The same
        // order as assign_indirect, with the operator and mode chosen at run time.
        const uint32_t addr = address(in, *e.a);
        if (e.a->mayDeopt && in.deopt_)
            return static_cast<uint32_t>(assign_target(in, e));
        const int32_t r = e.b->value(in, *e.b);
        if (e.b->mayDeopt && in.deopt_)
            return static_cast<uint32_t>(assign_value(in, e, addr));
        const bool handover = engine().executionMode == ExecutionMode::Handover;
        switch (e.token) {
#define VTX_ASSIGN_AT(op)                                                                              \
    case op:                                                                                           \
        handover ? Nodes::assign_at<op, true>(in, e, addr, r) : Nodes::assign_at<op, false>(in, e, addr, r); \
        break;
            VTX_ASSIGN_AT('=')
            VTX_ASSIGN_AT(tok::kAddAssign)
            VTX_ASSIGN_AT(tok::kSubAssign)
            VTX_ASSIGN_AT(tok::kMulAssign)
            VTX_ASSIGN_AT(tok::kDivAssign)
            VTX_ASSIGN_AT(tok::kModAssign)
#undef VTX_ASSIGN_AT
        }
        // After a handover in the store, 0 is returned; the token finish carries on.
        return in.deopt_ ? 0 : addr;
    }
    default:
        return 0;   // not an lvalue: the decoder never asks
    }
}

void Run::choose(Function &f, bool handover, bool debugging) {
    using N = Nodes;
    // The operand code is stored for every node, for the arguments loop. The value function is
    // chosen from the node's own shape and its children's. Nodes are visited in the order made,
    // and no choice depends on another node's function.
    for (Expr &e : f.exprs) {
        e.operand = N::operand(e);
        switch (e.node) {
        case Node::Constant: e.value = &N::constant; break;
        case Node::Local: e.value = e.width == 1 ? &N::variable<N::LocalVar<1>> : &N::variable<N::LocalVar<4>>; break;
        case Node::Global: e.value = e.width == 1 ? &N::variable<N::GlobalVar<1>> : &N::variable<N::GlobalVar<4>>; break;
        case Node::Index:
            if (e.a->node == Node::Global)
                e.value = N::index_for<N::GlobalBase>(N::operand(*e.b));
            else if (e.a->node == Node::Local)
                e.value = N::index_for<N::LocalBase>(N::operand(*e.b));
            else
                e.value = &N::index_any;
            break;
        case Node::Deref: e.value = &N::deref; break;
        case Node::AddressOf: e.value = &N::address_of; break;
        case Node::Not: e.value = &N::logical_not; break;
        case Node::Negate: e.value = &N::negate; break;
        case Node::PreStep:
        case Node::PostStep: {
            const bool pre = e.node == Node::PreStep;
            const Expr &t = *e.a;
            if (t.node == Node::Local || t.node == Node::Global) {
                const bool local = t.node == Node::Local, byte = t.width == 1;
                if (pre)
                    e.value = local ? (byte ? &N::step_variable<N::LocalVar<1>, true> : &N::step_variable<N::LocalVar<4>, true>)
                                    : (byte ? &N::step_variable<N::GlobalVar<1>, true> : &N::step_variable<N::GlobalVar<4>, true>);
                else
                    e.value = local ? (byte ? &N::step_variable<N::LocalVar<1>, false> : &N::step_variable<N::LocalVar<4>, false>)
                                    : (byte ? &N::step_variable<N::GlobalVar<1>, false> : &N::step_variable<N::GlobalVar<4>, false>);
            } else if (pre) {
                // A step through an address takes the Handover form in Handover mode, so that each
                // counts as a handover point.
                e.value = handover ? &N::step<true, true> : &N::step<true, false>;
            } else {
                e.value = handover ? &N::step<false, true> : &N::step<false, false>;
            }
            break;
        }
        case Node::Binary: e.value = N::binary_fn(e); break;
        case Node::Assign: e.value = N::assignment_fn(e, handover); break;
        case Node::Call:
            if (e.callee.kind == kKindScript)
                e.value = handover ? &N::call_script<true> : &N::call_script<false>;
            else
                e.value = handover ? &N::call_intrinsic<true> : &N::call_intrinsic<false>;
            break;
        }
    }
    for (Stmt &s : f.stmts) {
        // Statements get their specialised function first; a debug session then replaces it.
        s.exec = N::statement_fn(s);
        // The function's body is no statement of its own: the call enters it. Its statements may
        // all hand over under a debug session.
        if (debugging && &s == f.body && s.exec != &N::block)
            s.exec = &N::plain_block<true, true>;
        // Every other statement asks for a stop first, and is marked mayDeopt, because
        // Run::statement may finish it from the tokens. Its parent then tests deopt_ after it.
        if (debugging && &s != f.body) {
            s.exec = s.kind == Statement::Update ? N::update_fn<true>(s.u) : &N::debugged;
            s.mayDeopt = true;
        }
    }
    // True when a top-level statement of the body runs the general return_value, so enter runs
    // those inline. Under a debug session they run through debugged, and the flag stays false.
    f.returnsInFrame = false;
    if (f.body && f.body->kind == Statement::Block)
        for (const Stmt *s : std::span(f.body->c->list, f.body->c->count))
            f.returnsInFrame = f.returnsInFrame || s->exec == &N::return_value;
}

// Makes the stop tests that passing over a statement's tokens would make, with the cursor at each
// point, without running anything. Expressions get their index tests and end test. An Update gets
// its single test, an if both branches' tests, and a loop only its body's.
void Run::skip_polls(In &in, const Stmt &s) {
    switch (s.kind) {
    case Statement::Expression:
    case Statement::Return:
        if (s.e) {
            expression_polls(in, *s.e);
            in.poll_at(s.e->end);
        }
        break;
    case Statement::Update: in.poll_at(s.u.after); break;
    case Statement::If:
        skip_polls(in, *s.c->body);
        if (s.c->otherwise)
            skip_polls(in, *s.c->otherwise);
        break;
    case Statement::While:
    case Statement::For: skip_polls(in, *s.c->body); break;
    default: break;   // a block is passed over by its brackets
    }
}

// One test after every index, in the order the skip parse reads them (a call's arguments are passed
// over by brackets).
void Run::expression_polls(In &in, const Expr &e) {
    // Children first, left before right, then an index's own test. Example: a[b[i]] tests after i,
    // then after b[i].
    if (e.a)
        expression_polls(in, *e.a);
    if (e.b)
        expression_polls(in, *e.b);
    if (e.node == Node::Index)
        in.poll_at(e.b->end);
}

// Builds the records a call copies in one block. Parameter j lies at (n-1-j)*kSize, so the first
// parameter is highest. Example: n = 3 puts parameter 0 at 2*kSize and parameter 2 at 0. Names are
// stored as in add_record, value fields stay 0.
void Run::frame_image(In &in, Function &f) {
    const size_t n = f.params.size();
    f.paramCount = static_cast<uint32_t>(n);
    f.frameImage.assign(n * record::kSize, 0);
    for (size_t j = 0; j < n; ++j) {
        const Param &p = f.params[j];
        uint8_t *r = f.frameImage.data() + (n - 1 - j) * record::kSize;
        store32(r + record::kName, static_cast<int32_t>(in.base_ + p.name + 1));
        r[record::kType] = p.type;
        r[record::kLevel] = p.level;
    }
}

// ---- entering decoded bodies ----

int32_t Interpreter::run_decoded(const decoded::Function &f, uint32_t argsAt, uint32_t returnPoint) {
    // The token interpreter's entry to a decoded body runs the same enter as a decoded call.
    return Nodes::enter(*this, f, argsAt, returnPoint);
}

void Interpreter::raise_at(int32_t code, uint32_t pos) {
    // The cursor is moved to pos first, so the error is reported where the token interpreter's
    // cursor would stand.
    cursor_ = pos;
    raise_error(code);
}

} // namespace vtx
