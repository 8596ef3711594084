// Differential test against the C compiler: generated scripts of the subset where the language
// and C agree (int only, fully parenthesised, divisors never 0, shifts below 32, bounded loops,
// calls without side effects) are run by the engine and, translated, compiled with gcc -fwrapv;
// both must print the same. VTX_DIFFERENTIAL_COUNT (default 300) and VTX_DIFFERENTIAL_SEED
// (default 1) choose the programs; tests/differential/run runs many more.
#include "process.h"
#include "program_generator.h"
#include "script_runner.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace vtxtest;

long setting(const char *name, long fallback) {
    const char *text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// The outputs of a batch of C translations, compiled into one program that runs them in turn.
std::map<long, std::string> run_in_c(const TempDir &dir, const std::vector<std::pair<long, vtxgen::Program>> &batch) {
    std::string source = "#include <stdio.h>\n";
    for (const auto &[index, program] : batch)
        source += program.c;
    source += "int main(void) {\n";
    for (const auto &[index, program] : batch)
        source += "    printf(\"== " + std::to_string(index) + "\\n\");\n    p" + std::to_string(index) + "_main();\n";
    source += "    return 0;\n}\n";
    const std::string c = dir.write("programs.c", source), binary = dir.file("programs");
    const ProcessResult compiled = run_process(VTX_GCC, {"-std=c99", "-fwrapv", "-O1", "-w", "-o", binary, c});
    EXPECT_EQ(compiled.exitCode, 0) << compiled.err;
    const ProcessResult ran = run_process(binary, {});
    EXPECT_EQ(ran.exitCode, 0) << ran.err;

    std::map<long, std::string> outputs;
    long current = -1;
    size_t at = 0;
    while (at < ran.out.size()) {
        const size_t end = ran.out.find('\n', at);
        const std::string line = ran.out.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
        at = end == std::string::npos ? ran.out.size() : end + 1;
        if (line.rfind("== ", 0) == 0)
            current = std::strtol(line.c_str() + 3, nullptr, 10);
        else
            outputs[current] += line;
    }
    return outputs;
}

TEST(Differential, ScriptsPrintWhatTheirCTranslationsPrint) {
    const long count = setting("VTX_DIFFERENTIAL_COUNT", 300);
    const long seed = setting("VTX_DIFFERENTIAL_SEED", 1);
    constexpr long kBatch = 400;   // programs per C compilation
    int mismatches = 0;
    for (long first = 0; first < count; first += kBatch) {
        std::vector<std::pair<long, vtxgen::Program>> batch;
        for (long index = first; index < count && index < first + kBatch; ++index) {
            vtxgen::RandomChoices choices(static_cast<uint64_t>(seed) * 1000003u + static_cast<uint64_t>(index));
            batch.emplace_back(index, vtxgen::generate(choices, vtxgen::Dialect::AgreesWithC,
                                                       "p" + std::to_string(index)));
        }
        TempDir dir;
        std::map<long, std::string> expected = run_in_c(dir, batch);
        for (const auto &[index, program] : batch) {
            const RunResult r = run_script(program.script);
            if (r.output == expected[index] && r.errors.empty())
                continue;
            ADD_FAILURE() << "program " << index << " of seed " << seed << " (errors " << r.errors.size()
                          << ", first " << r.firstError() << " on line " << r.errorLine << ")\n--- script\n"
                          << program.script << "--- script output\n"
                          << r.output << "--- C output\n"
                          << expected[index];
            if (++mismatches == 3)
                return;   // a few are enough to see what differs
        }
    }
}

} // namespace
