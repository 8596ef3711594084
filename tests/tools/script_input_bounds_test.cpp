// What the tool reads as a script: regular files and standard input only, and never more than any
// script can hold.
#include "process.h"
#include "temp_dir.h"

#include "engine/memory_limits.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vtxtest {
namespace {

TEST(ScriptInputBounds, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    const std::string fifo = dir.file("pipe.sc");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ProcessOptions quick;
    quick.timeoutMs = 5000;
    for (const std::string &path : {std::string("/dev/zero"), fifo})
        for (const char *command : {"run", "build"}) {
            const ProcessResult r = run_process(vtx_program(), {command, path}, quick);
            EXPECT_EQ(r.exitCode, 2) << command << " " << path;
            EXPECT_EQ(r.err, "vtx: " + path + " is not a regular file\n") << command;
        }
}

TEST(ScriptInputBounds, StopsReadingAtASizeNoScriptHas) {
    TempDir dir;
    const std::string big = dir.file("big.sc");
    {
        // Sparse: the size costs no disk.
        FILE *f = std::fopen(big.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        ASSERT_EQ(truncate(big.c_str(), vtx::kMaxScriptFileBytes + 1), 0);
    }
    const std::string message = " is larger than any script can be (" + std::to_string(vtx::kMaxScriptFileBytes) +
                                " bytes)\n";
    ProcessResult r = run_process(vtx_program(), {"run", big});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "vtx: " + big + message);

    r = run_process(vtx_program(), {"check", "-"}, with_input(std::string(vtx::kMaxScriptFileBytes + 1, ' ')));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "vtx: <stdin>" + message);

    // At the limit a source still runs.
    ASSERT_EQ(truncate(big.c_str(), 0), 0);
    {
        FILE *f = std::fopen(big.c_str(), "w");
        ASSERT_NE(f, nullptr);
        const std::string main = "main() { prtf(\"ok\\n\"); }\n";
        std::fputs(main.c_str(), f);
        std::fclose(f);
        ASSERT_EQ(truncate(big.c_str(), vtx::kMaxScriptFileBytes), 0);
    }
    r = run_process(vtx_program(), {"run", big});
    EXPECT_NE(r.err.find("is a binary file"), std::string::npos) << r.err;   // read whole: the zeros are seen
}

} // namespace
} // namespace vtxtest
