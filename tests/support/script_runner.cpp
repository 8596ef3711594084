/*
 * Drives the engine's exports in a host's order. run_script sets up the engine tables and creates
 * the script once to read its parameters and memory size, then destroys it. It then creates the
 * script again, makes an interpreter of that size, loads it and optionally interprets. The error
 * and output callbacks reach the current run's result and options through file-level pointers that
 * are set only during run_script. LoadedScript stops after the load and keeps the interpreter
 * until it is destroyed.
 */
#include "script_runner.h"

#include <gtest/gtest.h>

namespace vtxtest {

namespace {

// The callbacks receive only the record, so these pointers tie them to the run in progress; a
// callback arriving while they are null does nothing.
RunResult *g_result = nullptr;
const RunOptions *g_options = nullptr;
int16_t g_interpreter = -1;

void note_statistics() {
    int32_t total = 0, global = 0, stack = 0, low = 0, token = 0, available = 0;
    const int32_t a = DLL_SI_GetScriptStatistics(g_interpreter, &total, &global, &stack, &low, &token);
    const int32_t b = DLL_SI_GetAvailableStackSize(g_interpreter, &available);
    // One line of eight numbers: the result code of the statistics call, its five values, then the
    // result code and value of the available stack size.
    g_result->statistics += std::to_string(a) + " " + std::to_string(total) + " " + std::to_string(global) + " " +
                            std::to_string(stack) + " " + std::to_string(low) + " " + std::to_string(token) + " " +
                            std::to_string(b) + " " + std::to_string(available) + "\n";
}

void on_error(const CallbackRecord *r) {
    if (!g_result)
        return;
    // The error line is fetched only for the first error.
    if (g_result->errors.empty())
        VTX_GetErrorLine(&g_result->errorLine);
    g_result->errors.push_back(r->number);
}

void on_output(const CallbackRecord *r) {
    if (!g_result)
        return;
    // The text is taken by its length, not up to a terminating zero.
    std::string text(r->text, static_cast<size_t>(r->textLength));
    g_result->output += text;
    if (g_options && g_options->recordStatistics)
        note_statistics();
    if (g_options && g_options->onOutput)
        g_options->onOutput(text);
}

} // namespace

EngineTables::EngineTables() { EXPECT_EQ(DLL_SI_InitVTX(10, 10, 10, 10, 10), 0); }
EngineTables::~EngineTables() { DLL_SI_DestroyVTX(); }

RunResult run_script(const std::string &source, const RunOptions &options) {
    RunResult result;
    TempDir dir;
    const std::string file = dir.write("script.scir", source);
    EngineTables tables;
    if (options.afterInit)
        options.afterInit();
    g_result = &result;
    g_options = &options;
    VtxCallback errorCB = options.errorCallback ? on_error : nullptr;
    VtxCallback outputCB = options.outputCallback ? on_output : nullptr;

    int16_t script = -1, interpreter = -1;
    // The first script serves only to read the parameters and memory size; a second script is
    // created and loaded only if the parameters were read with result 0.
    if (DLL_SI_CreateScript(&script, errorCB, 100, 1, file.c_str()) == 0) {
        result.parameters = DLL_SI_GetScriptParameters(script, &result.params);
        result.memorySize = DLL_SI_GetScriptMemorySize(script, &result.params, &result.memory);
        DLL_SI_DestroyScript(script);
    }
    if (result.parameters == 0 && DLL_SI_CreateScript(&script, errorCB, 100, 1, file.c_str()) == 0) {
        result.createInterpreter = DLL_SI_CreateInterpreter(&interpreter, result.memory, errorCB, outputCB);
        if (result.createInterpreter == 0) {
            g_interpreter = interpreter;
            if (options.beforeLoad)
                options.beforeLoad(interpreter);
            result.load = DLL_SI_Load(script, interpreter);
            DLL_SI_DestroyScript(script);
            if (result.load == 0 && options.interpret)
                result.interpret = DLL_SI_Interpret(interpreter);
            if (options.recordStatistics)
                note_statistics();
            DLL_SI_DestroyInterpreter(interpreter);
        } else {
            DLL_SI_DestroyScript(script);
        }
    }
    // Cleared before the engine tables are torn down at return, so any callback from then on finds
    // no result.
    g_result = nullptr;
    g_options = nullptr;
    return result;
}

std::string output_of(const std::string &source) {
    RunResult r = run_script(source);
    EXPECT_EQ(r.firstError(), 0) << "script:\n" << source;
    EXPECT_EQ(r.interpret, 0) << "script:\n" << source;
    return r.output;
}

int32_t error_of(const std::string &source) { return run_script(source).firstError(); }

// tables_ and dir_ are built before this body runs; failed steps are reported as test failures,
// but the steps go on.
LoadedScript::LoadedScript(const std::string &source, VtxCallback errorCB, VtxCallback outputCB) {
    const std::string file = dir_.write("script.scir", source);
    int16_t script = -1;
    EXPECT_EQ(DLL_SI_CreateScript(&script, errorCB, 100, 1, file.c_str()), 0);
    EXPECT_EQ(DLL_SI_GetScriptParameters(script, &params), 0);
    EXPECT_EQ(DLL_SI_GetScriptMemorySize(script, &params, &memorySize), 0);
    DLL_SI_DestroyScript(script);
    EXPECT_EQ(DLL_SI_CreateScript(&script, errorCB, 100, 1, file.c_str()), 0);
    EXPECT_EQ(DLL_SI_CreateInterpreter(&interpreter, memorySize, errorCB, outputCB), 0);
    loadResult = DLL_SI_Load(script, interpreter);
    DLL_SI_DestroyScript(script);
}

LoadedScript::~LoadedScript() { DLL_SI_DestroyInterpreter(interpreter); }

} // namespace vtxtest
