// engine_state.h - the process-wide state of the engine, in one object.
//
// The handle tables, the library-wide flags, the current memory range with the virtual addresses
// of every live block, and the installed intrinsics all live in the one EngineState, so that one
// object owns them and the table exports reset them. It is constant-initialised: it exists before
// any code of the library runs, and reading it costs no more than reading a plain global.
//
// One host thread calls the engine. The stop request is the exception: it is an atomic flag, and
// the live marks of the interpreter slots are atomic too, so that DLL_SI_InterpretStop can be
// called from a signal handler or from another thread while a script runs.
#pragma once

#include "decoded.h"
#include "intrinsic_table.h"
#include "scanner.h"
#include "vtx.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace vtx {

class Interpreter;

constexpr int kMaxSlots = 49;

struct ScriptSlot {
    std::vector<uint8_t> source;   // the whole source file
    Scanner scanner;
};

// The block whose addresses scripts may use: the block of the most recently created interpreter
// instance. Every script read and write is checked against it.
struct MemoryRange {
    uint32_t base = 0;           // virtual address of the block start; never 0 while valid
    uint32_t size = 0;           // block size in bytes; 0 when no range is current
    uint8_t *host = nullptr;     // the block itself
    Interpreter *owner = nullptr;
};

// The virtual address range given to one live block.
struct LiveBlock {
    uint32_t base;
    uint32_t size;
};

struct EngineState {
    // Handle tables.
    bool hasScriptTable = false;
    bool hasInterpreterTable = false;
    std::vector<std::unique_ptr<ScriptSlot>> scripts;          // null: free slot
    std::vector<std::shared_ptr<Interpreter>> interpreters;    // null: free slot

    // Library-wide flags.
    bool errorReported = false;
    std::atomic<bool> stopRequest{false};
    std::atomic<bool> pauseRequest{false};   // a debug session stops at its next statement
    VtxCallback outputCallback = nullptr;
    int32_t errorLine = 0;

    // Mirrors of the interpreter table for DLL_SI_InterpretStop.
    std::atomic<int> interpreterSlots{0};
    std::array<std::atomic<bool>, kMaxSlots> interpreterLive{};

    // Script memory: the current range, and the virtual ranges handed to live blocks.
    MemoryRange memory;
    std::vector<LiveBlock> liveBlocks;
    uint32_t nextBase = 0;

    // The intrinsic function table a library layer installed, and the failure an intrinsic reports.
    std::span<const IntrinsicEntry> intrinsics;
    std::vector<std::pair<std::string_view, int>> intrinsicIndex;   // sorted, for find_intrinsic
    bool intrinsicFailure = false;

    // How script functions run (decoded.h); the tests switch it.
    ExecutionMode executionMode = ExecutionMode::Tiered;
    uint32_t handoverEvery = 1;
    uint32_t handoverCount = 0;
    DecodingCounts decodingCounts;
};

namespace detail {
extern EngineState g_engine;
} // namespace detail

inline EngineState &engine() { return detail::g_engine; }

// The table work of DLL_SI_InitVTX: 0, or 1 / 3 for a bad or unallocatable script / interpreter
// table (a second initialisation is refused with 1).
int32_t init_tables(int32_t scripts, int32_t interpreters);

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
