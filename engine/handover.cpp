// handover.cpp - a decoded frame finishes from the token stream.
//
// When a decoded body must not go on (its code may have changed, the memory range was lost, or a
// test asks for it), the node that notices finishes what its grammar routine still had to do by
// calling the token interpreter's routines from that point on, with the record the interpreter
// would have built; then the tails of the routines that passed the node through; then its parent
// does the same. The statements and the body follow, and the rest of the call runs from the tokens.
#include "arithmetic.h"
#include "decoded_run.h"
#include "engine_state.h"

#include <span>

namespace vtx {

using namespace decoded;

int32_t Run::finish(In &in, const Expr &e, Value v) {
    for (const TailStep &t : std::span(e.tails, e.tailCount)) {
        switch (t.kind) {
        case Tail::Postfix: in.postfix_rest(v); break;
        case Tail::Binary: in.binary_tail(v, t.level, arith::kMultiplicative); break;
        case Tail::Assignment: in.assignment_tail(v); break;
        case Tail::CloseParen: in.expect(')'); break;
        }
    }
    in.pending_ = v;
    return 0;
}

void Run::origin(In &in, uint32_t pos, uint32_t last) {
    ++engine().decodingCounts.handovers;
    in.cursor_ = pos;
    in.previous_ = last;
    // The name index has not seen the records that decoded frames entered: it is built afresh.
    in.index_.invalidate();
}

void Run::statement(In &in, const Stmt &s) {
    origin(in, s.start, s.start);
    in.statement();
    in.deopt_ = true;
}

int32_t Run::binary_left(In &in, const Expr &e) {
    Value v = in.pending_;
    // A left operand that starts the precedence loop leaves the whole loop to do; a left operand
    // that is the loop's earlier operator has finished the loop itself.
    if (e.frameHead)
        in.binary_tail(v, e.frameLevel, arith::kMultiplicative);
    return finish(in, e, v);
}

int32_t Run::binary_right(In &in, const Expr &e, int32_t left) {
    Value right = in.pending_;
    Value v = record(*e.a, left);
    v.lvalue = false;
    in.binary_finish(v, e.token, left, right);
    // The precedence loop goes on after this operator, with only its level or looser ones.
    in.binary_tail(v, e.frameLevel, e.opLevel);
    return finish(in, e, v);
}

int32_t Run::assign_target(In &in, const Expr &e) {
    Value v = in.pending_;
    in.assignment_tail(v);
    return finish(in, e, v);
}

int32_t Run::assign_value(In &in, const Expr &e, uint32_t addr) {
    Value right = in.pending_;
    Value v = record(e, static_cast<int32_t>(addr));
    in.assignment_finish(v, e.token, right);
    return finish(in, e, v);
}

int32_t Run::assign_stored(In &in, const Expr &e, uint32_t addr) {
    origin(in, e.b->end, e.b->last);
    return finish(in, e, record(e, static_cast<int32_t>(addr)));
}

int32_t Run::unary_operand(In &in, const Expr &e) {
    Value v = in.pending_;
    in.unary_finish(e.token, v);
    return finish(in, e, v);
}

int32_t Run::step_stored(In &in, const Expr &e, uint32_t addr, int32_t old) {
    if (e.node == Node::PreStep) {
        origin(in, e.a->end, e.a->last);
        return finish(in, e, record(e, static_cast<int32_t>(addr)));
    }
    origin(in, e.close, e.closeLast);
    return finish(in, e, record(e, old));   // a copy holding the old value
}

int32_t Run::post_operand(In &in, const Expr &e) {
    Value v = in.pending_;
    // A call or index operand has finished the postfix routine, its step included.
    if (e.bare)
        in.postfix_rest(v);
    return finish(in, e, v);
}

int32_t Run::index_base(In &in, const Expr &e) {
    Value v = in.pending_;
    in.postfix_rest(v);
    return finish(in, e, v);
}

int32_t Run::index_index(In &in, const Expr &e, Value base) {
    Value i = in.pending_;
    in.index_finish(base, in.full_expression_finish(i));
    in.postfix_step(base);
    return finish(in, e, base);
}

int32_t Run::call_argument(In &in, const Expr &e, int32_t target, uint32_t argsAt, size_t k, uint32_t cellAt) {
    Value argument = in.pending_;
    int32_t count = in.argument_done(argument, cellAt, static_cast<int32_t>(k));
    if (in.peek() == ',') {
        in.advance();
        count = in.arguments_from(count);
    } else {
        in.expect(')');
    }
    Value v = record(*e.a, target);
    v.lvalue = false;
    in.call_finish(v, target, count, argsAt);
    in.postfix_step(v);
    return finish(in, e, v);
}

int32_t Run::call_done(In &in, const Expr &e, int32_t result) {
    origin(in, e.close, e.closeLast);
    Value v = Value::integer(result);
    in.postfix_step(v);
    return finish(in, e, v);
}

// ---- statements ----

void Run::expression_statement(In &in) {
    Value v = in.pending_;
    in.full_expression_finish(v);
    in.expect(';');
}

void Run::return_statement(In &in) {
    Value v = in.pending_;
    in.returnValue_ = in.full_expression_finish(v);
    in.return_end();
}

void Run::if_condition(In &in) {
    Value v = in.pending_;
    in.if_after_condition(in.full_expression_finish(v));
}

void Run::while_condition(In &in, const Stmt &s) {
    Value v = in.pending_;
    if (in.while_pass(in.full_expression_finish(v)))
        in.while_loop(s.c->open);
    else
        in.breakFlag_ = false;
}

void Run::for_init(In &in, const Stmt &s) {
    Value v = in.pending_;
    in.full_expression_finish(v);
    in.for_after_init(s.c->open);
}

void Run::for_condition(In &in, const Stmt &s) {
    Value v = in.pending_;
    if (in.full_expression_finish(v) != 0 && in.for_pass(s.c->bodyAt))
        for_step_and_loop(in, s);
    else
        in.for_exit(s.c->bodyAt);
}

void Run::for_body(In &in, const Stmt &s) {
    if (in.for_after_body(s.c->stepAt))
        for_step_and_loop(in, s);
    else
        in.for_exit(s.c->bodyAt);
}

void Run::for_step(In &in, const Stmt &s) {
    Value v = in.pending_;
    in.full_expression_finish(v);
    in.expect(')');
    in.for_loop(s.c->condition, s.c->bodyAt);
}

void Run::for_step_and_loop(In &in, const Stmt &s) {
    if (in.peek() != ')')
        in.full_expression();
    in.expect(')');
    in.for_loop(s.c->condition, s.c->bodyAt);
}

void Run::declaration(In &in, const Declarator &item, DeclarationPart part, uint32_t rec, const In::BlockMark &mark,
                      int32_t count, uint32_t storage, size_t element) {
    In::Declaration d{item.type, false, item.unsizedBefore, mark.symbolTop};
    Value v = in.pending_;
    const int32_t value = in.full_expression_finish(v);
    switch (part) {
    case DeclarationPart::Scalar:
    case DeclarationPart::Address:
        in.set_rec_i32(rec, record::kValue, value);
        break;
    case DeclarationPart::Size:
        in.array_storage(d, rec, item.level, value);
        break;
    case DeclarationPart::Element: {
        d.unsized = false;   // the brace list cleared the mark
        const bool bytes = item.type == kTypeChar && item.level == 0;
        const uint32_t at = in.base_ + storage;
        const int32_t n = static_cast<int32_t>(element);
        in.brace_element(at, bytes, count, n, value);
        if (in.peek() == ',') {
            in.advance();
            in.brace_elements(at, bytes, count, n + 1);
        } else {
            in.expect('}');
        }
        break;
    }
    }
    if (in.next_declarator(d))
        in.declarators(d);
    in.block_after_declaration(mark);
}

void Run::handover_point(In &in) {
    EngineState &e = engine();
    if (e.handoverEvery != 0 && ++e.handoverCount % e.handoverEvery == 0)
        in.deopt_ = true;
}

} // namespace vtx
