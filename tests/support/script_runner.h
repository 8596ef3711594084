// script_runner.h - runs script sources through the engine's exports in a host's calling order,
// collecting output and reported errors.
#pragma once

#include "vtx.h"
#include "temp_dir.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vtxtest {

// The engine's tables for the duration of a test (InitVTX 10/10, then DestroyVTX).
class EngineTables {
public:
    EngineTables();
    ~EngineTables();
    EngineTables(const EngineTables &) = delete;
    EngineTables &operator=(const EngineTables &) = delete;
};

struct RunOptions {
    bool errorCallback = true;
    bool outputCallback = true;
    bool interpret = true;               // false: stop after the load
    std::function<void(const std::string &)> onOutput;   // called from inside the output callback
    std::function<void()> afterInit;     // called once the tables exist, before the script is created
    bool recordStatistics = false;       // note the statistics at every output and after the run
    std::function<void(int16_t)> beforeLoad = {};   // called with the new interpreter before its load
};

struct RunResult {
    int32_t parameters = -1;      // result codes of the exports, -1 when not reached
    int32_t memorySize = -1;
    int32_t createInterpreter = -1;
    int32_t load = -1;
    int32_t interpret = -1;
    ScriptParameters params{};
    int32_t memory = 0;
    std::string output;           // all prtf output in order
    std::vector<int32_t> errors;  // error numbers reported to the error callback, in order
    int32_t errorLine = 0;        // line of the first reported error
    // With recordStatistics: total, global, stack, low, token and the available stack size, one
    // line at every output callback and one after the run.
    std::string statistics;
    int32_t firstError() const { return errors.empty() ? 0 : errors.front(); }
};

// Measures, loads and runs `source` (written to a temporary file) in a fresh engine.
RunResult run_script(const std::string &source, const RunOptions &options = {});

// Convenience: the output of a script that must run without error.
std::string output_of(const std::string &source);

// The first error a script reports when run (0 when none).
int32_t error_of(const std::string &source);

// A script loaded into an interpreter instance inside an engine whose tables this object owns.
class LoadedScript {
public:
    explicit LoadedScript(const std::string &source, VtxCallback errorCB = nullptr, VtxCallback outputCB = nullptr);
    ~LoadedScript();
    LoadedScript(const LoadedScript &) = delete;
    LoadedScript &operator=(const LoadedScript &) = delete;

    int16_t interpreter = -1;
    int32_t loadResult = -1;
    ScriptParameters params{};
    int32_t memorySize = 0;

private:
    EngineTables tables_;
    TempDir dir_;
};

} // namespace vtxtest
