// process.h - runs a program of the project as a child process and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace vtxtest {

struct ProcessResult {
    int exitCode = -1;      // exit status, or -1 when the program did not exit normally
    int signal = 0;         // the signal that ended it, if any
    std::string out;        // standard output
    std::string err;        // standard error
};

struct ProcessOptions {
    std::string input;                 // written to standard input, which is then closed
    int interruptAfterMs = -1;         // send interruptSignal this long after the start (-1: never)
    int interruptSignal = 2;           // SIGINT
    int timeoutMs = 60000;             // SIGKILL after this long
    std::vector<std::string> env;      // extra NAME=VALUE entries
    std::string directory;             // the working directory ("" keeps the test's)
};

// Options with standard input given, or with a working directory.
inline ProcessOptions with_input(std::string text) {
    ProcessOptions options;
    options.input = std::move(text);
    return options;
}
inline ProcessOptions in_directory(std::string directory) {
    ProcessOptions options;
    options.directory = std::move(directory);
    return options;
}

ProcessResult run_process(const std::string &program, const std::vector<std::string> &args,
                          const ProcessOptions &options = {});

// Paths of the project's programs in the build tree.
std::string vtx_program();
std::string modsim_program();

// In a forked child: runs `program` with `args` and the environment `env` (NAME=VALUE strings);
// ends the child with 127 when it cannot be started.
[[noreturn]] void exec_program(const std::string &program, const std::vector<std::string> &args,
                               std::vector<std::string> &env);

} // namespace vtxtest
