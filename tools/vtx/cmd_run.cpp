// cmd_run.cpp - `vtx run FILE`: measure, load and interpret a script.
#include "command.h"
#include "engine_session.h"
#include "script_input.h"

namespace vtxcli {
namespace {

const char kUsage[] =
    "Usage: vtx run [--release] [--disable A,B,C] [--built-lines] FILE\n"
    "\n"
    "Measures, loads and runs the script FILE; its prtf output goes to standard output as it is\n"
    "produced. A .sc source is built first (Debug keeps every debug statement class, --release\n"
    "drops them all, --disable drops the named classes). Ctrl-C stops the script.\n"
    "\n"
    "A script error is reported on standard error as FILE:LINE: error N: meaning, at the line of\n"
    "the source FILE; --built-lines names the built file the engine read and its line instead.\n"
    "Exit status: 0 success, 1 script error, 2 usage or file error.\n";

extern const Command kRun;

int run(const std::vector<std::string> &argsIn) {
    int exitCode = kExitOk;
    ScriptFile script = script_argument(kRun, argsIn, exitCode);
    if (script.engineFile.empty())
        return exitCode;
    EngineSession session(std::move(script));
    if (!session.measure() || !session.load(print_output) || !session.run())
        return session.failure_code();
    return kExitOk;
}

const Command kRun{"run", "run a script and show its output", kUsage, run};
const CommandRegistration registration(kRun);

} // namespace
} // namespace vtxcli
