// calls.cpp - calls of script functions and of intrinsic and module functions.
//
// Arguments are evaluated left to right in the caller's scope into 4-byte cells of the data area.
// A script function's parameters are then read from its definition and entered as symbols of a new
// frame; the body runs with that frame as scope.
#include "engine_state.h"
#include "intrinsic_table.h"
#include "interpreter.h"
#include "script_error.h"

namespace vtx {

namespace {
// The engine's two fixed availability settings: A off, B on (no call is refused).
constexpr bool kAvailabilityA = false;
constexpr bool kAvailabilityB = true;
} // namespace

// `( arg, ... )` at the cursor: returns the argument count; the values are in cells from the data
// top as it was on entry.
int32_t Interpreter::collect_arguments() {
    expect('(');
    if (peek() == ')') {
        advance();
        return 0;
    }
    return arguments_from(0);
}

// The arguments from the cursor on, `count` of them already collected, and the closing ')'.
int32_t Interpreter::arguments_from(int32_t count) {
    for (;;) {
        const uint32_t cellAt = allocate_data(4);
        Value v;
        assignment(v);
        count = argument_done(v, cellAt, count);
        if (peek() != ',')
            break;
        advance();
    }
    expect(')');
    return count;
}

int32_t Interpreter::argument_done(Value &argument, uint32_t cellAt, int32_t count) {
    const int32_t value = take(argument);
    poll_stop();
    set_cell(cellAt, value);
    return count + 1;
}

int32_t Interpreter::call_script(int32_t position, int32_t argc, uint32_t argsAt, uint32_t returnPoint) {
    poll_stop();
    const uint32_t definition = static_cast<uint32_t>(position) - base_;
    if (definition >= size_)
        fail_missing();
    if (const decoded::Function *f = decoded(definition); f && f->paramCount == static_cast<uint32_t>(argc))
        return run_decoded(*f, argsAt, returnPoint);
    move_to(definition);
    expect('(');
    const uint32_t frame = symbolTop_;
    for (int32_t j = 0; j < argc; ++j) {
        const uint8_t t = peek();
        if (t != tok::kChar && t != tok::kInt)
            raise_error(kErrParameterType);
        advance();
        SymbolSpec symbol = declarator(t == tok::kChar ? kTypeChar : kTypeInt);
        symbol.value = cell(argsAt + 4 * static_cast<uint32_t>(j));
        add_symbol(symbol, frame);
        advance();
        if (j + 1 < argc)
            expect(',');
    }
    dataTop_ = argsAt;
    expect(')');   // a parameter list longer than the arguments stops here

    const uint32_t callerScope = scope_;
    scope_ = frame;
    if (debug_)
        debug_->frames.push_back(DebugFrame{definition, frame, argc});
    block_statement();
    // A frame ended by a script error stays on the debugger's stack: the host looks at it then.
    if (debug_)
        debug_->frames.pop_back();
    scope_ = callerScope;
    release_symbols(frame);
    returnFlag_ = false;
    breakFlag_ = false;
    move_to(returnPoint);
    return returnValue_;
}

int32_t Interpreter::call_intrinsic(const Callee &callee, int32_t argc, uint32_t argsAt) {
    if ((kAvailabilityA && callee.availA != 1) || (!kAvailabilityB && callee.availB != 1))
        raise_error(kErrUnavailable);
    if (argc < callee.minArgs || argc > callee.maxArgs)
        raise_error(kErrArgumentCount);
    int32_t result = 0;
    const uint32_t table = callee.kind & ~0xFFu, index = callee.kind & 0xFFu;
    const std::span<const IntrinsicEntry> installed = intrinsics();
    if (table == kKindIntrinsic && index < installed.size() && installed[index].function) {
        // The intrinsic receives a copy of exactly its argument cells (at most 255, the largest
        // count a record can allow).
        int32_t args[256];
        for (int32_t j = 0; j < argc; ++j)
            args[j] = cell(argsAt + 4 * static_cast<uint32_t>(j));
        result = installed[index].function(std::span<const int32_t>(args, static_cast<size_t>(argc)));
    }
    returnValue_ = result;
    dataTop_ = argsAt;
    pollArmed_ = true;   // the host's callbacks may have asked for a stop
    EngineState &e = engine();
    if (e.intrinsicFailure) {
        e.intrinsicFailure = false;
        raise_error(kErrIntrinsicFailed);
    }
    return result;
}

} // namespace vtx
