// engine_session.h - drives the engine in a host's calling order for one command.
#pragma once

#include "script_input.h"
#include "vtx.h"

#include <cstdint>
#include <string>

namespace vtxcli {

class EngineSession {
public:
    // The engine reads script.engineFile; errors are reported as "FILE:LINE: error N: meaning" at
    // the script's location for that line (the source's line for a built source).
    explicit EngineSession(ScriptFile script);
    ~EngineSession();
    EngineSession(const EngineSession &) = delete;
    EngineSession &operator=(const EngineSession &) = delete;

    // Measuring pass: CreateScript, GetScriptParameters, GetScriptMemorySize, DestroyScript.
    bool measure();
    // CreateScript, CreateInterpreter with the measured size, Load, DestroyScript.
    bool load(VtxCallback output);
    // Interpret the loaded program; Ctrl-C requests a stop while it runs.
    bool run();

    const std::string &file() const { return file_; }
    const ScriptParameters &parameters() const { return params_; }
    int32_t memory_size() const { return memorySize_; }
    int16_t interpreter() const { return interpreter_; }

    // Exit code for the failure that ended the session (script error or file error).
    int failure_code() const { return failure_; }

private:
    bool fail(int code, const std::string &message);

    ScriptFile script_;
    const std::string &file_ = script_.engineFile;
    ScriptParameters params_{};
    int32_t memorySize_ = 0;
    int16_t interpreter_ = -1;
    int failure_ = 0;
};

// Output callback that writes script output to standard output as it is produced.
void print_output(const CallbackRecord *record);

} // namespace vtxcli
