// Tests of the engine session shared by the IDE and the command-line tool: the keep flags of a
// build, a failed build, the engine's calling order with every handle released, script errors with
// their line and meaning, output, and a stop from another thread.
#include "DiagnosticLines.h"
#include "EngineSession.h"
#include "LinkedLibrary.h"
#include "script_runner.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <dirent.h>

namespace vtxtest {
namespace {

using vtxhost::BuildScript;
using vtxhost::EngineSession;
using vtxhost::KeepFlags;
using vtxhost::KeepFlagsFor;

class EngineSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        vtxhost::UseLinkedLibrary();
        vtxhost::InstallDiagnosticRouting();   // as the IDE does: a build's message reaches its result
    }

    // Builds `source` with every debug class kept and returns the built file.
    std::string built(const std::string &name, const std::string &source) {
        const std::string file = dir.file(name + "ir");
        EXPECT_TRUE(BuildScript(source, file, KeepFlags{}).ok);
        return file;
    }

    EngineTables tables;
    TempDir dir;
};

int open_descriptors() {
    int count = 0;
    if (DIR *fds = opendir("/proc/self/fd")) {
        while (readdir(fds))
            ++count;
        closedir(fds);
    }
    return count;
}

TEST_F(EngineSessionTest, KeepFlagsFollowReleaseAndTheDisablingSettings) {
    const struct {
        bool release;
        int a, b, c;
        KeepFlags expected;
    } cases[] = {
        {false, 0, 0, 0, {1, 1, 1}}, {true, 0, 0, 0, {0, 0, 0}},  {true, 4, 2, 1, {0, 0, 0}},
        {false, 4, 0, 0, {0, 1, 1}}, {false, 0, 2, 1, {1, 0, 0}}, {false, 2, 1, 4, {1, 1, 1}},
    };
    for (const auto &c : cases) {
        const KeepFlags flags = KeepFlagsFor(c.release, c.a, c.b, c.c);
        EXPECT_EQ(flags.a, c.expected.a) << c.release << c.a << c.b << c.c;
        EXPECT_EQ(flags.b, c.expected.b) << c.release << c.a << c.b << c.c;
        EXPECT_EQ(flags.c, c.expected.c) << c.release << c.a << c.b << c.c;
    }
    EXPECT_EQ(vtxhost::BuiltFileName("/work/test.sc"), "/work/test.scir");
}

TEST_F(EngineSessionTest, BuildHandsTheFlagsInTheOrderABC) {
    const std::string file = dir.file("order.scir");
    ASSERT_TRUE(BuildScript("A_(a);\nB_(b);\nC_(c);\n", file, KeepFlags{0, 1, 0}).ok);
    EXPECT_EQ(read_file(file), ";\nb;\n;\n");
}

TEST_F(EngineSessionTest, FailedBuildDeletesTheStaleFileAndSaysWhy) {
    const int descriptors = open_descriptors();
    // An empty script: the library refuses it without a message of its own.
    const std::string stale = dir.write("empty.scir", "main() { prtf(\"old\"); }\n");
    vtxhost::BuildResult result = BuildScript("", stale, KeepFlags{});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("empty"), std::string::npos) << result.message;
    EXPECT_FALSE(std::filesystem::exists(stale));

    // A folder where the built file should go: the library's own message, with the system's reason.
    const std::string folder = dir.file("folder.scir");
    std::filesystem::create_directories(folder + "/inside");
    result = BuildScript("main() { }\n", folder, KeepFlags{});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("error: " + std::to_string(EISDIR) + " (" + std::strerror(EISDIR) + ")"),
              std::string::npos)
        << result.message;
    EXPECT_TRUE(std::filesystem::exists(folder + "/inside"));   // a folder is not the build's to delete

    // Standard output is back and no descriptor is left open.
    EXPECT_EQ(open_descriptors(), descriptors);
    EXPECT_TRUE(BuildScript("main() { }\n", dir.file("fine.scir"), KeepFlags{}).ok);
}

TEST_F(EngineSessionTest, EveryPathReleasesItsHandles) {
    // More rounds than the engine has script and interpreter slots: a leaked handle would make a
    // later round fail with "no free slot" instead of its own outcome.
    const struct {
        const char *name, *source;
        int error;           // script error that ends it, 0 for none
        bool runs;           // prepare succeeds
        const char *failure; // part of the failure text when it is not a script error
    } cases[] = {
        {"good.sc", "main() { int a; a = 1; }\n", 0, true, ""},
        {"division.sc", "main()\n{\n  int a;\n  a = 0;\n  a = 5 / a;\n}\n", 20, true, ""},
        {"word.sc", "main() { int a; a = 1 @ 2; }\n", 2, false, ""},
        {"undeclared.sc", "main() { b = 1; }\n", 6, true, ""},
        {"bigarray.sc", "char big[240000];\nmain() { }\n", 5, false, ""},
        {"manynames.sc", nullptr, 0, false, "bytes of interpreter memory"},
    };
    // Twelve thousand global names need more interpreter memory than one block may have.
    std::string manyNames;
    for (int i = 0; i < 12000; ++i)
        manyNames += "int g" + std::to_string(i) + ";\n";
    manyNames += "main() { }\n";
    for (const auto &c : cases) {
        const std::string file = built(c.name, c.source ? c.source : manyNames);
        for (int round = 0; round < 12; ++round) {
            EngineSession session(file);
            const bool prepared = session.prepare();
            ASSERT_EQ(prepared, c.runs) << c.name << " round " << round << ": " << session.failure();
            if (prepared) {
                vtxhost::MemoryStatistics statistics;
                ASSERT_TRUE(session.statistics(statistics)) << c.name;
                EXPECT_EQ(statistics.global + statistics.stack + statistics.low + statistics.token, statistics.total);
                EXPECT_EQ(session.interpret(), c.error == 0) << c.name;
            }
            EXPECT_EQ(session.error() ? session.error()->number : 0, c.error) << c.name << " round " << round;
            EXPECT_NE(session.failure().find(c.failure), std::string::npos) << c.name << ": " << session.failure();
        }
    }
    EngineSession missing(dir.file("missing.scir"));
    EXPECT_FALSE(missing.prepare());
    EXPECT_NE(missing.failure().find("cannot read"), std::string::npos);
}

TEST_F(EngineSessionTest, ErrorCarriesItsLineAndTheLibrarysMeaning) {
    struct Case {
        const char *name, *source;
        int32_t line;
    } cases[] = {
        {"lines.sc", "main()\n{\n  int a;\n  a = 0;\n  prtf(\"%d\", 7 % a);\n}\n", 5},
        // The comment's line feeds are not in the built file: its last line, built line 2, is source line 4.
        {"last.sc", "/* a\nb\nc */\nmain() { int a; a = 0; prtf(\"%d\", 1 / a); }", 4},
    };
    const char *meaning = nullptr;
    ASSERT_EQ(VTX_GetErrorMeaning(20, &meaning), 0);
    for (const Case &c : cases) {
        EngineSession session(built(c.name, c.source));
        ASSERT_TRUE(session.prepare()) << c.source;
        EXPECT_FALSE(session.interpret());
        ASSERT_TRUE(session.error()) << c.source;
        EXPECT_EQ(session.error()->number, 20);
        EXPECT_EQ(session.error()->line, c.line) << c.source;
        EXPECT_EQ(session.error()->meaning, meaning);
    }
}

// The one error line of the IDE, the command-line tool and the language server: the place, the
// number and meaning, and what the error is about.
TEST(ErrorLines, NameThePlaceAndWhatTheErrorIsAbout) {
    auto error = [](int32_t number, int32_t line, int32_t column, const char *subject, bool foundEnd = false,
                    int32_t shortfall = 0) {
        vtxhost::ScriptError e;
        e.number = number;
        e.line = line;
        e.column = column;
        e.meaning = "meaning";
        e.subject = subject;
        e.foundEnd = foundEnd;
        e.shortfall = shortfall;
        return e;
    };
    const struct {
        vtxhost::ScriptError error;
        const char *line;
    } cases[] = {
        {error(6, 17, 9, "cuont"), "tally.sc:17:9: error 6: meaning: 'cuont'"},
        {error(16, 3, 1, "}"), "tally.sc:3:1: error 16: meaning: found '}'"},
        {error(16, 8, 2, "", true), "tally.sc:8:2: error 16: meaning: found the end of the script"},
        {error(20, 5, 0, ""), "tally.sc:5: error 20: meaning"},
        {error(4, 24726, 0, "", false, 812),
         "tally.sc:24726: error 4: meaning; the script is too large for its measured memory size: the load needs "
         "at least 812 more bytes"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vtxhost::DescribeScriptError("tally.sc", c.error), c.line);
}

// The token listing names each token's source line through the build's map, the last built line too.
TEST_F(EngineSessionTest, BuiltLinesMapToTheirSourceLinesUpToTheLast) {
    EngineSession session(built("map.sc", "/* a\nb\nc */\nmain()\n{ }"));
    ASSERT_TRUE(session.prepare());
    EXPECT_EQ(session.sourceLine(2), 4);
    EXPECT_EQ(session.sourceLine(3), 5);
    EXPECT_EQ(session.sourceLine(4), 4);   // past the map: the built line itself
}

TEST_F(EngineSessionTest, OutputReachesTheHandlerInOrderAndStopWorksFromAnotherThread) {
    EngineSession session(
        built("loop.sc", "main()\n{\n  int i;\n  for (i = 0; i < 3; i++)\n    prtf(\"line %d\\n\", i);\n  while (1) ;\n}\n"));
    std::string output;
    session.setOutputHandler([&output](std::string_view text) { output.append(text); });
    ASSERT_TRUE(session.prepare());
    std::atomic<bool> returned{false};
    std::thread stopper([&session, &returned] {
        // Repeated: a stop that arrives before the script starts is reset by the engine.
        while (!returned) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            session.stop();
        }
    });
    EXPECT_FALSE(session.interpret());
    returned = true;
    stopper.join();
    EXPECT_EQ(output, "line 0\nline 1\nline 2\n");
    ASSERT_TRUE(session.error());
    EXPECT_EQ(session.error()->number, 25);
}

} // namespace
} // namespace vtxtest
