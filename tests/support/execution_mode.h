// execution_mode.h - runs a part of a test on one of the engine's two execution paths: straight
// from the token stream, or from decoded function bodies (optionally handing frames back to the
// token stream at every Nth call or store). Both paths must behave alike, so tables of expected
// results run on each. A scope ends in the normal, tiered mode.
#pragma once

#include "engine/decoded.h"

#include <cstdint>

namespace vtxtest {

class ExecutionModeScope {
public:
    explicit ExecutionModeScope(vtx::ExecutionMode mode, uint32_t every = 1) {
        vtx::set_execution_mode(mode);
        vtx::set_handover_interval(every);
    }
    ~ExecutionModeScope() {
        vtx::set_execution_mode(vtx::ExecutionMode::Tiered);
        vtx::set_handover_interval(1);
    }
    ExecutionModeScope(const ExecutionModeScope &) = delete;
    ExecutionModeScope &operator=(const ExecutionModeScope &) = delete;
};

// The token interpreter and the decoded bodies, for tables that run on both.
inline constexpr vtx::ExecutionMode kBothPaths[] = {vtx::ExecutionMode::Tokens, vtx::ExecutionMode::Decoded};

inline const char *PathName(vtx::ExecutionMode mode) {
    return mode == vtx::ExecutionMode::Tokens ? "token stream" : "decoded bodies";
}

} // namespace vtxtest
