// exports_debug.cpp - the debug session's exports: begin and end, breakpoints, pause, and the
// queries a host makes while the run is stopped.
#include "engine_state.h"
#include "export_guard.h"
#include "interpreter.h"
#include "script_memory.h"

#include <cstring>

using namespace vtx;

namespace {

constexpr int32_t kFailed = 11;

// The instance's session, or null.
DebugState *session_of(const std::shared_ptr<Interpreter> &instance) {
    return instance ? instance->debug_state() : nullptr;
}

} // namespace

extern "C" VTX_API int32_t VTX_DebugBegin(int32_t interpreter, VtxDebugHook hook, void *context) {
    std::shared_ptr<Interpreter> instance = interpreter_slot(interpreter);
    if (!instance || instance->busy || !hook)
        return kFailed;
    return guarded(kFailed, [&] {
        instance->debug_begin(hook, context, static_cast<int16_t>(interpreter));
        return 0;
    });
}

extern "C" VTX_API int32_t VTX_DebugEnd(int32_t interpreter) {
    std::shared_ptr<Interpreter> instance = interpreter_slot(interpreter);
    if (!session_of(instance) || instance->busy)
        return kFailed;
    instance->debug_end();
    return 0;
}

extern "C" VTX_API int32_t VTX_DebugSetBreakpoint(int32_t interpreter, int32_t line, int32_t on) {
    std::shared_ptr<Interpreter> instance = interpreter_slot(interpreter);
    DebugState *d = session_of(instance);
    // A script has at most one line per byte of its block; beyond a generous bound a line is no
    // line of any script, and is refused rather than given a table that large.
    constexpr int32_t kMaxLine = 1 << 24;
    if (!d || (instance->busy && !d->stopped) || line < 1 || line > kMaxLine)
        return kFailed;
    return guarded(kFailed, [&] {
        if (static_cast<size_t>(line) >= d->breakpoints.size())
            d->breakpoints.resize(static_cast<size_t>(line) + 1, 0);
        d->breakpoints[static_cast<size_t>(line)] = on ? 1 : 0;
        return 0;
    });
}

extern "C" VTX_API int32_t VTX_DebugPause(int32_t interpreter) {
    // Safe from any thread, as DLL_SI_InterpretStop: only atomics are touched. The request waits
    // for the next statement of whichever session runs.
    EngineState &e = engine();
    const int index = static_cast<int16_t>(interpreter);
    if (index < 0 || index >= e.interpreterSlots.load() || !e.interpreterLive[index].load())
        return kFailed;
    e.pauseRequest = true;
    return 0;
}

extern "C" VTX_API int32_t VTX_DebugGetFrameCount(int32_t interpreter, int32_t *count) {
    DebugState *d = session_of(interpreter_slot(interpreter));
    if (!d || !d->stopped || !count)
        return kFailed;
    *count = static_cast<int32_t>(d->frames.size());
    return 0;
}

extern "C" VTX_API int32_t VTX_DebugGetFrame(int32_t interpreter, int32_t frame, VtxDebugFrame *out) {
    std::shared_ptr<Interpreter> instance = interpreter_slot(interpreter);
    if (!instance || !out)
        return kFailed;
    return guarded(kFailed, [&] { return instance->debug_frame(frame, *out); });
}

extern "C" VTX_API int32_t VTX_DebugGetVariableCount(int32_t interpreter, int32_t frame, int32_t *count) {
    std::shared_ptr<Interpreter> instance = interpreter_slot(interpreter);
    if (!instance || !count)
        return kFailed;
    return guarded(kFailed, [&] { return instance->debug_variable_count(frame, *count); });
}

extern "C" VTX_API int32_t VTX_DebugGetVariable(int32_t interpreter, int32_t frame, int32_t index, VtxDebugVariable *out) {
    std::shared_ptr<Interpreter> instance = interpreter_slot(interpreter);
    if (!instance || !out)
        return kFailed;
    return guarded(kFailed, [&] { return instance->debug_variable(frame, index, *out); });
}

extern "C" VTX_API int32_t VTX_DebugReadMemory(int32_t interpreter, int32_t address, int32_t length, uint8_t *buffer) {
    std::shared_ptr<Interpreter> instance = interpreter_slot(interpreter);
    DebugState *d = session_of(instance);
    if (!d || !d->stopped || !buffer || length < 0)
        return kFailed;
    // Only the instance's own block, and only what the script itself could read.
    const uint32_t addr = static_cast<uint32_t>(address);
    if (memory::current().owner != instance.get() || !memory::check(addr, length))
        return 21;
    if (length > 0)
        std::memcpy(buffer, memory::at(addr), static_cast<size_t>(length));
    return 0;
}

extern "C" VTX_API int32_t VTX_DebugEvaluate(int32_t interpreter, int32_t frame, const char *expression,
                                             int32_t allowWrite, VtxDebugValue *out) {
    std::shared_ptr<Interpreter> instance = interpreter_slot(interpreter);
    if (!instance || !out)
        return kFailed;
    return guarded(kFailed, [&] { return instance->debug_evaluate(frame, expression, allowWrite != 0, *out); });
}
