// cmd_stats.cpp - `vtx stats FILE`: measured parameters and memory use of a loaded script.
#include "command.h"
#include "engine_session.h"
#include "script_input.h"

#include <cstdio>

namespace vtxcli {
namespace {

const char kUsage[] =
    "Usage: vtx stats [--release] [--disable A,B,C] [--built-lines] FILE\n"
    "\n"
    "Measures and loads the script FILE (a .sc source is built first) and prints the script\n"
    "parameters of the measuring pass, the memory size, the five memory statistics of the loaded\n"
    "interpreter and its available stack size. The script is not run. A script error is reported\n"
    "at the source's line (with --built-lines at the built file's).\n"
    "Exit status: 0 success, 1 script error, 2 usage or file error.\n";

extern const Command kStats;

int stats(const std::vector<std::string> &argsIn) {
    int exitCode = kExitOk;
    ScriptFile script = script_argument(kStats, argsIn, exitCode);
    if (script.engineFile.empty())
        return exitCode;
    EngineSession session(std::move(script));
    if (!session.measure())
        return session.failure_code();
    const ScriptParameters &p = session.parameters();
    std::printf("Script: %s\n\n", session.file().c_str());
    std::printf("Script parameters\n");
    std::printf("  No. Of Lines          %d\n", p.lines);
    std::printf("  No. Of Constants      %d\n", p.constants);
    std::printf("  No. Of Tokens         %d  (token bytes)\n", p.tokenBytes);
    std::printf("  No. Of Keywords       %d\n", p.keywords);
    std::printf("  No. Of Identifiers    %d\n", p.identifiers);
    std::printf("Memory size             %d bytes\n\n", session.memory_size());
    if (!session.load(nullptr))
        return session.failure_code();
    int32_t total = 0, global = 0, stack = 0, low = 0, token = 0, available = 0;
    DLL_SI_GetScriptStatistics(session.interpreter(), &total, &global, &stack, &low, &token);
    DLL_SI_GetAvailableStackSize(session.interpreter(), &available);
    std::printf("Memory of the loaded interpreter\n");
    std::printf("  Total Memory Usage    %d bytes\n", total);
    std::printf("  Global Memory         %d bytes  (symbols)\n", global);
    std::printf("  Stack Memory          %d bytes  (data and free space)\n", stack);
    std::printf("  Low Memory            %d bytes  (padding)\n", low);
    std::printf("  Token Memory          %d bytes  (token stream)\n", token);
    std::printf("Available Stack Size    %d bytes\n", available);
    return kExitOk;
}

const Command kStats{"stats", "show a script's parameters and memory use", kUsage, stats};
const CommandRegistration registration(kStats);

} // namespace
} // namespace vtxcli
