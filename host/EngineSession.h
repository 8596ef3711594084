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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtxhost {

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
    // The source lines where the build dropped bytes from 0x80 up from the script's text (the
    // module's scripts are 7-bit): each is worth a warning (DroppedBytesWarning).
    std::vector<int32_t> droppedLines;
};

// Builds `text` into `builtFile` and keeps the build's map (the source line and place of every
// built byte) for the sessions of that file. On failure the built file of an earlier build is
// deleted, so that nothing runs, tokenises or downloads a stale file, and the library's own message
// is returned (when the host routes the library's diagnostic lines, DiagnosticLines.h; otherwise
// the library prints it).
BuildResult BuildScript(std::string_view text, const std::string &builtFile, const KeepFlags &flags);

// The warning for a line of BuildResult::droppedLines.
std::string DroppedBytesWarning();

// ---- running ----

// A script error reported by the engine.
struct ScriptError {
    int32_t number = 0;
    int32_t line = 0;        // line of the source the built file came from (see sourceLine)
    std::string meaning;     // the library's text for the number
    int32_t column = 0;      // byte column (1-based) of the place in that line; 0 when it has no place
    int32_t builtLine = 0;   // the line and column in the built file itself
    int32_t builtColumn = 0;
    std::string subject;     // error 6: the undeclared name; error 16: the token found instead
    bool foundEnd = false;   // error 16: the end of the script was found instead
    int32_t shortfall = 0;   // error 4 or 5 of a load: the bytes the block lacked at least
};

// "error N: meaning" followed by the subject where there is one: ": 'name'" for error 6,
// ": found 'x'" or ": found the end of the script" for error 16; for a load that ran out of room,
// ShortfallText.
std::string ErrorText(const ScriptError &error);

// For a load that ran out of room (ScriptError::shortfall): "; the script is too large for its
// measured memory size: the load needs at least N more bytes"; empty otherwise.
std::string ShortfallText(const ScriptError &error);

// "NAME:LINE:COLUMN: " + ErrorText (without the column when the error has no place).
std::string DescribeScriptError(const std::string &scriptName, const ScriptError &error);

// The script name a built file is reported under: the built file's name without the "ir" the
// build added ("test.scir" gives "test.sc"), else the name as it stands.
std::string ScriptNameOf(const std::string &builtFile);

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
    // Called by load() with the new interpreter handle before the script is loaded into it (a
    // debugger starts its session there, so that global initialisers can stop too).
    void setBeforeLoad(std::function<void(int32_t interpreter)> beforeLoad) { beforeLoad_ = std::move(beforeLoad); }

    // The measuring pass: parameters() and memorySize() afterwards.
    bool measure();
    // Creates and loads the interpreter (measure() first).
    bool load();
    // measure() and load().
    bool prepare() { return measure() && load(); }
    // Checks the loaded script without running it: every function body parsed once in skip mode.
    // False when it found errors (checkErrors()) or could not check (failure()).
    bool check();
    const std::vector<ScriptError> &checkErrors() const { return checkErrors_; }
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
    // statements, so the two differ once a removed part spans a line feed; the map of the file's
    // last build (BuildScript) says where each built line came from. A file built elsewhere has
    // no map: its lines are given unchanged.
    int32_t sourceLine(int32_t builtLine) const;
    // The first line of the built file that comes from a source line at or after `sourceLine` (a
    // breakpoint on a comment line moves to the next line with code); 0 when there is none.
    int32_t builtLine(int32_t sourceLine) const;

    // What the build of the file said (its map), shared by the sessions of that file.
    struct BuildInfo;

private:
    friend struct SessionCallbacks;
    bool fail(std::string message);
    bool scriptFailed(const char *step);
    void reportError(int32_t number);
    void reportOutput(const CallbackRecord *record);
    void place(ScriptError &error, int64_t offset, bool afterLine);

    std::string file_;
    OutputHandler output_;
    std::function<void(int32_t)> beforeLoad_;
    ScriptParameters params_{};
    int32_t memorySize_ = 0;
    std::atomic<int32_t> interpreter_{-1};
    std::optional<ScriptError> error_;
    std::vector<ScriptError> checkErrors_;
    bool checking_ = false;
    std::string failure_;
    std::shared_ptr<const BuildInfo> build_;
    std::optional<std::string> builtText_;     // read when an error is to be placed
    std::vector<uint32_t> builtLineStarts_;
};

// Measures, loads and checks a built file (CheckScript of the engine): the errors of the load or
// of the check, in source order; `failure` when it could not be checked at all.
struct CheckResult {
    bool ok = false;
    std::vector<ScriptError> errors;
    std::string failure;
};
CheckResult CheckScript(const std::string &builtFile);

} // namespace vtxhost
