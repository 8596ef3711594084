// exports_run.cpp - measuring, loading, running and stopping scripts.
//
// Each of these exports is the resumption point of its operation: a script error raised anywhere
// below ends the operation here, is reported to the error callback in force, and turns into the
// export's own result code through the error-reported flag. Any other failure (no memory) ends
// the operation with the same code, without a report.
#include "engine_state.h"
#include "export_guard.h"
#include "interpreter.h"
#include "measure.h"
#include "script_error.h"

using namespace vtx;

namespace {

// Marks an instance busy for the duration of an export, so that it cannot be loaded or run again
// from inside one of its own callbacks.
class BusyScope {
public:
    explicit BusyScope(Interpreter &i) : instance_(i) { instance_.busy = true; }
    ~BusyScope() { instance_.busy = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    Interpreter &instance_;
};

class SessionEnd {
public:
    explicit SessionEnd(Interpreter &i) : instance_(i) {}
    ~SessionEnd() { instance_.debug_end(); }
    SessionEnd(const SessionEnd &) = delete;
    SessionEnd &operator=(const SessionEnd &) = delete;

private:
    Interpreter &instance_;
};

} // namespace

extern "C" VTX_API int32_t DLL_SI_GetScriptParameters(int32_t script, ScriptParameters *parameters) {
    ScriptSlot *slot = script_slot(script);
    if (!slot || !parameters)
        return 9;
    Scanner &scanner = slot->scanner;
    return guarded(9, [&] {
        int32_t error = 0;
        try {
            measure_script(scanner);
        } catch (const ScriptError &e) {
            error = e.code;
        } catch (...) {
            *parameters = scanner.parameters();
            throw;
        }
        *parameters = scanner.parameters();   // the counts reached so far, also after an error
        if (error) {
            note_scanner_error(scanner, error);
            report_error(scanner.errorCallback(), error, scanner.source_line());
        }
        return take_error_reported() ? 9 : 0;
    });
}

extern "C" VTX_API int32_t DLL_SI_GetScriptMemorySize(int32_t script, const ScriptParameters *parameters,
                                                      int32_t *size) {
    if (!script_slot(script) || !parameters || !size)
        return 13;
    *size = static_cast<int32_t>(static_cast<uint32_t>(parameters->tokenBytes) +
                                 20u * static_cast<uint32_t>(parameters->identifiers));
    return take_error_reported() ? 13 : 0;
}

extern "C" VTX_API int32_t DLL_SI_Load(int32_t script, int32_t interpreter) {
    std::shared_ptr<Interpreter> instance = interpreter_slot(interpreter);
    if (!instance)
        return 10;
    ScriptSlot *slot = script_slot(script);
    // One load per instance, and none while the instance is busy.
    if (!slot || instance->loaded || instance->busy)
        return 10;
    BusyScope busy(*instance);
    engine().stopRequest = false;
    instance->begin_operation();
    Scanner &scanner = slot->scanner;
    // Whatever ends a load early, the block is spent: it cannot be loaded again.
    return guarded(10, [&] {
        try {
            instance->write_token_stream(scanner);
        } catch (const ScriptError &e) {
            instance->loaded = true;
            instance->debug_end();
            if (const auto &overflow = instance->stream_overflow()) {
                note_error_at(e.code, overflow->sourceOffset, 0, {});
                note_error_shortfall(instance->load_shortfall());
                report_error(scanner.errorCallback(), e.code, overflow->line);
            } else {
                note_scanner_error(scanner, e.code);
                report_error(scanner.errorCallback(), e.code, scanner.source_line());
            }
            return take_error_reported() ? 10 : 0;
        } catch (...) {
            instance->loaded = true;
            throw;
        }
        try {
            instance->load_program();
        } catch (const ScriptError &e) {
            instance->loaded = true;
            instance->note_error_detail(e.code);
            if (e.code == kErrSymbolsFull || e.code == kErrDataFull) {
                instance->note_load_shortfall();
                note_error_shortfall(instance->load_shortfall());
            }
            report_error(instance->error_callback(), e.code, instance->error_line());
            instance->debug_error(e.code);
            instance->debug_end();
        } catch (...) {
            instance->loaded = true;
            instance->debug_end();
            throw;
        }
        return take_error_reported() ? 10 : 0;
    });
}

extern "C" VTX_API int32_t DLL_SI_Interpret(int32_t interpreter) {
    std::shared_ptr<Interpreter> instance = interpreter_slot(interpreter);
    if (!instance || instance->busy)
        return 11;
    BusyScope busy(*instance);
    engine().stopRequest = false;
    instance->begin_operation();
    return guarded(11, [&] {
        // The end hooks run after a normal end, after a script error and after any other failure.
        // A debug session ends with the run, however it ends.
        SessionEnd session(*instance);
        try {
            instance->run_main();
        } catch (const ScriptError &e) {
            instance->note_error_detail(e.code);
            report_error(instance->error_callback(), e.code, instance->error_line());
            instance->debug_error(e.code);
        } catch (...) {
            instance->run_end_hooks();
            throw;
        }
        instance->run_end_hooks();
        return take_error_reported() ? 11 : 0;
    });
}

extern "C" VTX_API int32_t DLL_SI_InterpretStop(int32_t interpreter) {
    // Safe from a signal handler or another thread: only atomics are touched.
    EngineState &e = engine();
    const int index = static_cast<int16_t>(interpreter);
    if (index < 0 || index >= e.interpreterSlots.load() || !e.interpreterLive[index].load())
        return 11;
    e.stopRequest = true;
    return 0;
}
