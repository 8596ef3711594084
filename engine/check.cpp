// check.cpp - checking a loaded script without running it.
//
// Every script function's parameter list and body are parsed once in skip mode, as a run passes
// over code it does not execute: expressions have no effect and nothing is called. A check also
// enters what a skipped run passes over by brackets (nested blocks, the conditions of if, while and
// for, call arguments), so that the whole body is read; its declarations enter their names, so that
// the names used after them are found. An error ends the function's parse; the check goes on with
// the next function.
#include "engine_state.h"
#include "export_guard.h"
#include "interpreter.h"
#include "script_error.h"

#include <algorithm>

namespace vtx {

void Interpreter::check_block() {
    const uint32_t dataTop = dataTop_;
    const uint32_t symbolTop = symbolTop_;
    expect('{');
    while (peek() == tok::kChar || peek() == tok::kInt)
        declaration(false, symbolTop);
    while (peek() != '}') {
        if (peek() == tok::kEnd)
            raise_error(kErrUnbalanced);
        if (peek() == tok::kIf)
            check_block_if();
        else
            statement();
    }
    advance();
    release_symbols(symbolTop);
    dataTop_ = dataTop;
}

// An if that stands in a block runs whenever the block runs, and a running if takes every else
// clause. Anywhere else (the body of a loop, which the loop's end passes over) an if is read as
// skipped code reads it, taking one else, so that a chain that would break the skip is reported.
void Interpreter::check_block_if() {
    check_stack();
    advance();
    check_condition();
    statement();
    while (peek() == tok::kElse) {
        advance();
        statement();
    }
}

void Interpreter::check_condition() {
    expect('(');
    full_expression();
    expect(')');
}

void Interpreter::check_for_header() {
    expect('(');
    for (const uint8_t end : {uint8_t(';'), uint8_t(';'), uint8_t(')')}) {
        if (peek() != end)
            full_expression();
        expect(end);
    }
}

void Interpreter::check_arguments() {
    const uint32_t dataTop = dataTop_;
    collect_arguments();
    dataTop_ = dataTop;
}

// The parameters are entered as a call enters them, all of them; then the body is parsed.
void Interpreter::check_function(uint32_t rec) {
    const uint32_t definition = static_cast<uint32_t>(rec_i32(rec, record::kValue)) - base_;
    if (definition >= tokenEnd_)
        fail_missing();
    move_to(definition);
    previous_ = cursor_;
    scope_ = symbolTop_;
    expect('(');
    if (peek() != ')') {
        for (;;) {
            const uint8_t t = peek();
            if (t != tok::kChar && t != tok::kInt)
                raise_error(kErrParameterType);
            advance();
            SymbolSpec symbol = declarator(t == tok::kChar ? kTypeChar : kTypeInt);
            add_symbol(symbol, scope_);
            advance();
            if (peek() != ',')
                break;
            advance();
        }
    }
    expect(')');
    ++skipDepth_;
    block_statement();
}

int32_t Interpreter::check_functions() {
    int32_t errors = 0;
    const uint32_t frame = symbolTop_;
    const uint32_t dataTop = dataTop_;
    // The host may read the statistics between the check and the run: they describe the cursor.
    const uint32_t loadedCursor = cursor_, loadedPrevious = previous_;
    const auto restore = [&] {
        checking_ = false;
        skipDepth_ = 0;
        release_symbols(frame);
        dataTop_ = dataTop;
        scope_ = frame;
    };
    // Errors come in source order, so the line markers are counted on from the previous error's
    // place rather than from the start: a script with an error in every function stays linear.
    uint32_t counted = 0;     // a token boundary up to which the markers are counted
    int32_t lineThere = 1;    // the line at `counted`
    uint32_t previous = 0;
    const auto line_of_error = [&] {
        const uint32_t pos = std::min({errorAt_ != UINT32_MAX ? errorAt_ : cursor_, tokenEnd_, size_});
        if (pos < previous) {
            counted = 0;
            lineThere = 1;
        }
        previous = pos;
        while (counted < pos) {
            const uint8_t code = block_[counted];
            if (code == tok::kLine)
                ++lineThere;
            counted = tok::has_text(code) ? text_end(counted + 1) : counted + 1;
        }
        return lineThere;
    };
    // The script's symbols lie below the library's, entered in source order downwards.
    for (int64_t at = int64_t{size_} - record::kSize; at >= int64_t{frame}; at -= record::kSize) {
        const uint32_t rec = static_cast<uint32_t>(at);
        if (rec_u8(rec, record::kType) != kTypeFunction ||
            static_cast<uint32_t>(rec_i32(rec, record::kKind)) != kKindScript)
            continue;
        begin_operation();
        checking_ = true;
        int32_t code = 0;
        try {
            check_function(rec);
        } catch (const ScriptError &e) {
            code = e.code;
        } catch (...) {
            restore();
            throw;
        }
        restore();
        if (code != 0) {
            ++errors;
            note_error_detail(code);
            report_error(errorCallback_, code, line_of_error());
            if (code == kErrStopped)
                break;
        }
    }
    cursor_ = loadedCursor;
    previous_ = loadedPrevious;
    return errors;
}

} // namespace vtx

using namespace vtx;

extern "C" VTX_API int32_t VTX_CheckScript(int32_t interpreter, int32_t *errors) {
    if (errors)
        *errors = 0;
    std::shared_ptr<Interpreter> instance = interpreter_slot(interpreter);
    if (!errors || !instance || instance->busy || !instance->loaded)
        return 11;
    instance->busy = true;
    engine().stopRequest = false;
    const int32_t result = guarded(11, [&] {
        *errors = instance->check_functions();
        take_error_reported();
        return *errors == 0 ? 0 : 11;
    });
    instance->busy = false;
    return result;
}
