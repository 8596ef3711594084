// vtx_bench.cpp - times the phases of a script's local run through libvtx.
//
// The host's calling order with an output callback that discards everything, repeated; prints the
// median of each phase in seconds and the peak resident memory of the process:
//     measure load run maxrss_kb
// Exit status 1 when the script reports an error. With --debug the run has a debug session with a
// breakpoint that is never hit (on the line after the script's last), so the run pays for the
// session's stop test at every statement and for running from the token stream.
#include "vtx.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool g_failed = false;

void discard(const CallbackRecord *) {}

void on_error(const CallbackRecord *record) {
    int32_t line = 0;
    const char *meaning = "";
    VTX_GetErrorLine(&line);
    VTX_GetErrorMeaning(record->number, &meaning);
    std::fprintf(stderr, "line %d: error %d: %s\n", line, record->number, meaning);
    g_failed = true;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    int repeat = 1;
    bool debug = false;
    const char *file = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (a == "--debug")
            debug = true;
        else
            file = argv[i];
    }
    if (!file) {
        std::fprintf(stderr, "Usage: vtx-bench [--repeat N] [--debug] FILE\n");
        return 2;
    }
    std::vector<double> measure, load, run;
    DLL_SI_InitVTX(10, 10, 10, 10, 10);
    for (int r = 0; r < repeat && !g_failed; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        int16_t script = -1, interpreter = -1;
        ScriptParameters params{};
        int32_t size = 0;
        if (DLL_SI_CreateScript(&script, on_error, 100, 1, file) != 0) {
            std::fprintf(stderr, "cannot read %s\n", file);
            return 2;
        }
        DLL_SI_GetScriptParameters(script, &params);
        DLL_SI_GetScriptMemorySize(script, &params, &size);
        DLL_SI_DestroyScript(script);
        measure.push_back(seconds_since(t0));

        auto t1 = std::chrono::steady_clock::now();
        DLL_SI_CreateScript(&script, on_error, 100, 1, file);
        if (DLL_SI_CreateInterpreter(&interpreter, size, on_error, discard) != 0) {
            std::fprintf(stderr, "no interpreter for %d bytes\n", size);
            return 1;
        }
        if (debug) {
            VTX_DebugBegin(interpreter, [](void *, int32_t, const VtxDebugEvent *) { return VTX_DEBUG_CONTINUE; }, nullptr);
            VTX_DebugSetBreakpoint(interpreter, params.lines + 2, 1);
        }
        DLL_SI_Load(script, interpreter);
        DLL_SI_DestroyScript(script);
        load.push_back(seconds_since(t1));

        auto t2 = std::chrono::steady_clock::now();
        if (!g_failed)
            DLL_SI_Interpret(interpreter);
        run.push_back(seconds_since(t2));
        DLL_SI_DestroyInterpreter(interpreter);
    }
    DLL_SI_DestroyVTX();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.6f %.6f %.6f %ld\n", median(measure), median(load), median(run), usage.ru_maxrss);
    return g_failed ? 1 : 0;
}
