// pty_link.h - the stand-in's pseudo-terminal and its COMn link in the port directory.
#pragma once

#include <string>

namespace modsim {

class PtyLink {
public:
    PtyLink() = default;
    ~PtyLink();
    PtyLink(const PtyLink &) = delete;
    PtyLink &operator=(const PtyLink &) = delete;

    // Opens a raw pseudo-terminal and links it as COM`port` in the port directory. A link left
    // behind by an ended stand-in (its terminal gone) is replaced. False after printing why not.
    bool open(int port);
    // Removes the link when it still points at this terminal.
    void remove_link();

    int master() const { return master_; }
    // The terminal side the stand-in keeps open itself (for dropping what no program read).
    int slave() const { return slave_; }
    const std::string &link() const { return link_; }
    const std::string &terminal() const { return terminal_; }

private:
    int master_ = -1;
    int slave_ = -1;   // kept open so that the terminal lives between the host's connections
    std::string terminal_;
    std::string link_;
};

} // namespace modsim
