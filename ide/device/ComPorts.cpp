// ComPorts.cpp - COM ports, serial devices, links and the module stand-in.
#include "ComPorts.h"

#include "ATCommands.h"
#include "LibraryBinding.h"
#include "runtime/serial_port.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <glob.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vtxdevice {

namespace {

// Port 3 gives "<port directory>/COM3".
std::string link_path(int port) { return ComPortDirectory() + "/COM" + std::to_string(port); }

bool read_link(const std::string &path, std::string &target) {
    char buffer[PATH_MAX];
    // readlink does not end the text with a null, so the returned length n is used to build the
    // string.
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (n < 0)
        return false;
    target.assign(buffer, static_cast<size_t>(n));
    return true;
}

std::string real_path(const std::string &path) {
    char buffer[PATH_MAX];
    // A path that cannot be resolved, such as a dangling link, is returned as given.
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

// Empty text does not count as digits.
bool all_digits(const std::string &text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The pseudo-terminal number of "/dev/pts/N", or -1.
int pts_number(const std::string &terminal) {
    const std::string prefix = "/dev/pts/";
    // "/dev/pts/7" gives 7; "/dev/ttyUSB0" or "/dev/pts/x" gives -1.
    if (terminal.compare(0, prefix.size(), prefix) != 0 || !all_digits(terminal.substr(prefix.size())))
        return -1;
    return std::stoi(terminal.substr(prefix.size()));
}

// True when process `pid` holds the master of pseudo-terminal `index`: an open /dev/ptmx whose
// descriptor information names that index.
bool holds_pty_master(const std::string &pid, int index) {
    const std::string fdDir = "/proc/" + pid + "/fd";
    DIR *dir = opendir(fdDir.c_str());
    // A process whose descriptor folder cannot be opened, commonly one of another user, counts as
    // not holding the master.
    if (!dir)
        return false;
    bool found = false;
    while (dirent *entry = readdir(dir)) {
        const std::string fd = entry->d_name;
        std::string target;
        // Only descriptors whose link names the pseudo-terminal multiplexer are looked at further.
        if (!all_digits(fd) || !read_link(fdDir + "/" + fd, target) ||
            (target != "/dev/ptmx" && target != "/dev/pts/ptmx"))
            continue;
        std::ifstream info("/proc/" + pid + "/fdinfo/" + fd);
        std::string line;
        // The fdinfo line "tty-index:\t4" gives 4; spaces and tabs after the colon are skipped.
        while (std::getline(info, line))
            if (line.compare(0, 10, "tty-index:") == 0 && all_digits(line.substr(line.find_first_not_of(" \t", 10))))
                found = found || std::stoi(line.substr(line.find_first_not_of(" \t", 10))) == index;
        if (found)
            break;
    }
    closedir(dir);
    return found;
}

} // namespace

std::string ComPortDirectory() { return vtx::serial::port_directory(); }

ComPortDevice DescribeComPort(int port) {
    ComPortDevice device;
    device.path = vtx::serial::port_device_path(port);
    // `target` is where the COMn link points, and it is cleared when COMn is missing or is not a
    // link.
    device.linked = read_link(link_path(port), device.target);
    if (!device.linked)
        device.target.clear();
    return device;
}

bool ComPortAvailable(int port) {
    // A port counts as available only when it is in range and the library's check is bound.
    // Something must also exist at its device path, and stat follows the link, so a link to a
    // missing device fails. Last, the library must report 0.
    if (port < kFirstComPort || port > kLastComPort || !Library().DLL_SI_COMAvailable)
        return false;
    struct stat info;
    if (stat(vtx::serial::port_device_path(port).c_str(), &info) != 0)
        return false;
    return Library().DLL_SI_COMAvailable(port) == 0;
}

std::vector<std::string> SerialDevicesMatching(const std::vector<std::string> &patterns) {
    std::vector<std::string> devices;
    std::set<std::string> seen;   // the devices behind the names already listed
    for (const std::string &pattern : patterns) {
        glob_t found {};
        if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
            for (size_t i = 0; i < found.gl_pathc; ++i) {
                const std::string path = found.gl_pathv[i];
                // Two names for one device, such as a by-id link and its /dev/ttyUSB0, are listed
                // once under the name found first. SerialDevicesPresent puts the by-id pattern
                // first, so that name wins.
                if (seen.insert(real_path(path)).second)
                    devices.push_back(path);
            }
        }
        globfree(&found);
    }
    return devices;
}

std::vector<std::string> SerialDevicesPresent() {
    return SerialDevicesMatching({"/dev/serial/by-id/*", "/dev/ttyUSB*", "/dev/ttyACM*"});
}

LinkOutcome LinkComPort(int port, const std::string &device, bool replaceLive, std::string &error) {
    if (port < kFirstComPort || port > kLastComPort || device.empty()) {
        error = "A COM port 1..32 and a device are needed";
        return LinkOutcome::Failed;
    }
    const std::string link = link_path(port);
    std::error_code made;
    // A failure to make the folder is not reported here; symlink then fails and its error is
    // reported.
    std::filesystem::create_directories(ComPortDirectory(), made);
    struct stat info;
    if (lstat(link.c_str(), &info) == 0) {
        std::string target;
        // A regular file or folder at COMn is never overwritten.
        if (!S_ISLNK(info.st_mode) || !read_link(link, target)) {
            error = link + " is not a link and is left as it is";
            return LinkOutcome::Failed;
        }
        if (target == device)
            return LinkOutcome::Unchanged;
        // stat follows the link, so success means the old target still exists, and replacing such
        // a live link needs replaceLive. A dangling link is replaced without asking.
        if (stat(link.c_str(), &info) == 0 && !replaceLive)
            return LinkOutcome::ReplaceLiveLink;
    }
    // A new link renamed over the old one: the port is never without a link in between.
    const std::string temporary = link + ".new";
    // A .new left by an earlier attempt would make symlink fail.
    unlink(temporary.c_str());
    if (symlink(device.c_str(), temporary.c_str()) != 0 || rename(temporary.c_str(), link.c_str()) != 0) {
        error = "Cannot link " + link + " to " + device + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return LinkOutcome::Failed;
    }
    return LinkOutcome::Linked;
}

StandIn FindStandIn(int port) {
    StandIn standIn;
    std::string target;
    // found stays false unless COMn links to a pseudo-terminal whose master is held by a process
    // named vtx-modsim. The first such process met in /proc is taken.
    if (!read_link(link_path(port), target))
        return standIn;
    const int index = pts_number(target);
    if (index < 0)
        return standIn;
    DIR *proc = opendir("/proc");
    if (!proc)
        return standIn;
    while (dirent *entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (!all_digits(pid))
            continue;
        std::string name;
        // /proc/PID/comm holds the process name on its one line.
        std::getline(std::ifstream("/proc/" + pid + "/comm"), name);
        if (name == "vtx-modsim" && holds_pty_master(pid, index)) {
            standIn = {true, std::stoi(pid), target};
            break;
        }
    }
    closedir(proc);
    return standIn;
}

bool ProbeModule(int port, const std::string &baudRate) {
    if (ATCommandOpen(static_cast<int16_t>(port), baudRate) != 0)
        return false;
    // Sends "at" and waits for the reply; 0 from ATCommandSendGetResponse means "OK". Once the
    // channel has opened, it is destroyed after the probe whether or not the module answered.
    ATCommand probe = ATCommandBuild(true, "at");
    const bool answered = ATCommandSendGetResponse(probe, 0) == 0;
    ATCommandDestroy();
    return answered;
}

} // namespace vtxdevice
