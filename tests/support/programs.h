// programs.h - the project's programs run by tests: the module stand-in on a pseudo-terminal,
// and a program run to its end with its output collected.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace vtxtest {

// Paths of the programs in the build tree.
std::string modsim_path();
std::string vtx_path();

// vtx-modsim linked as COM`port` in the port directory $VTX_PORT_DIR (set by the caller). The
// constructor returns once the link exists; the destructor ends the stand-in with SIGTERM.
class Modsim {
public:
    Modsim(int port, const std::vector<std::string> &options = {}, const std::string &outputFile = "/dev/null");
    ~Modsim();
    Modsim(const Modsim &) = delete;
    Modsim &operator=(const Modsim &) = delete;

    bool running() const { return pid_ > 0; }
    // Ends it with SIGTERM and returns its exit status (-1 when it did not end normally).
    int stop();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

struct ProgramResult {
    int exitCode = -1;   // -1 when it did not end normally (signal or time limit)
    std::string out;
    std::string err;
};

// Runs a program with the arguments, standard input from /dev/null, until it ends (killed after
// `limitSeconds`), collecting its standard output and error.
ProgramResult run_program(const std::string &path, const std::vector<std::string> &args, int limitSeconds = 60);

} // namespace vtxtest
