// cmd_run.cpp - `vtx run FILE`: measure, load and interpret a script.
#include "command.h"
#include "script_input.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace vtxcli {
namespace {

const char kUsage[] =
    "Usage: vtx run [--release] [--disable A,B,C] [--built-lines] FILE\n"
    "\n"
    "Measures, loads and runs the script FILE; its prtf output goes to standard output, a line at\n"
    "a time on a terminal and in blocks into a file or pipe. FILE - reads the script from standard\n"
    "input. A .sc source is built first (Debug keeps every debug statement class, --release drops\n"
    "them all, --disable drops the named classes); when its folder cannot be written, the built\n"
    "file goes to a temporary folder.\n"
    "Ctrl-C stops the script (a second Ctrl-C ends the tool at once).\n"
    "\n"
    "A script error is reported on standard error as FILE:LINE:COLUMN: error N: meaning, at the\n"
    "place in the source FILE, followed by that line with a marker under the place; --built-lines\n"
    "names the built file the engine read and its line instead.\n"
    "Exit status: 0 success, 1 script error, 2 usage or file error, 130 stopped by Ctrl-C.\n";

extern const Command kRun;

std::atomic<vtxhost::EngineSession *> g_running{nullptr};
volatile std::sig_atomic_t g_interrupts = 0;

void on_interrupt(int) {
    // The first Ctrl-C asks the script to stop; a second one ends the tool.
    g_interrupts = g_interrupts + 1;
    vtxhost::EngineSession *session = g_running.load();
    if (g_interrupts > 1 || !session) {
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
        return;
    }
    session->stop();   // touches only atomics
}

int run(const std::vector<std::string> &argsIn) {
    int exitCode = kExitOk;
    ScriptFile script = script_argument(kRun, argsIn, exitCode);
    if (script.engineFile.empty())
        return exitCode;
    vtxhost::EngineSession session(script.engineFile);
    // Standard output keeps the C library's buffering: a line at a time on a terminal, in blocks
    // into a file or pipe, where a flush per prtf cost one system call per line. It is flushed when
    // the run ends, stopped or failed, and before every message on standard error (flush_output).
    session.setOutputHandler([](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); });
    if (!session.prepare())
        return report_session_failure(script, session);
    struct sigaction action {}, previous {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous);
    g_running = &session;
    const bool ran = session.interpret();
    g_running = nullptr;
    sigaction(SIGINT, &previous, nullptr);
    std::fflush(stdout);
    if (ran)
        return g_interrupts > 0 ? kExitInterrupted : kExitOk;
    const int code = report_session_failure(script, session);
    return g_interrupts > 0 ? kExitInterrupted : code;
}

const Command kRun{"run", "run a script and show its output", kUsage, run};
const CommandRegistration registration(kRun);

} // namespace
} // namespace vtxcli
