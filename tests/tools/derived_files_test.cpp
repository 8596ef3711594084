// Files the tools derive (built scripts, the stand-in's state) against what may sit at their path:
// a planted link, a device node, a pipe.
#include "modsim_process.h"
#include "process.h"
#include "temp_dir.h"

#include "vtx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vtxtest {
namespace {

namespace fs = std::filesystem;

bool is_link(const std::string &path) { return fs::is_symlink(fs::symlink_status(path)); }

// A folder as a cloned repository could carry it: a script and, where its built file goes, a link
// to a file elsewhere that the user can write.
struct PlantedLink {
    TempDir dir;
    std::string victim = dir.write("victim", "export PATH=/usr/bin\n");
    std::string script;
    explicit PlantedLink(const std::string &source, const std::string &linkName = "evil.scir") {
        fs::create_directory(dir.file("repo"));
        script = dir.write("repo/evil.sc", source);
        fs::create_symlink("../victim", dir.file("repo/" + linkName));
    }
};

TEST(DerivedFiles, ABuiltFileReplacesALinkAtItsPathInsteadOfWritingThroughIt) {
    // A script that fails its check and one that runs: the victim survives both.
    for (const std::string source : {"main() { x = 1; }\n", "main() { prtf(\"ran\\n\"); }\n"})
        for (const char *command : {"run", "check", "stats", "tokens", "build"}) {
            PlantedLink planted(source);
            const ProcessResult r = run_process(vtx_program(), {command, planted.script});
            EXPECT_EQ(read_file(planted.victim), "export PATH=/usr/bin\n") << command << " " << source << r.err;
            const std::string built = planted.dir.file("repo/evil.scir");
            if (r.exitCode == 0) {
                EXPECT_FALSE(is_link(built)) << command;
                EXPECT_EQ(read_file(built), source) << command;
            }
        }
    // -o naming a link: the link gives way too.
    PlantedLink planted("main() { }\n", "out");
    const ProcessResult r = run_process(vtx_program(), {"build", planted.script, "-o", planted.dir.file("repo/out")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(read_file(planted.victim), "export PATH=/usr/bin\n");
    EXPECT_FALSE(is_link(planted.dir.file("repo/out")));
}

// Device nodes of our own (the null and full devices), so that a fault cannot replace the machine's.
TEST(DerivedFiles, ADeviceOrAPipeAsTheOutputIsWrittenInPlaceNeverRenamedOver) {
    TempDir dir;
    const std::string source = dir.write("h.sc", "main() { prtf(\"h\\n\"); }\n");
    const std::string null = dir.file("null"), full = dir.file("full");
    if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 || mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make device nodes here: " << std::strerror(errno);

    ProcessResult r = run_process(vtx_program(), {"build", source, "-o", null});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_character_file(null));

    r = run_process(vtx_program(), {"build", source, "-o", full});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(std::strerror(ENOSPC)), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_character_file(full));

    // A pipe with a reader: the built file fits in its buffer, so the reader can take it afterwards.
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    r = run_process(vtx_program(), {"build", source, "-o", fifo});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    char received[100] = {};
    EXPECT_GT(read(reader, received, sizeof received - 1), 0);
    close(reader);
    EXPECT_STREQ(received, "main() { prtf(\"h\\n\"); }\n");
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(DerivedFiles, TheStandInsStateFileReplacesALinkAtItsPath) {
    for (const char *linkName : {"state", "state.tmp"}) {
        TempDir dir;
        setenv("VTX_PORT_DIR", dir.path().c_str(), 1);
        const std::string victim = dir.write("victim", "keep\n");
        fs::create_symlink("victim", dir.file(linkName));
        {
            Modsim m(7, {"--state", dir.file("state")});
            ASSERT_TRUE(m.running());
            ASSERT_EQ(DLL_SI_ATCommandOpen(7, "115200"), 0);
            char reply[33];
            int16_t capacity = 32;
            EXPECT_EQ(DLL_SI_ATCommandSendGetResponse(1, "AT*E2APC=0,1\r", 13, reply, &capacity), 0);
            DLL_SI_ATCommandClose();
        }
        EXPECT_EQ(read_file(victim), "keep\n") << linkName;
        EXPECT_FALSE(is_link(dir.file("state")));
        EXPECT_NE(read_file(dir.file("state")).find("startup 0"), std::string::npos) << linkName;
    }
}

} // namespace
} // namespace vtxtest
