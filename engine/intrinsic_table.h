// intrinsic_table.h - the intrinsic function table (IFT) and the module-function table.
//
// Scripts call built-in functions by name. The IFT holds the 39 functions that run inside this
// library; the module-function table holds 59 names that exist only on the radio module and
// return 0 in a local run. The loader enters both into every interpreter instance.
#pragma once

#include <cstdint>

namespace vtx {

// An intrinsic receives its argument values in call order and their number.
using IntrinsicFunction = int32_t (*)(const int32_t *args, int32_t count);
using IntrinsicHook = void (*)();

struct IftEntry {
    const char *name;
    IntrinsicFunction function;   // null in the terminating entry and in the module table
    uint8_t availabilityA;
    uint8_t availabilityB;
    uint8_t minArgs;
    uint8_t maxArgs;
    IntrinsicHook start;          // called by every load before the symbol is entered
    IntrinsicHook end;            // called at the end of every run
};

constexpr int kIntrinsicCount = 39;   // entries of the IFT without its terminating entry
constexpr int kModuleCount = 59;      // entries of the module table without its terminating entry
constexpr int kIftBytes = 2000;       // byte size of both tables: (40 + 60) entries of 20 bytes

extern const IftEntry kIntrinsicTable[kIntrinsicCount + 1];
extern const IftEntry kModuleTable[kModuleCount + 1];

// Index of name in the IFT, or -1.
int find_intrinsic(const char *name, int length);

// Library-wide flag an intrinsic may set to make its call fail with script error 30.
extern bool g_intrinsic_failure;

} // namespace vtx
