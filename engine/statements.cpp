// statements.cpp - blocks and statements, executed straight from the token stream.
//
// Loops move the cursor back to their condition; code that must be passed over is parsed in skip
// mode (skip depth above 0), where expressions have no effect and blocks are skipped by brackets.
// A loop tests the stop request on every pass, so even a loop without expressions can be stopped.
#include "interpreter.h"
#include "script_error.h"

namespace vtx {

void Interpreter::statement() {
    check_stack();
    if (debug_ && skipDepth_ == 0) [[unlikely]]
        debug_statement();
    if (peek() == '{')
        block_statement();
    else
        simple_statement();
}

void Interpreter::skip_statement() {
    ++skipDepth_;
    statement();
    --skipDepth_;
}

void Interpreter::block_statement() {
    if (skipDepth_ > 0) {
        skip_block();
        return;
    }
    const BlockMark mark{cursor_, dataTop_, symbolTop_};
    expect('{');
    block_after_declaration(mark);
}

// Declarations come before the first statement; a local may hide any outer name but may not
// repeat a name of its own block.
void Interpreter::block_after_declaration(const BlockMark &mark) {
    while (peek() == tok::kChar || peek() == tok::kInt)
        declaration(false, mark.symbolTop);
    block_rest(mark);
}

void Interpreter::block_rest(const BlockMark &mark) {
    while (peek() != '}' && !breakFlag_ && !returnFlag_)
        statement();
    release_symbols(mark.symbolTop);
    dataTop_ = mark.dataTop;
    // Whatever ended the block, continue after its closing brace.
    move_to(mark.open);
    skip_bracketed('{', '}');
}

void Interpreter::simple_statement() {
    switch (peek()) {
    case ';':
        advance();
        return;
    case tok::kIf:
        if_statement();
        return;
    case tok::kWhile:
        while_statement();
        return;
    case tok::kFor:
        for_statement();
        return;
    case tok::kBreak:
        break_statement();
        return;
    case tok::kReturn:
        return_statement();
        return;
    case '(':
    case '*':
    case tok::kIncrement:
    case tok::kDecrement:
    case tok::kIdentifier:
        full_expression();
        expect(';');
        return;
    default:
        raise_error(kErrBadToken);
    }
}

void Interpreter::if_statement() {
    advance();
    if (skipDepth_ > 0) {
        skip_condition();
        statement();
        if (peek() == tok::kElse) {
            advance();
            statement();
        }
        return;
    }
    expect('(');
    if_after_condition(full_expression());
}

void Interpreter::if_after_condition(int32_t condition) {
    expect(')');
    if (condition != 0) {
        statement();
        if_after_then();
    } else {
        skip_statement();
        if_else_clauses();
    }
}

void Interpreter::if_after_then() {
    if (returnFlag_)
        return;
    while (peek() == tok::kElse) {
        advance();
        skip_statement();
    }
}

void Interpreter::if_else_clauses() {
    while (peek() == tok::kElse) {
        advance();
        statement();
        if (returnFlag_)
            return;
    }
}

void Interpreter::while_statement() {
    advance();
    if (skipDepth_ > 0) {
        skip_condition();
        statement();
        return;
    }
    breakFlag_ = false;
    while_loop(cursor_);
}

void Interpreter::while_loop(uint32_t condition) {
    for (;;) {
        poll_stop();
        move_to(condition);
        expect('(');
        if (!while_pass(full_expression()))
            break;
    }
    breakFlag_ = false;
}

// The rest of one pass after the condition: false when the loop ends.
bool Interpreter::while_pass(int32_t condition) {
    expect(')');
    if (condition == 0) {
        skip_statement();
        return false;
    }
    statement();
    return !breakFlag_ && !returnFlag_;
}

void Interpreter::for_statement() {
    advance();
    if (skipDepth_ > 0) {
        skip_for_header();
        statement();
        return;
    }
    const uint32_t open = cursor_;
    expect('(');
    if (peek() != ';')
        full_expression();
    for_after_init(open);
}

void Interpreter::for_after_init(uint32_t open) {
    expect(';');
    const uint32_t condition = cursor_;
    move_to(open);
    skip_bracketed('(', ')');
    const uint32_t body = cursor_;
    breakFlag_ = false;
    for_loop(condition, body);
}

void Interpreter::for_loop(uint32_t condition, uint32_t body) {
    for (;;) {
        poll_stop();
        move_to(condition);
        if (peek() != ';' && full_expression() == 0)
            break;
        if (!for_pass(body))
            break;
        if (peek() != ')')
            full_expression();
        expect(')');
    }
    for_exit(body);
}

// After the condition: the body, then the cursor at the third expression. False when the loop ends.
bool Interpreter::for_pass(uint32_t body) {
    expect(';');
    const uint32_t step = cursor_;
    move_to(body);
    statement();
    return for_after_body(step);
}

bool Interpreter::for_after_body(uint32_t step) {
    if (breakFlag_ || returnFlag_)
        return false;
    move_to(step);
    return true;
}

void Interpreter::for_exit(uint32_t body) {
    move_to(body);
    skip_statement();
    breakFlag_ = false;
}

void Interpreter::break_statement() {
    advance();
    expect(';');
    if (skipDepth_ == 0)
        breakFlag_ = true;
}

void Interpreter::return_statement() {
    advance();
    // A skipped return is parsed but leaves the return value alone: leaving a loop passes over its
    // body in skip mode, and a return skipped there must not overwrite the value just returned.
    if (peek() != ';') {
        const int32_t value = full_expression();
        if (skipDepth_ == 0)
            returnValue_ = value;
    }
    return_end();
}

void Interpreter::return_end() {
    expect(';');
    if (skipDepth_ == 0)
        returnFlag_ = true;
}

} // namespace vtx
