// The conventions of the command-line programs: --version, help for each command, the option forms
// --opt=value and -pN, and what `cmake --install` puts in place (the programs finding their library,
// the bash completion).
#include "modsim_process.h"
#include "process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace vtxtest {
namespace {

// Every command name that the help tests below check. A command the program has but this list
// lacks goes unchecked.
const char *const kCommands[] = {"at", "build", "check", "console", "device", "download",
                                 "monitor", "ports", "run", "stats", "tokens"};

// Both programs must answer --version with exit 0 and one line ending in a newline that holds "
// 0.". For each command, the `vtx help` overview must list it, and `help X` must print exactly
// what `X --help` prints.
TEST(CliConventions, VersionAndHelpForEveryCommand) {
    for (const std::string &program : {vtx_program(), modsim_program()}) {
        ProcessResult r = run_process(program, {"--version"});
        EXPECT_EQ(r.exitCode, 0) << program;
        EXPECT_NE(r.out.find(" 0."), std::string::npos) << r.out;
        EXPECT_EQ(r.out.back(), '\n');
    }
    const ProcessResult overview = run_process(vtx_program(), {"help"});
    EXPECT_EQ(overview.exitCode, 0);
    for (const char *command : kCommands) {
        // The two leading spaces and the trailing space match the name as a listed entry, so a
        // name found only inside another word, such as "at" in "status", does not count.
        EXPECT_NE(overview.out.find(std::string("  ") + command + " "), std::string::npos) << command;
        const ProcessResult help = run_process(vtx_program(), {"help", command});
        const ProcessResult option = run_process(vtx_program(), {command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_EQ(help.out, option.out) << command;
        EXPECT_NE(help.out.find("Usage: vtx "), std::string::npos) << command;
    }
    // A name that is not a command is a usage error, which exits 2 here as elsewhere in the tool.
    EXPECT_EQ(run_process(vtx_program(), {"help", "frobnicate"}).exitCode, 2);
}

// Every option takes --opt=value as well as --opt value, and the short ones -pN as well as -p N.
TEST(CliConventions, OptionFormsAreEquivalent) {
    TempDir dir;
    // The port folder is the test's own and VTX_PORT is cleared, so the port comes only from the
    // -p or --port option of each case and the simulator on port 7 is found there.
    setenv("VTX_PORT_DIR", dir.path().c_str(), 1);
    unsetenv("VTX_PORT");
    Modsim modsim(7, {"--state", dir.file("state")});
    ASSERT_TRUE(modsim.running());
    // The first prtf is wrapped in A_(...), so only "b" is printed once --disable A has taken
    // effect. That makes the expected output show that both forms of the option worked.
    const std::string source = dir.write("p.sc", "main() {\nA_(prtf(\"a\");)\nprtf(\"b\");\n}\n");
    // separate gives each option value as its own word, and joined gives it as --opt=value or -pN.
    // Both must exit 0 and print the same expected text.
    struct Case {
        std::vector<std::string> separate, joined;
        std::string expected;   // standard output of either
    } cases[] = {
        {{"at", "-p", "7", "AT+GMM"}, {"at", "-p7", "AT+GMM"}, "VTX-SIM\nOK\n"},
        {{"at", "--port", "7", "-t", "1", "AT"}, {"at", "--port=7", "-t1", "AT"}, "OK\n"},
        {{"at", "-p", "7", "-b", "9600", "AT"}, {"at", "--port=7", "--baud=9600", "AT"}, "OK\n"},
        {{"run", "--disable", "A", source}, {"run", "--disable=A", source}, "b"},
        {{"build", "-o", dir.file("x.scir"), source}, {"build", "-o" + dir.file("x.scir"), source}, ""},
        {{"download", "-p", "7", "--slot", "1", source}, {"download", "--port=7", "--slot=1", source},
         "Script downloaded into slot 1\n"},
    };
    for (const Case &c : cases) {
        const ProcessResult separate = run_process(vtx_program(), c.separate);
        const ProcessResult joined = run_process(vtx_program(), c.joined);
        EXPECT_EQ(separate.exitCode, 0) << c.separate.front() << separate.err;
        EXPECT_EQ(joined.exitCode, 0) << c.joined.front() << joined.err;
        EXPECT_EQ(separate.out, c.expected) << c.separate.front();
        EXPECT_EQ(joined.out, c.expected) << c.joined.front();
    }
    // After -p the word "AT" is taken as the port value and refused, and an empty value after
    // --disable= is refused too. Both exit 2 as usage errors.
    EXPECT_EQ(run_process(vtx_program(), {"at", "-p", "AT"}).exitCode, 2);
    EXPECT_EQ(run_process(vtx_program(), {"run", "--disable=", source}).exitCode, 2);
}

// The installed programs run from their install folder, finding their library there, and the bash
// completion offers the commands and their options.
TEST(CliConventions, InstallPutsTheProgramsTheLibraryAndTheCompletionInPlace) {
    TempDir prefix;
    const std::string command =
        "cmake --install '" + std::string(VTX_BINARY_DIR) + "' --prefix '" + prefix.path() + "' >/dev/null";
    // std::system returns 0 only when the install command succeeded, and the rest of the test
    // needs the installed tree.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The programs run from the root folder with LD_LIBRARY_PATH empty, so the library cannot come
    // from the working folder or from that variable.
    ProcessOptions elsewhere = in_directory("/");
    elsewhere.env = {"LD_LIBRARY_PATH="};
    for (const char *program : {"vtx", "vtx-modsim"}) {
        ProcessResult r = run_process(prefix.file(std::string("bin/") + program), {"--version"}, elsewhere);
        EXPECT_EQ(r.exitCode, 0) << program << r.err;
        // rfind with position 0 tests that the output starts with the program's own name and a
        // space.
        EXPECT_EQ(r.out.rfind(std::string(program) + " ", 0), 0u) << r.out;
    }
    TempDir scripts;
    scripts.write("hello.sc", "main() { prtf(\"installed\\n\"); }\n");
    // The script is named relative to the working folder, as a user in that folder would type it.
    ProcessResult r = run_process(prefix.file("bin/vtx"), {"run", "hello.sc"},
                                  in_directory(scripts.path()));
    EXPECT_EQ(r.out, "installed\n") << r.err;

    // Completion offers the scripts of the folder, not its other files.
    TempDir typed;
    typed.write("hello.sc", "main() { }\n");
    // notes.txt sits next to hello.sc so that the "vtx run " case can show that only the .sc file
    // is offered.
    typed.write("notes.txt", "");
    const std::string completion = prefix.file("share/bash-completion/completions/vtx");
    ASSERT_TRUE(std::filesystem::exists(completion));
    struct Case {
        std::string line;       // the words typed, the last one being completed
        std::string expected;   // the completions offered
    } cases[] = {
        {"vtx ch", "check"},
        {"vtx download --r", "--release --run"},
        {"vtx download x.sc --run ", "once startup"},
        {"vtx at -b 96", "9600"},
        {"vtx device st", "status stop"},
        {"vtx run ", "hello.sc"},
    };
    for (const Case &c : cases) {
        // The typed line becomes bash's COMP_WORDS array. A trailing space means a new, empty word
        // is being completed, so '' is appended; for "vtx run " that gives COMP_WORDS=(vtx run '')
        // and COMP_CWORD=2. _vtx then fills COMPREPLY, which echo joins with spaces.
        const std::string script = "shopt -s extglob; source '" + completion + "'; COMP_WORDS=(" + c.line +
                                   (c.line.back() == ' ' ? "''" : "") +
                                   "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _vtx; echo \"${COMPREPLY[*]}\"";
        ProcessResult words = run_process("/bin/bash", {"-c", script}, in_directory(typed.path()));
        // The newline comes from echo, and the words appear in the order _vtx produced them.
        EXPECT_EQ(words.out, c.expected + "\n") << c.line << words.err;
    }
}

} // namespace
} // namespace vtxtest
