// decoded_run.h - running decoded bodies (decoded_run.cpp) and handing a frame back to the token
// interpreter (handover.cpp). Engine-internal.
//
// Every node function returns the taken value of its node. When a frame must finish from the
// tokens (the interpreter's deopt_ flag), the node that notices it finishes its own grammar
// routines from the tokens, leaves its record (not taken) in pending_ and returns; each parent
// then does the same with the rest of its routines, up to the statements and the function's body.
#pragma once

#include "decoded.h"
#include "interpreter.h"

#include <cstddef>

namespace vtx {

struct Run {
    using In = Interpreter;
    using Expr = decoded::Expr;
    using Stmt = decoded::Stmt;

    // ---- node functions (decoded_run.cpp) ----
    static void choose(decoded::Function &f, bool handover, bool debugging);
    static uint32_t address(In &in, const Expr &e);
    static void frame_image(In &in, decoded::Function &f);
    // A statement passed over tests the stop request where the skip parse would; only an armed
    // test can do anything, so the places are looked up in the tree only then.
    static void skip(In &in, const Stmt &s) {
#ifndef VTX_STEP_BUDGET
        if (!in.pollArmed_) [[likely]]
            return;
#endif
        skip_polls(in, s);
    }
    static void skip_polls(In &in, const Stmt &s);
    static void expression_polls(In &in, const Expr &e);

    // The record the token interpreter would hold for a node with this value (or address).
    static Value record(const Expr &e, int32_t value) { return Value{value, e.type, e.level, e.lvalue, e.callee}; }

    // ---- handing over (handover.cpp) ----
    // The node's own work is done and the rest of its routines comes from the tokens.
    static int32_t finish(In &in, const Expr &e, Value v);
    // A call or a store asked for the handover: the cursor stands where the interpreter's would.
    static void origin(In &in, uint32_t pos, uint32_t last);
    static int32_t binary_left(In &in, const Expr &e);
    static int32_t binary_right(In &in, const Expr &e, int32_t left);
    static int32_t assign_target(In &in, const Expr &e);
    static int32_t assign_value(In &in, const Expr &e, uint32_t addr);
    static int32_t assign_stored(In &in, const Expr &e, uint32_t addr);
    static int32_t unary_operand(In &in, const Expr &e);
    static int32_t step_stored(In &in, const Expr &e, uint32_t addr, int32_t old);
    static int32_t post_operand(In &in, const Expr &e);
    static int32_t index_base(In &in, const Expr &e);
    static int32_t index_index(In &in, const Expr &e, Value base);
    static int32_t call_argument(In &in, const Expr &e, int32_t target, uint32_t argsAt, size_t k, uint32_t cellAt);
    static int32_t call_done(In &in, const Expr &e, int32_t result);

    // A debug session stops at this statement: it runs from the tokens, and so does the rest of
    // its frame.
    static void statement(In &in, const Stmt &s);
    static void expression_statement(In &in);
    static void return_statement(In &in);
    static void if_condition(In &in);
    static void while_condition(In &in, const Stmt &s);
    static void for_init(In &in, const Stmt &s);
    static void for_condition(In &in, const Stmt &s);
    static void for_body(In &in, const Stmt &s);
    static void for_step(In &in, const Stmt &s);
    static void for_step_and_loop(In &in, const Stmt &s);

    // A declarator's size or initialiser handed over: the declaration and then the block finish
    // from the tokens.
    enum class DeclarationPart : uint8_t { Size, Scalar, Element, Address };
    static void declaration(In &in, const decoded::Declarator &item, DeclarationPart part, uint32_t rec,
                            const In::BlockMark &mark, int32_t count, uint32_t storage, size_t element);

    // The Handover execution mode: every Nth call or store hands over.
    static void handover_point(In &in);
};

} // namespace vtx
