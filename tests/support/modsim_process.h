// modsim_process.h - the module stand-in vtx-modsim running beside a test.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace vtxtest {

// vtx-modsim linked as COM`port` in the port directory $VTX_PORT_DIR (set by the caller). The
// constructor returns once the link exists (with `keepOldLink`, once it points at a terminal other
// than the one it pointed at before: the stand-in replaced it); the destructor ends the stand-in
// with SIGTERM.
class Modsim {
public:
    Modsim(int port, const std::vector<std::string> &options = {}, const std::string &outputFile = "/dev/null",
           bool keepOldLink = false);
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

} // namespace vtxtest
