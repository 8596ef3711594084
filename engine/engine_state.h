// engine_state.h - the process-wide state of the engine: handle tables and library-wide flags.
//
// One host thread calls the engine. The stop request is the exception: it is an atomic flag, and
// the live marks of the interpreter slots are atomic too, so that DLL_SI_InterpretStop can be
// called from a signal handler or from another thread while a script runs.
#pragma once

#include "engine/scanner.h"
#include "vtx.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vtx {

class Interpreter;

constexpr int kMaxSlots = 49;

struct ScriptSlot {
    std::vector<uint8_t> source;   // the whole source file
    Scanner scanner;
};

struct EngineState {
    bool hasScriptTable = false;
    bool hasInterpreterTable = false;
    std::vector<std::unique_ptr<ScriptSlot>> scripts;          // null: free slot
    std::vector<std::shared_ptr<Interpreter>> interpreters;    // null: free slot

    bool errorReported = false;
    std::atomic<bool> stopRequest{false};
    VtxCallback outputCallback = nullptr;
    int32_t errorLine = 0;

    // Mirrors of the interpreter table for DLL_SI_InterpretStop.
    std::atomic<int> interpreterSlots{0};
    std::array<std::atomic<bool>, kMaxSlots> interpreterLive{};
};

EngineState &engine();

// The slot a handle names, or null when the handle is invalid (negative, past the table, or free).
// Only the low 16 bits of a handle count.
ScriptSlot *script_slot(int32_t handle);
std::shared_ptr<Interpreter> interpreter_slot(int32_t handle);

// Hands a script error to `callback` (setting the error-reported flag when there is one) and
// records its line for VTX_GetErrorLine.
void report_error(VtxCallback callback, int32_t code, int32_t line);

// Tests and clears the error-reported flag.
bool take_error_reported();

} // namespace vtx
