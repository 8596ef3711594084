/*
 * Wraps the single global engine state in accessors: handle lookups for script and interpreter
 * slots, error reporting through a callback, execution-mode and handover settings, and a C entry
 * point for the last error line. report_error raises a flag that take_error_reported reads and
 * clears.
 */
#include "engine_state.h"

#include "interpreter.h"

namespace vtx {

namespace detail {
constinit EngineState g_engine;
} // namespace detail

ScriptSlot *script_slot(int32_t handle) {
    EngineState &e = engine();
    // Only the low 16 bits of the handle count, read as signed, so a handle with bit 15 set gives
    // a negative index and returns null.
    int index = static_cast<int16_t>(handle);
    if (!e.hasScriptTable || index < 0 || index >= static_cast<int>(e.scripts.size()))
        return nullptr;
    return e.scripts[index].get();
}

std::shared_ptr<Interpreter> interpreter_slot(int32_t handle) {
    EngineState &e = engine();
    int index = static_cast<int16_t>(handle);
    if (!e.hasInterpreterTable || index < 0 || index >= static_cast<int>(e.interpreters.size()))
        return nullptr;
    return e.interpreters[index];
}

void report_error(VtxCallback callback, int32_t code, int32_t line) {
    EngineState &e = engine();
    // The line is stored even without a callback, but the reported flag is set only when a
    // callback exists.
    e.errorLine = line;
    if (!callback)
        return;
    e.errorReported = true;
    static const char kName[] = "SI_Error";
    // The 8 is the length of "SI_Error", without its terminator.
    CallbackRecord record{code, kName, 8, "", 0};
    callback(&record);
}

void set_execution_mode(ExecutionMode mode) { engine().executionMode = mode; }

ExecutionMode execution_mode() { return engine().executionMode; }

void set_handover_interval(uint32_t every) {
    engine().handoverEvery = every;
    // Restarting the count makes the new interval begin from zero.
    engine().handoverCount = 0;
}

DecodingCounts decoding_counts() { return engine().decodingCounts; }

bool take_error_reported() {
    EngineState &e = engine();
    bool reported = e.errorReported;
    e.errorReported = false;
    return reported;
}

} // namespace vtx

extern "C" VTX_API int32_t VTX_GetErrorLine(int32_t *line) {
    // A null output pointer returns 11 and writes nothing.
    if (!line)
        return 11;
    *line = vtx::engine().errorLine;
    return 0;
}
