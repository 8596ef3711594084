// debugger.cpp - where a debug session stops a run: statement starts, and the script error that
// ends an operation.
//
// The stop test runs at every statement: the token interpreter's, and a decoded body's, which
// hands the statement over to the token interpreter when it would stop there. A "new line" is a
// statement on another line than the frame's last one, or the same line entered again by a loop:
// stepping and breakpoints act only there, so a line with several statements, or a call
// returning into the middle of a line, does not stop twice.
#include "engine_state.h"
#include "interpreter.h"
#include "script_error.h"

namespace vtx {

namespace {

// The instance counts as stopped for as long as the hook runs, also when the hook throws.
class StoppedScope {
public:
    StoppedScope(DebugState &d, int32_t line) : d_(d) {
        d_.stopped = true;
        d_.stopLine = line;
        ++d_.stops;
    }
    ~StoppedScope() { d_.stopped = false; }
    StoppedScope(const StoppedScope &) = delete;
    StoppedScope &operator=(const StoppedScope &) = delete;

private:
    DebugState &d_;
};

} // namespace

void Interpreter::debug_begin(VtxDebugHook hook, void *context, int32_t handle) {
    debug_ = std::make_unique<DebugState>();
    ++codeGeneration_;   // decoded bodies get the statement functions that test for stops
    engine().pauseRequest = false;
    debug_->hook = hook;
    debug_->context = context;
    debug_->handle = handle;
}

int32_t Interpreter::debug_line(uint32_t pos) {
    std::vector<int32_t> &lines = debug_->lineAt;
    if (lines.size() != tokenEnd_) {
        // Made once from the stream as loaded: every line break left one marker.
        lines.assign(tokenEnd_, 0);
        int32_t line = 1;
        for (uint32_t at = 0; at < tokenEnd_;) {
            const uint8_t code = block_[at];
            const uint32_t next = tok::has_text(code) ? std::min(text_end(at + 1), tokenEnd_) : at + 1;
            std::fill(lines.begin() + at, lines.begin() + next, line);
            if (code == tok::kLine)
                ++line;
            at = next;
        }
    }
    return pos < lines.size() ? lines[pos] : 0;
}

void Interpreter::debug_statement() {
    DebugState &d = *debug_;
    if (d.frames.empty())
        return;
    DebugFrame &f = d.frames.back();
    const uint32_t pos = cursor_;
    const int32_t line = debug_line(pos);
    const bool newLine = line != f.line || pos <= f.position;
    f.position = pos;
    f.line = line;
    int32_t reason = 0;
    if (std::atomic<bool> &pause = engine().pauseRequest; pause.load(std::memory_order_relaxed) && pause.exchange(false))
        reason = VTX_DEBUG_PAUSE;
    else if (newLine)
        reason = d.new_line_reason(line);
    if (reason)
        debug_stop(reason, line);
}

// The test of a decoded body's statement: true when debug_statement would stop there, and the
// statement is then run from the tokens; otherwise the frame's line is noted as it would.
bool Interpreter::debug_stops_at(uint32_t pos) {
    DebugState &d = *debug_;
    if (d.frames.empty())
        return false;
    if (engine().pauseRequest.load(std::memory_order_relaxed))
        return true;
    DebugFrame &f = d.frames.back();
    const int32_t line = debug_line(pos);
    if ((line != f.line || pos <= f.position) && d.new_line_reason(line) != 0)
        return true;
    f.position = pos;
    f.line = line;
    return false;
}

void Interpreter::debug_stop(int32_t reason, int32_t line) {
    DebugState &d = *debug_;
    const VtxDebugEvent event{reason, line, 0};
    int32_t action;
    {
        StoppedScope stopped(d, line);
        action = d.hook(d.context, d.handle, &event);
    }
    pollArmed_ = true;
    // The host may have destroyed the instance from the hook: the run ends as a stop would.
    if (action == VTX_DEBUG_STOP || destroyed.load(std::memory_order_relaxed))
        stopped();
    d.action = action >= VTX_DEBUG_STEP_INTO && action <= VTX_DEBUG_STEP_OUT ? action : VTX_DEBUG_CONTINUE;
    d.stepDepth = d.frames.size();
}

void Interpreter::debug_error(int32_t code) {
    // A stop was asked for; it is no fault to look at.
    if (!debug_ || code == kErrStopped || destroyed.load())
        return;
    DebugState &d = *debug_;
    const int32_t line = error_line();
    if (!d.frames.empty()) {
        d.frames.back().position = errorAt_ != UINT32_MAX ? errorAt_ : cursor_;
        d.frames.back().line = line;
    }
    const VtxDebugEvent event{VTX_DEBUG_ERROR, line, code};
    StoppedScope stopped(d, line);
    d.hook(d.context, d.handle, &event);
}

} // namespace vtx
