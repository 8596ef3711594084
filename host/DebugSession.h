// DebugSession.h - a script run under the engine's debugger, for the line debugger, the Debug
// Adapter Protocol server and the IDE.
//
// The session builds on EngineSession: it measures, loads and runs a built file on a worker thread
// of its own. When the engine stops the run, the worker waits in the engine's hook for commands;
// queries (frames, variables, expressions) are carried out there too, so that the engine is only
// ever called from the thread that runs it. Commands and queries may come from any thread. Lines
// are source lines: the session maps them through the build's line map both ways.
#pragma once

#include "EngineSession.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vtxhost {

enum class StopReason { Breakpoint, Step, Pause, Error };
enum class Resume { Continue, StepInto, StepOver, StepOut, Stop };

struct DebugStop {
    StopReason reason = StopReason::Breakpoint;
    int32_t line = 0;              // source line
    std::optional<ScriptError> error;   // for StopReason::Error
};

struct DebugFrameInfo {
    std::string function;
    int32_t line = 0;   // source line
};

struct DebugVariableInfo {
    std::string name;
    int32_t kind = VTX_DEBUG_LOCAL;
    int32_t type = 4;
    int32_t level = 0;
    int32_t arrayLength = 0;   // elements of an array, else 0
    int32_t value = 0;         // the value; an array's address
    std::string shown;         // the value as the debuggers show it
    std::vector<int32_t> elements;   // an array's elements (at most kShownElements)
    std::string typeName() const;    // "int", "char *", "char[8]"
};

struct EvaluationResult {
    bool ok = false;
    std::string shown;    // the value, or why there is none
    int32_t value = 0;
};

constexpr int32_t kShownElements = 256;

class DebugSession {
public:
    struct Handlers {
        std::function<void(std::string_view)> output;      // script output (worker thread)
        std::function<void(const DebugStop &)> stopped;    // the run stopped (worker thread)
        // The run ended: normally (no error), by a script error, or it could not start (failure).
        std::function<void(const std::optional<ScriptError> &, const std::string &failure)> ended;
    };

    DebugSession(std::string builtFile, Handlers handlers);
    ~DebugSession();   // stops the run and waits for the worker
    DebugSession(const DebugSession &) = delete;
    DebugSession &operator=(const DebugSession &) = delete;

    // Replaces the breakpoints; any time. Returns the source line each one stands at (the next
    // line with code), 0 for one that has none. While the script runs they take effect at once.
    std::vector<int32_t> setBreakpoints(const std::vector<int32_t> &sourceLines);
    // Starts the run; false when it already started.
    bool start();

    // While stopped: how the run goes on. Ignored otherwise.
    void resume(Resume how);
    // Asks the running script to stop at its next statement.
    void pause();
    // Ends the run wherever it is (stopped or running).
    void stop();

    enum class State { Idle, Running, Stopped, Ended };
    State state() const;
    // Waits until the run stops or ends; returns the state then.
    State waitWhileRunning();

    // Queries while stopped (empty / not ok otherwise). Frame 0 is the innermost.
    std::vector<DebugFrameInfo> frames();
    std::vector<DebugVariableInfo> variables(int32_t frame);   // frame -1: globals
    EvaluationResult evaluate(int32_t frame, const std::string &expression, bool allowWrite);
    const DebugStop &lastStop() const { return lastStop_; }

private:
    static int32_t hook(void *context, int32_t interpreter, const VtxDebugEvent *event);
    int32_t stoppedAt(const VtxDebugEvent &event);
    void run();
    // Runs `task` on the worker while the run is stopped; false when it is not stopped.
    bool onWorker(std::function<void()> task);
    void applyBreakpoints();
    DebugVariableInfo describe(const VtxDebugVariable &v);

    EngineSession engine_;
    Handlers handlers_;
    std::thread worker_;
    int32_t interpreter_ = -1;
    DebugStop lastStop_;

    mutable std::mutex lock_;
    std::condition_variable changed_;
    State state_ = State::Idle;
    std::deque<std::function<void()>> tasks_;
    std::optional<Resume> resume_;
    std::vector<int32_t> builtBreakpoints_;   // lines of the built file
    std::vector<int32_t> appliedBreakpoints_;
    bool breakpointsChanged_ = false;
    bool silentPause_ = false;   // a pause to take new breakpoints in, not the user's
    bool pauseWanted_ = false;   // pause() came before the load
    bool stopWanted_ = false;    // stop() was called: the next stop ends the run
};

// A value as the debuggers show it: numbers in decimal, pointers in hex, a char pointer's text.
std::string ShowValue(int32_t type, int32_t level, int32_t value);

} // namespace vtxhost
