// script_model_bench.cpp - the time the script model takes for a script of many lines, as an
// editor pays it at every pause in typing: the whole analysis (the engine's check included) and
// the walk alone (tokens, declarations, scopes and uses without the check). Prints
//     lines analyse_ms walk_ms analyse_cpu_ms walk_cpu_ms
// as medians of the runs: wall time, and the thread's processor time, which a machine shared with
// other work does not inflate. Usage: script-model-bench [LINES] [RUNS]   (default 5000 lines, 11 runs)
#include "LinkedLibrary.h"
#include "ScriptModel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Functions with a comment, parameters, locals in nested blocks, calls, strings and a debug
// statement, until the script has `lines` lines.
std::string script(int lines) {
    std::string text = "int total;\nchar name[32];\n";
    int count = 2;
    for (int n = 0; count < lines; ++n) {
        const std::string k = std::to_string(n);
        text += "/* function " + k + ": counts and reports\n   over two lines */\n"
                "work" + k + "(int n, char *s)\n"
                "{\n"
                "    char text[64];\n"
                "    int i;\n"
                "    for (i = 0; i < n; i++) {\n"
                "        int j;\n"
                "        j = i * 2;\n"
                "        scpy(text, \"line of the report\");\n"
                "        if (text[0] == 'l' && j != 0x1F)\n"
                "            total = total + j;\n"
                "A_(       prtf(\"debug %d\\n\", i));\n"
                "    }\n"
                "    return slen(text) + " + k + ";\n"
                "}\n";
        count += 16;
    }
    text += "main()\n{\n    total = work0(3, name);\n}\n";
    return text;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Times {
    std::vector<double> wall, cpu;
};

template <typename Work> void measure(Times &times, Work work) {
    const double cpu = cpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    times.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    times.cpu.push_back(cpuMilliseconds() - cpu);
}

} // namespace

int main(int argc, char **argv) {
    const int lines = argc > 1 ? std::max(10, std::atoi(argv[1])) : 5000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
    vtxhost::UseLinkedLibrary();
    DLL_SI_InitVTX(10, 10, 10, 10, 10);
    const std::string text = script(lines);
    Times whole, walk;
    std::size_t errors = 0, symbols = 0;
    for (int r = 0; r < runs; ++r) {
        measure(whole, [&] {
            const vtxhost::ScriptModel model = vtxhost::ScriptModel::analyse(text);
            errors = model.diagnostics().size();
            symbols = model.symbols().size();
        });
        vtxhost::AnalyseOptions options;
        options.check = false;
        measure(walk, [&] { vtxhost::ScriptModel::analyse(text, options); });
    }
    if (errors != 0 || symbols == 0) {
        std::fprintf(stderr, "the generated script gave %zu errors and %zu symbols\n", errors, symbols);
        return 1;
    }
    std::printf("%d %.2f %.2f %.2f %.2f\n", lines, median(whole.wall), median(walk.wall), median(whole.cpu),
                median(walk.cpu));
    return 0;
}
