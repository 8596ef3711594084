// run_program.h - run a program of the build as a child process and collect what it printed.
#pragma once

#include <string>
#include <vector>

namespace vtxtest {

struct ProgramResult {
    int exitCode = -1;   // -1 when the program did not exit normally (signal or timeout)
    std::string out;     // everything written to standard output
    std::string err;     // everything written to standard error
};

// Runs PROGRAM with ARGS (argv[1..]); kills it after timeoutSeconds. Standard input is empty.
ProgramResult run_program(const std::string &program, const std::vector<std::string> &args,
                          int timeoutSeconds = 120);

// The command-line tool `vtx` of this build.
std::string vtx_program();

} // namespace vtxtest
