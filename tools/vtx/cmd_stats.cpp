// cmd_stats.cpp - `vtx stats FILE`: measured parameters and memory use of a loaded script.
#include "command.h"
#include "device_options.h"
#include "json.h"
#include "script_input.h"

#include <cstdio>

namespace vtxcli {
namespace {

const char kUsage[] =
    "Usage: vtx stats [--json] [--release] [--disable A,B,C] [--built-lines] FILE\n"
    "\n"
    "Measures and loads the script FILE (a .sc source is built first; - reads standard input) and\n"
    "prints the script parameters of the measuring pass, the memory size, the five memory\n"
    "statistics of the loaded interpreter and its available stack size. The script is not run. A\n"
    "script error is reported at its place in the source (with --built-lines in the built file).\n"
    "\n"
    "--json prints one JSON object instead:\n"
    "  script          the file named\n"
    "  parameters      {lines, constants, tokenBytes, keywords, identifiers}: the measuring pass\n"
    "  memorySize      bytes the script needs (token bytes + 20 per identifier)\n"
    "  memory          {total, global, stack, low, token}: bytes of the loaded interpreter\n"
    "  availableStack  free bytes between the data and the symbols\n"
    "Exit status: 0 success, 1 script error, 2 usage or file error.\n";

extern const Command kStats;

// Measures first and, in text mode, prints the script parameters before loading, so a later load
// failure is reported after those lines. It then loads, reads the memory statistics and the free
// stack size, and prints them either as text or as one JSON object.
int stats(const std::vector<std::string> &argsIn) {
    std::vector<std::string> args = argsIn;
    // --json is removed first, so only the script's own options and file reach script_argument.
    const bool json = take_flag(args, "--json");
    int exitCode = kExitOk;
    ScriptFile script = script_argument(kStats, args, exitCode);
    // An empty engineFile means script_argument has already reported the problem and set exitCode.
    if (script.engineFile.empty())
        return exitCode;
    vtxhost::EngineSession session(script.engineFile);
    if (!session.measure())
        return report_session_failure(script, session);
    // A reference into the session, valid only while the session lives, which is to the end of
    // this function.
    const ScriptParameters &p = session.parameters();
    if (!json) {
        std::printf("Script: %s\n\n", script.name.c_str());
        std::printf("Script parameters\n");
        std::printf("  No. Of Lines          %d\n", p.lines);
        std::printf("  No. Of Constants      %d\n", p.constants);
        std::printf("  No. Of Tokens         %d  (token bytes)\n", p.tokenBytes);
        std::printf("  No. Of Keywords       %d\n", p.keywords);
        std::printf("  No. Of Identifiers    %d\n", p.identifiers);
        std::printf("Memory size             %d bytes\n\n", session.memorySize());
    }
    vtxhost::MemoryStatistics m;
    int32_t available = 0;
    // Short-circuiting keeps the order: load must succeed before statistics or availableStackSize
    // are asked, and the first failure is the one reported.
    if (!session.load() || !session.statistics(m) || !session.availableStackSize(available))
        return report_session_failure(script, session);
    if (json) {
        JsonObject parameters, memory;
        parameters.add("lines", p.lines).add("constants", p.constants).add("tokenBytes", p.tokenBytes)
            .add("keywords", p.keywords).add("identifiers", p.identifiers);
        memory.add("total", m.total).add("global", m.global).add("stack", m.stack).add("low", m.low).add("token", m.token);
        JsonObject all;
        // memorySize is asked again here because the text branch above, which also asked it, is
        // skipped in JSON mode.
        all.add("script", script.name).raw("parameters", parameters.text()).add("memorySize", session.memorySize())
            .raw("memory", memory.text()).add("availableStack", available);
        std::printf("%s\n", all.text().c_str());
        return kExitOk;
    }
    std::printf("Memory of the loaded interpreter\n");
    std::printf("  Total Memory Usage    %d bytes\n", m.total);
    std::printf("  Global Memory         %d bytes  (symbols)\n", m.global);
    std::printf("  Stack Memory          %d bytes  (data and free space)\n", m.stack);
    std::printf("  Low Memory            %d bytes  (padding)\n", m.low);
    std::printf("  Token Memory          %d bytes  (token stream)\n", m.token);
    std::printf("Available Stack Size    %d bytes\n", available);
    return kExitOk;
}

// Registered at static initialisation like every command; the handler is named stats.
const Command kStats{"stats", "show a script's parameters and memory use", kUsage, stats};
const CommandRegistration registration(kStats);

} // namespace
} // namespace vtxcli
