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
    const uint32_t open = cursor_;
    const uint32_t dataTop = dataTop_;
    const uint32_t symbolTop = symbolTop_;
    expect('{');
    // Declarations come before the first statement; a local may hide any outer name but may not
    // repeat a name of its own block.
    while (peek() == tok::kChar || peek() == tok::kInt)
        declaration(false, symbolTop);
    while (peek() != '}' && !breakFlag_ && !returnFlag_)
        statement();
    release_symbols(symbolTop);
    dataTop_ = dataTop;
    // Whatever ended the block, continue after its closing brace.
    move_to(open);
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
    const int32_t condition = full_expression();
    expect(')');
    if (condition != 0) {
        statement();
        if (returnFlag_)
            return;
        while (peek() == tok::kElse) {
            advance();
            skip_statement();
        }
    } else {
        skip_statement();
        while (peek() == tok::kElse) {
            advance();
            statement();
            if (returnFlag_)
                return;
        }
    }
}

void Interpreter::while_statement() {
    advance();
    if (skipDepth_ > 0) {
        skip_condition();
        statement();
        return;
    }
    const uint32_t condition = cursor_;
    breakFlag_ = false;
    for (;;) {
        poll_stop();
        move_to(condition);
        expect('(');
        const int32_t c = full_expression();
        expect(')');
        if (c == 0) {
            skip_statement();
            break;
        }
        statement();
        if (breakFlag_ || returnFlag_)
            break;
    }
    breakFlag_ = false;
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
    expect(';');
    const uint32_t condition = cursor_;
    move_to(open);
    skip_bracketed('(', ')');
    const uint32_t body = cursor_;
    breakFlag_ = false;
    for (;;) {
        poll_stop();
        move_to(condition);
        if (peek() != ';' && full_expression() == 0)
            break;
        expect(';');
        const uint32_t step = cursor_;
        move_to(body);
        statement();
        if (breakFlag_ || returnFlag_)
            break;
        move_to(step);
        if (peek() != ')')
            full_expression();
        expect(')');
    }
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
    expect(';');
    if (skipDepth_ == 0)
        returnFlag_ = true;
}

} // namespace vtx
