/*
 * Runs one script through the engine in the host's calling order. The constructor installs a
 * Ctrl-C handler and initialises the engine. measure() then creates a throwaway script to read its
 * parameters and memory size. load() creates an interpreter of that size and loads the script into
 * it, and run() interprets it. The engine's callbacks and the signal handler carry no session
 * pointer, so they share state with the session through file-level globals. The destructor frees
 * the interpreter and the engine and puts back the previous SIGINT action.
 */
#include "engine_session.h"

#include "command.h"

#include "engine/memory_limits.h"

#include <csignal>
#include <cstdio>

namespace vtxcli {

namespace {

// These globals are overwritten by each new session, so the callbacks always see the most recently
// constructed one.
const ScriptFile *g_script = nullptr;   // for the error callback
bool g_errorReported = false;
// -1 means no load or interpret is in progress; on_interrupt then ends the tool instead of asking
// the engine to stop.
volatile std::sig_atomic_t g_running = -1;   // interpreter handle while a script runs
volatile std::sig_atomic_t g_interrupts = 0;

void report_error(const CallbackRecord *record) {
    int32_t line = 0;
    VTX_GetErrorLine(&line);
    const char *meaning = "unknown error";
    VTX_GetErrorMeaning(record->number, &meaning);
    // Script output already written to stdout is flushed first, so it appears before this error on
    // stderr.
    std::fflush(stdout);
    // Without a script, the location is only the line, e.g. "?:12".
    const std::string where = g_script ? g_script->location(line) : "?:" + std::to_string(line);
    std::fprintf(stderr, "%s: error %d: %s\n", where.c_str(), record->number, meaning);
    g_errorReported = true;
}

void on_interrupt(int) {
    // The first Ctrl-C asks the script to stop; a second one ends the tool.
    g_interrupts = g_interrupts + 1;
    // A second Ctrl-C, or one that arrives while nothing runs, restores the default action and
    // raises SIGINT again, so the process ends as if it had no handler.
    if (g_interrupts > 1 || g_running < 0) {
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
        return;
    }
    DLL_SI_InterpretStop(g_running);
}

} // namespace

void print_output(const CallbackRecord *record) {
    if (record->textLength > 0)
        std::fwrite(record->text, 1, static_cast<size_t>(record->textLength), stdout);
    // Flushing each chunk shows output as it is produced, also when stdout is a pipe.
    std::fflush(stdout);
}

namespace {
struct sigaction g_previousInterrupt {};
} // namespace

EngineSession::EngineSession(ScriptFile script) : script_(std::move(script)) {
    // g_script points into this object, which is why copying is deleted.
    g_script = &script_;
    g_errorReported = false;
    g_interrupts = 0;
    struct sigaction action{};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    // The previous action is saved here so the destructor can reinstate it.
    sigaction(SIGINT, &action, &g_previousInterrupt);
    DLL_SI_InitVTX(10, 10, 10, 10, 10);
}

EngineSession::~EngineSession() {
    if (interpreter_ >= 0)
        DLL_SI_DestroyInterpreter(interpreter_);
    DLL_SI_DestroyVTX();
    sigaction(SIGINT, &g_previousInterrupt, nullptr);
    g_script = nullptr;
}

// An empty message only records the code; it is used when report_error has already printed the
// error.
bool EngineSession::fail(int code, const std::string &message) {
    if (!message.empty())
        std::fprintf(stderr, "vtx: %s: %s\n", file_.c_str(), message.c_str());
    failure_ = code;
    return false;
}

bool EngineSession::measure() {
    int16_t script = -1;
    if (DLL_SI_CreateScript(&script, report_error, 100, 1, file_.c_str()) != 0)
        return fail(kExitUsage, "cannot read the script (missing, empty or unreadable)");
    const bool ok = DLL_SI_GetScriptParameters(script, &params_) == 0 &&
                    DLL_SI_GetScriptMemorySize(script, &params_, &memorySize_) == 0;
    DLL_SI_DestroyScript(script);
    // "measuring failed" is printed only when the error callback has not already printed
    // something.
    return ok ? true : fail(kExitScriptError, g_errorReported ? "" : "measuring failed");
}

bool EngineSession::load(VtxCallback output) {
    int16_t script = -1;
    if (DLL_SI_CreateScript(&script, report_error, 100, 1, file_.c_str()) != 0)
        return fail(kExitUsage, "cannot read the script (missing, empty or unreadable)");
    int16_t interpreter = -1;
    // memorySize_ comes from measure(), which must run first; otherwise it is still 0.
    if (DLL_SI_CreateInterpreter(&interpreter, memorySize_, report_error, output) != 0) {
        DLL_SI_DestroyScript(script);
        return fail(kExitScriptError, "the script needs " + std::to_string(vtx::interpreter_block_size(memorySize_)) +
                                          " bytes of interpreter memory; at most " +
                                          std::to_string(vtx::kMaxBlockSize) + " are available");
    }
    interpreter_ = interpreter;
    // Setting g_running here lets Ctrl-C during the load stop it.
    g_running = interpreter;
    const int32_t loaded = DLL_SI_Load(script, interpreter);
    g_running = -1;
    DLL_SI_DestroyScript(script);
    // A load that returns 0 still fails if the callback reported an error.
    return loaded == 0 && !g_errorReported ? true : fail(kExitScriptError, "");
}

bool EngineSession::run() {
    g_running = interpreter_;
    // interpreter_ is valid only after a successful load(); it is -1 before that.
    const int32_t result = DLL_SI_Interpret(interpreter_);
    g_running = -1;
    std::fflush(stdout);
    return result == 0 && !g_errorReported ? true : fail(kExitScriptError, "");
}

} // namespace vtxcli
