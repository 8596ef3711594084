// Source files that are no scripts at all: binary bytes, zero bytes, end marks, unreadable paths.
// Each ends with a documented result code, and nothing is left behind.
#include "script_runner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unistd.h>

using namespace vtxtest;

TEST(HostileSource, BinaryFilesEndWithAScriptErrorOrAResultCode) {
    std::mt19937 random(12345);
    for (int round = 0; round < 50; ++round) {
        std::string bytes(1 + random() % 3000, '\0');
        for (char &c : bytes)
            c = static_cast<char>(random());
        RunResult r = run_script(bytes);
        // Measuring may fail (a literal or comment never closed), or loading does, with one report.
        EXPECT_LE(r.errors.size(), 1u);
        if (r.parameters == 0 && r.createInterpreter == 0) {
            EXPECT_NE(r.load, -1);
        }
    }
}

TEST(HostileSource, ZeroBytesAndEndMarks) {
    EXPECT_EQ(error_of(std::string(100, '\0')), 2);   // a zero byte is a word that is no token
    RunResult end = run_script(std::string("\xFF", 1) + "garbage # $");
    EXPECT_EQ(end.load, 0);                            // the end mark ends the source: an empty program
    EXPECT_EQ(end.firstError(), 6);                    // which has no main
}

TEST(HostileSource, PathsThatCannotBeRead) {
    EngineTables tables;
    TempDir dir;
    ASSERT_EQ(symlink("/nonexistent/target", dir.file("dangling").c_str()), 0);
    int16_t script = 3;
    EXPECT_EQ(DLL_SI_CreateScript(&script, nullptr, 100, 1, dir.file("dangling").c_str()), 5);
    EXPECT_EQ(script, 0);
    EXPECT_EQ(DLL_SI_CreateScript(&script, nullptr, 100, 1, dir.path().c_str()), 5);
    EXPECT_EQ(DLL_SI_CreateScript(&script, nullptr, 100, 1, ""), 5);
    EXPECT_EQ(DLL_SI_CreateScript(&script, nullptr, 100, 1, nullptr), 5);
}
