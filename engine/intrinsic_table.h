// intrinsic_table.h - the intrinsic function table (IFT) and the module-function table.
//
// Scripts call built-in functions by name. The engine carries no intrinsics of its own: a library
// layer hands it the IFT, a table of named functions with their argument counts, availability
// flags and hooks, the way a library registers its functions with a core. The module-function
// table belongs to the engine: its 59 names exist only on the radio module and return 0 in a
// local run. The loader enters both tables into every interpreter instance.
#pragma once

#include "memory_limits.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace vtx {

// An intrinsic receives its argument values in call order; there are between minArgs and maxArgs
// of them. It returns the value of the call.
using IntrinsicFunction = int32_t (*)(std::span<const int32_t> args);
using IntrinsicHook = void (*)();

struct IntrinsicEntry {
    const char *name;
    IntrinsicFunction function;   // null in the module table: nothing is called
    uint8_t availabilityA;
    uint8_t availabilityB;
    uint8_t minArgs;
    uint8_t maxArgs;
    IntrinsicHook start;          // called by every load before the symbol is entered
    IntrinsicHook end;            // called at the end of every run
};

constexpr int kModuleCount = 59;      // entries of the module-function table
constexpr size_t kMaxIntrinsics = 256;   // a symbol's kind holds the table index in 8 bits

extern const IntrinsicEntry kModuleTable[kModuleCount];

// Installs the intrinsic function table, in index order (at most kMaxIntrinsics entries are
// used). The engine keeps the span, so the entries must live as long as the library. Loads after
// the call enter these functions; the name queries report them.
void install_intrinsics(std::span<const IntrinsicEntry> table);

// The table installed last (empty before the first installation).
std::span<const IntrinsicEntry> intrinsics();

// Index of a name in the intrinsic function table, or -1.
int find_intrinsic(std::string_view name);

// Called by an intrinsic that failed in a way the script must not go past: when the call
// returns, the run ends with script error 30.
void report_intrinsic_failure();

} // namespace vtx
