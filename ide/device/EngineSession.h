// EngineSession.h - building a script and driving the engine in the host's calling order.
//
// One session serves one command on one built file: measure (create the script, read its
// parameters and memory size, destroy it), load (create the script again, create an interpreter
// with the measured size, load, destroy the script), then interpret or ask the loaded instance for
// its statistics, token buffer or stack size. Every handle a session creates is destroyed on every
// path, at the latest by its destructor.
//
// The engine serves one live interpreter instance at a time: the host keeps at most one session
// alive. All calls of a session but stop() are made on one thread (the one that runs the command);
// the library's callbacks arrive on that thread.
#pragma once

#include "vtx.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtxdevice {

// ---- building ----

// The three keep flags handed to the build: exactly 1 keeps a debug class, 0 removes it.
struct KeepFlags {
    int32_t a = 1, b = 1, c = 1;
};

// The keep flags for a build: Release removes every class; otherwise a class is removed when its
// stored release setting disables it (4 for A, 2 for B, 1 for C; any other value keeps it).
KeepFlags KeepFlagsFor(bool release, int settingA, int settingB, int settingC);

// The built file of a script: its path with "ir" added (test.sc builds into test.scir beside it).
std::string BuiltFileName(const std::string &scriptPath);

struct BuildResult {
    bool ok = false;
    std::string message;   // why the build failed, for the user; empty on success
};

// Builds `text` into `builtFile`. On failure the built file of an earlier build is deleted, so that
// nothing runs, tokenises or downloads a stale file, and the library's own message is returned.
BuildResult BuildScript(std::string_view text, const std::string &builtFile, const KeepFlags &flags);

// ---- running ----

// A script error reported by the engine.
struct ScriptError {
    int32_t number = 0;
    int32_t line = 0;        // line of the source the built file came from (see sourceLine)
    std::string meaning;     // the library's text for the number
};

// The five statistics of a loaded instance, in the library's order.
struct MemoryStatistics {
    int32_t total = 0, global = 0, stack = 0, low = 0, token = 0;
};

class EngineSession {
public:
    // Script output as it is produced, on the thread that interprets.
    using OutputHandler = std::function<void(std::string_view text)>;

    explicit EngineSession(std::string builtFile);
    ~EngineSession();
    EngineSession(const EngineSession &) = delete;
    EngineSession &operator=(const EngineSession &) = delete;

    // Receives script output of interpret(); set before load(). Without one, output is dropped.
    void setOutputHandler(OutputHandler handler) { output_ = std::move(handler); }

    // The measuring pass: parameters() and memorySize() afterwards.
    bool measure();
    // Creates and loads the interpreter (measure() first).
    bool load();
    // measure() and load().
    bool prepare() { return measure() && load(); }
    // Interprets the loaded program until it ends, fails or is stopped.
    bool interpret();
    // Asks a running interpret() to stop. Safe from any thread; does nothing when nothing runs.
    void stop();
    // Queries of the loaded instance (between load() and interpret()).
    bool statistics(MemoryStatistics &out);
    bool tokenBuffer(std::vector<uint8_t> &out);
    bool availableStackSize(int32_t &out);
    // Destroys the interpreter; the destructor does it too.
    void release();

    const std::string &builtFile() const { return file_; }
    const ScriptParameters &parameters() const { return params_; }
    int32_t memorySize() const { return memorySize_; }
    // The script error that ended the last step, if the engine reported one.
    const std::optional<ScriptError> &error() const { return error_; }
    // Why the last step failed when it was not a script error ("" otherwise).
    const std::string &failure() const { return failure_; }

    // The source line of a line of the built file. The build removes comments and debug
    // statements, so the two differ once a removed part spans a line feed. The library's line map
    // is not among the exports yet: until it is, this returns the built file's line unchanged.
    static int32_t sourceLine(int32_t builtLine);

private:
    friend struct SessionCallbacks;
    bool fail(std::string message);
    bool scriptFailed(const char *step);
    void reportError(int32_t number);
    void reportOutput(const CallbackRecord *record);

    std::string file_;
    OutputHandler output_;
    ScriptParameters params_{};
    int32_t memorySize_ = 0;
    std::atomic<int32_t> interpreter_{-1};
    std::optional<ScriptError> error_;
    std::string failure_;
};

// True once the binding table carries the build's line-map export, so that script errors can name
// the line of the source rather than the built file's line.
template <typename Binding>
concept BindingHasLineMap = requires(Binding binding) { binding.VTX_GetSourceLine; };

} // namespace vtxdevice
