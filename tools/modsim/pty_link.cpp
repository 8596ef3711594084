// pty_link.cpp - the stand-in's pseudo-terminal and its COMn link in the port directory.
#include "pty_link.h"

#include "ComPorts.h"
#include "runtime/serial_port.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace modsim {

PtyLink::~PtyLink() {
    // The link is removed first, while terminal_ still names the terminal it is checked against.
    remove_link();
    if (slave_ >= 0)
        close(slave_);
    if (master_ >= 0)
        close(master_);
}

// Raw mode with VMIN and VTIME at 0 makes a read return at once with whatever is there, and stops
// the line from echoing or translating bytes.
static bool set_raw(int fd) {
    termios line;
    if (tcgetattr(fd, &line) != 0)
        return false;
    cfmakeraw(&line);
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &line) == 0;
}

bool PtyLink::open(int port) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 || !ptsname(master_)) {
        std::fprintf(stderr, "vtx-modsim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return false;
    }
    terminal_ = ptsname(master_);
    slave_ = ::open(terminal_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Both ends are made raw, so neither end changes CR, LF or the XModem bytes on the way.
    if (slave_ < 0 || !set_raw(slave_) || !set_raw(master_)) {
        std::fprintf(stderr, "vtx-modsim: cannot set up %s: %s\n", terminal_.c_str(), std::strerror(errno));
        return false;
    }
    // The master is made non-blocking, so the main loop's reads and writes never stall it.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

    const std::string link = vtx::serial::port_directory() + "/COM" + std::to_string(port);
    std::string why;
    // This check comes before any link is made, so a link that is refused stays as it was.
    if (!vtxhost::StandInMayTakeLink(port, why)) {
        std::fprintf(stderr, "vtx-modsim: %s %s; end that or choose another --port\n", link.c_str(), why.c_str());
        return false;
    }
    // A stale link (left by a stand-in that was killed) is replaced in one step.
    std::string error;
    if (vtxhost::LinkComPort(port, terminal_, true, error) == vtxhost::LinkOutcome::Failed) {
        std::fprintf(stderr, "vtx-modsim: %s\n", error.c_str());
        return false;
    }
    link_ = link;
    return true;
}

void PtyLink::remove_link() {
    // link_ is cleared after the first call, so the second call from the destructor does nothing.
    if (link_.empty())
        return;
    char target[4096];
    ssize_t n = readlink(link_.c_str(), target, sizeof target - 1);
    if (n >= 0) {
        target[n] = '\0';
        // The link is removed only while it still points at this terminal; a link that has been
        // taken over by another terminal is left in place.
        if (terminal_ == target)
            unlink(link_.c_str());
    }
    link_.clear();
}

} // namespace modsim
