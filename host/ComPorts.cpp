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
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vtxhost {

namespace {

// The link name COMn in the port directory; for example, port 3 gives ComPortDirectory() +
// "/COM3", whether or not that entry exists.
std::string link_path(int port) { return ComPortDirectory() + "/COM" + std::to_string(port); }

// Reads a symbolic link's target into `target`. It returns false, leaving `target` untouched, when
// `path` is not a link or cannot be read. readlink does not terminate the text, so the length it
// returns sets the string's size.
bool read_link(const std::string &path, std::string &target) {
    char buffer[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (n < 0)
        return false;
    target.assign(buffer, static_cast<size_t>(n));
    return true;
}

// Resolves links and relative parts. A path that cannot be resolved, such as one that does not
// exist, comes back unchanged, so callers always have a text to compare.
std::string real_path(const std::string &path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

// The empty text does not count as digits, so "." and ".." in /proc and an empty number suffix are
// rejected.
bool all_digits(const std::string &text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The pseudo-terminal number of "/dev/pts/N", or -1.
int pts_number(const std::string &terminal) {
    const std::string prefix = "/dev/pts/";
    // For example, "/dev/pts/7" gives 7, while "/dev/pts/" alone or "/dev/pts/x" gives -1.
    if (terminal.compare(0, prefix.size(), prefix) != 0 || !all_digits(terminal.substr(prefix.size())))
        return -1;
    return std::stoi(terminal.substr(prefix.size()));
}

// True when process `pid` holds the master of pseudo-terminal `index`: an open /dev/ptmx whose
// descriptor information names that index.
bool holds_pty_master(const std::string &pid, int index) {
    const std::string fdDir = "/proc/" + pid + "/fd";
    DIR *dir = opendir(fdDir.c_str());
    if (!dir)
        return false;
    bool found = false;
    // Each descriptor link is read, and only those pointing at the pseudo-terminal multiplexer,
    // under either of its two names, are examined further.
    while (dirent *entry = readdir(dir)) {
        const std::string fd = entry->d_name;
        std::string target;
        if (!all_digits(fd) || !read_link(fdDir + "/" + fd, target) ||
            (target != "/dev/ptmx" && target != "/dev/pts/ptmx"))
            continue;
        // The fdinfo file of that descriptor has a "tty-index:" line followed by blanks and the
        // terminal number; for example, "tty-index:\t4" matches index 4.
        std::ifstream info("/proc/" + pid + "/fdinfo/" + fd);
        std::string line;
        while (std::getline(info, line))
            if (line.compare(0, 10, "tty-index:") == 0 && all_digits(line.substr(line.find_first_not_of(" \t", 10))))
                found = found || std::stoi(line.substr(line.find_first_not_of(" \t", 10))) == index;
        // Once a descriptor matches, the scan stops; `found` never goes back to false.
        if (found)
            break;
    }
    closedir(dir);
    return found;
}

// True for a character device that is a terminal: a pseudo-terminal (majors 136..143) or a device
// of the kernel's tty class.
bool is_terminal_device(const struct stat &info, bool &pseudo) {
    // Cleared first so that a false result never leaves a true value from the caller's variable.
    pseudo = false;
    if (!S_ISCHR(info.st_mode))
        return false;
    const unsigned int major = ::major(info.st_rdev), minor = ::minor(info.st_rdev);
    // Majors 136..143 are the range Linux gives to Unix98 pseudo-terminal slaves, so no /sys
    // lookup is needed for them.
    if (major >= 136 && major <= 143) {
        pseudo = true;
        return true;
    }
    // Other character devices are judged by where their /sys/dev/char/MAJOR:MINOR link resolves: a
    // resolved path containing "/tty/" counts as a terminal.
    const std::string sys = real_path("/sys/dev/char/" + std::to_string(major) + ":" + std::to_string(minor));
    return sys.find("/tty/") != std::string::npos;
}

// The process holding the master of pseudo-terminal `terminal` when it is a vtx-modsim: its pid, or 0.
int stand_in_holding(const std::string &terminal) {
    const int index = pts_number(terminal);
    if (index < 0)
        return 0;
    DIR *proc = opendir("/proc");
    if (!proc)
        return 0;
    int found = 0;
    while (dirent *entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (!all_digits(pid) || std::stoi(pid) == getpid())
            continue;
        std::string name;
        // A process that ends during the scan gives an empty name and is passed over.
        std::getline(std::ifstream("/proc/" + pid + "/comm"), name);
        // The cheap name test comes first, so the descriptor scan runs only for vtx-modsim
        // processes; the first process that matches is the one returned.
        if (name == "vtx-modsim" && holds_pty_master(pid, index)) {
            found = std::stoi(pid);
            break;
        }
    }
    closedir(proc);
    return found;
}

} // namespace

std::string ComPortDirectory() { return vtx::serial::port_directory(); }

// `path` is what the runtime opens. `target` is cleared when there is no link, so shown() falls
// back to the path.
ComPortDevice DescribeComPort(int port) {
    ComPortDevice device;
    device.path = vtx::serial::port_device_path(port);
    device.linked = read_link(link_path(port), device.target);
    if (!device.linked)
        device.target.clear();
    struct stat info;
    // stat follows the link, so `exists` is false for a link whose target is gone.
    device.exists = stat(device.path.c_str(), &info) == 0;
    // pseudoTerminal is set only when the device exists; otherwise it keeps its default of false.
    device.terminal = device.exists && is_terminal_device(info, device.pseudoTerminal);
    return device;
}

bool ComPortAvailable(int port) {
    // Out-of-range numbers, and a library without the test entry point, are refused before any
    // call is made.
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
        // A pattern that matches nothing adds nothing; globfree runs in either case.
        if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
            for (size_t i = 0; i < found.gl_pathc; ++i) {
                const std::string path = found.gl_pathv[i];
                // Two names for one device, such as a by-id link and the /dev/ttyUSB node it
                // resolves to, give a single entry. The first name met is the one kept, so pattern
                // order decides which name is listed.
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
    // For example, port 0 or 33, or an empty device, fails before anything on disk is touched.
    if (port < kFirstComPort || port > kLastComPort || device.empty()) {
        error = "A COM port 1..32 and a device are needed";
        return LinkOutcome::Failed;
    }
    const std::string link = link_path(port);
    std::error_code made;
    // Errors from creating the directory are ignored here; a missing folder then shows up as the
    // symlink failure below.
    std::filesystem::create_directories(ComPortDirectory(), made);
    struct stat info;
    // lstat looks at the entry itself, not its target, so a dangling link is still seen and
    // handled as a link.
    if (lstat(link.c_str(), &info) == 0) {
        std::string target;
        if (!S_ISLNK(info.st_mode) || !read_link(link, target)) {
            error = link + " is not a link and is left as it is";
            return LinkOutcome::Failed;
        }
        // Link texts are compared, not resolved paths: a by-id name and the /dev/ttyUSB node it
        // points at count as different devices.
        if (target == device)
            return LinkOutcome::Unchanged;
        // stat follows the link. Success means the old target still exists, so the link is live
        // and is kept unless the caller asked to replace it. A failing stat means the link is
        // stale and is replaced without asking.
        if (stat(link.c_str(), &info) == 0 && !replaceLive)
            return LinkOutcome::ReplaceLiveLink;
    }
    // A new link renamed over the old one: the port is never without a link in between.
    const std::string temporary = link + ".new";
    // A ".new" entry left by an earlier failed attempt would make symlink fail, so it is removed
    // first; failure to remove it is ignored.
    unlink(temporary.c_str());
    if (symlink(device.c_str(), temporary.c_str()) != 0 || rename(temporary.c_str(), link.c_str()) != 0) {
        // The message is built before the cleanup unlink, so errno still holds the cause of the
        // failed symlink or rename.
        error = "Cannot link " + link + " to " + device + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return LinkOutcome::Failed;
    }
    return LinkOutcome::Linked;
}

StandIn FindStandIn(int port) {
    StandIn standIn;
    std::string target;
    if (!read_link(link_path(port), target))
        return standIn;
    // The raw link text is passed on; stand_in_holding accepts only a "/dev/pts/N" text.
    if (const int pid = stand_in_holding(target))
        standIn = {true, pid, target};
    return standIn;
}

bool StandInMayTakeLink(int port, std::string &why) {
    const ComPortDevice device = DescribeComPort(port);
    // No link, or a link whose target is gone, is free to take.
    if (!device.linked || !device.exists)
        return true;
    if (device.pseudoTerminal) {
        const int pid = stand_in_holding(device.target);
        // A pid of 0 means no vtx-modsim holds the master, so the link counts as stale.
        if (pid == 0)
            return true;
        why = "is the link of the stand-in vtx-modsim, process " + std::to_string(pid);
        return false;
    }
    struct stat info;
    // A target that exists but is not a character device, such as a plain file, counts as stale. A
    // character device that is not a pseudo-terminal is live.
    if (stat(device.path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
        return true;
    why = "links the device " + device.target;
    return false;
}

std::vector<DeviceHolder> ProcessesUsingDevice(const std::string &device) {
    std::vector<DeviceHolder> holders;
    // The wanted device is resolved to its real path, so a COMn or by-id name finds the processes
    // holding the node behind it; descriptor links are compared with it as they read.
    const std::string wanted = real_path(device);
    const int standIn = stand_in_holding(wanted);
    DIR *proc = opendir("/proc");
    if (!proc)
        return holders;
    while (dirent *entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (!all_digits(pid) || std::stoi(pid) == getpid() || std::stoi(pid) == standIn)
            continue;
        const std::string fdDir = "/proc/" + pid + "/fd";
        DIR *fds = opendir(fdDir.c_str());
        // A process whose descriptors cannot be listed, such as another user's process or one that
        // has ended, is passed over.
        if (!fds)
            continue;
        bool holds = false;
        while (dirent *fd = readdir(fds)) {
            std::string target;
            if (all_digits(fd->d_name) && read_link(fdDir + "/" + fd->d_name, target) && target == wanted) {
                holds = true;
                break;
            }
        }
        closedir(fds);
        if (holds) {
            DeviceHolder holder{std::stoi(pid), ""};
            // The name is read only for a holder; it stays empty when comm cannot be read.
            std::getline(std::ifstream("/proc/" + pid + "/comm"), holder.name);
            holders.push_back(holder);
        }
    }
    closedir(proc);
    return holders;
}

std::string DeviceOpenProblem(const std::string &device) {
    // O_NONBLOCK keeps the open from waiting on the modem lines, and O_NOCTTY keeps the device
    // from becoming the controlling terminal. The descriptor is closed straight away; only the
    // open's result matters.
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // A non-blocking exclusive flock fails with EWOULDBLOCK when another program holds an
        // advisory lock on the device; this process's lock is released by the close.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0)
            error = errno;
        close(fd);
    }
    if (error == 0)
        return "";
    // Both an exclusive-open refusal and the lock failure count as "in use". For example, holders
    // 1234 named "x" and 1240 with no name give "is in use by process 1234 (x), 1240".
    if (error == EBUSY || error == EWOULDBLOCK) {
        const std::vector<DeviceHolder> holders = ProcessesUsingDevice(device);
        if (!holders.empty()) {
            std::string text = "is in use by process";
            for (size_t i = 0; i < holders.size(); ++i)
                text += (i ? ", " : " ") + std::to_string(holders[i].pid) +
                        (holders[i].name.empty() ? "" : " (" + holders[i].name + ")");
            return text;
        }
        return "is in use by another program";
    }
    return std::strerror(error);
}

bool ProbeModule(int port, const std::string &baudRate) {
    // ATCommandOpen skips ATCommandCreate's repeated probes, so exactly one "at" is sent. A port
    // that will not open returns false without waiting.
    if (ATCommandOpen(static_cast<int16_t>(port), baudRate) != 0)
        return false;
    ATCommand probe = ATCommandBuild(true, "at");
    const bool answered = ATCommandSendGetResponse(probe, 0) == 0;
    // The channel is closed whether or not the module answered, as every device command does.
    ATCommandDestroy();
    return answered;
}

} // namespace vtxhost
