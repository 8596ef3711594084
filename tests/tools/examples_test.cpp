// Every example script runs through `vtx run` and prints exactly what its NAME.expected holds.
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Collects the .sc files directly inside the source tree's examples folder, not its subfolders;
// files with any other extension are skipped.
std::vector<fs::path> example_scripts() {
    std::vector<fs::path> scripts;
    for (const auto &entry : fs::directory_iterator(fs::path(VTX_SOURCE_DIR) / "examples"))
        if (entry.path().extension() == ".sc")
            scripts.push_back(entry.path());
    // Sorting fixes the order in which scripts run and are reported, since directory_iterator
    // gives no order of its own.
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

TEST(Examples, RunAndPrintTheirExpectedOutput) {
    const auto scripts = example_scripts();
    // An empty list would let the loop below pass without checking anything, so this stops the
    // test instead.
    ASSERT_FALSE(scripts.empty());
    vtxtest::TempDir dir;
    for (const fs::path &script : scripts) {
        fs::path expectedFile = script;
        expectedFile.replace_extension(".expected");
        bool present = false;
        const std::string expected = vtxtest::read_file(expectedFile.string(), &present);
        // EXPECT rather than ASSERT, so a missing file is reported and the remaining scripts are
        // still checked.
        EXPECT_TRUE(present) << "no " << expectedFile.filename() << " beside " << script.filename();
        // The built file goes to the temporary folder, not into the source tree.
        const std::string built = dir.file(script.filename().string() + "ir");
        const auto result = vtxtest::run_program(vtxtest::vtx_program(), {"run", script.string(), "-o", built});
        EXPECT_EQ(result.exitCode, 0) << script.filename() << ": " << result.err;
        // A run that exits 0 must also print nothing on standard error.
        EXPECT_EQ(result.err, "") << script.filename();
        EXPECT_EQ(result.out, expected) << script.filename();
    }
}

} // namespace
