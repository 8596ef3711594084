// debug_state.h - what a debug session keeps beside its interpreter instance.
//
// The instance reaches this only through one pointer that is null without a session, so a run
// without a debugger pays nothing for it.
#pragma once

#include "vtx.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vtx {

struct DebugFrame {
    uint32_t definition;   // position of the definition's '('
    uint32_t base;         // the frame base (its scope): its symbols lie below it
    int32_t argc;
    uint32_t position = 0; // start of the statement the frame runs (or ran last)
    int32_t line = 0;      // its line; 0 before the first statement
};

struct DebugArray {
    int32_t address;
    uint8_t level;
    int32_t count;
};

struct DebugState {
    VtxDebugHook hook = nullptr;
    void *context = nullptr;
    int32_t handle = -1;

    std::vector<uint8_t> breakpoints;   // by line of the built file
    std::vector<int32_t> lineAt;        // line of every position of the token area, made at the first stop test
    std::vector<DebugFrame> frames;     // innermost last
    // Arrays by symbol record: records hold no length, so the declaration notes it here.
    std::unordered_map<uint32_t, DebugArray> arrays;

    int32_t action = VTX_DEBUG_CONTINUE;   // what the hook asked for at the last stop
    std::size_t stepDepth = 0;                  // the stack depth then
    bool stopped = false;                  // the hook is running: the queries may read
    int32_t stopLine = 0;
    uint32_t stops = 0;                    // counts the stops, so that a listing made at one is not used at the next

    // The records VTX_DebugGetVariable indexes, listed once per stop and frame.
    std::vector<uint32_t> listed;
    int32_t listedFrame = -2;
    uint32_t listedStop = 0;

    bool breakpoint_at(int32_t line) const {
        return line >= 0 && static_cast<std::size_t>(line) < breakpoints.size() && breakpoints[static_cast<std::size_t>(line)];
    }
    // Why a statement starting a new line stops the run, or 0.
    int32_t new_line_reason(int32_t line) const {
        if (breakpoint_at(line))
            return VTX_DEBUG_BREAKPOINT;
        const std::size_t depth = frames.size();
        if (action == VTX_DEBUG_STEP_INTO || (action == VTX_DEBUG_STEP_OVER && depth <= stepDepth) ||
            (action == VTX_DEBUG_STEP_OUT && depth < stepDepth))
            return VTX_DEBUG_STEP;
        return 0;
    }
};

} // namespace vtx
