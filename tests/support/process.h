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
    int interruptAfterMs = -1;         // send SIGINT this long after the start (-1: never)
    int timeoutMs = 60000;             // SIGKILL after this long
    std::vector<std::string> env;      // extra NAME=VALUE entries
};

ProcessResult run_process(const std::string &program, const std::vector<std::string> &args,
                          const ProcessOptions &options = {});

// Paths of the project's programs in the build tree.
std::string vtx_program();
std::string modsim_program();

} // namespace vtxtest
