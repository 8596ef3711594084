// ComPorts.h - the COM ports as this platform has them: the device each number stands for, which
// ones can be opened, the serial devices present, linking a device to a COM number, the module
// stand-in behind a port, and a quick probe for a module.
//
// COM n is the link "COMn" in the port directory when it exists, otherwise /dev/ttyS(n-1).
#pragma once

#include <string>
#include <vector>

namespace vtxhost {

constexpr int kFirstComPort = 1;
constexpr int kLastComPort = 32;
constexpr int kListedComPorts = 16;   // the ports every scan reports, available or not

// The folder holding the COMn links.
std::string ComPortDirectory();

struct ComPortDevice {
    std::string path;     // what the port opens: the link in the port directory or /dev/ttyS(n-1)
    std::string target;   // where the link points; empty when the port is not linked
    bool linked = false;
    bool exists = false;          // the device (the link's target) exists
    bool terminal = false;        // it is a terminal: a serial port or a pseudo-terminal
    bool pseudoTerminal = false;  // it is a pseudo-terminal (/dev/pts/N)
    // For showing beside the COM number: the link's target, else the device path.
    const std::string &shown() const { return linked ? target : path; }
};
ComPortDevice DescribeComPort(int port);

// True when the port can be opened now (the library's test). A port whose device does not exist is
// not tried, so the library prints no diagnostic for it.
bool ComPortAvailable(int port);

// The serial devices present: /dev/serial/by-id/* first (names that survive re-plugging), then the
// /dev/ttyUSB* and /dev/ttyACM* not already named by one of those.
std::vector<std::string> SerialDevicesPresent();
// The same for other patterns (tests): paths matching any pattern, in pattern order, one per device.
std::vector<std::string> SerialDevicesMatching(const std::vector<std::string> &patterns);

enum class LinkOutcome {
    Linked,           // COMn now points at the device
    Unchanged,        // it already did
    ReplaceLiveLink,  // COMn points at another device that exists: nothing done, ask first
    Failed,           // see the error text
};
// Makes COMn in the port directory point at `device` (creating the directory). A link to another
// live device is replaced only when `replaceLive` is set; a stale link is replaced; an entry that is
// not a link is never touched.
LinkOutcome LinkComPort(int port, const std::string &device, bool replaceLive, std::string &error);

// The module stand-in vtx-modsim behind a port: found when the port's link points at a
// pseudo-terminal whose master a vtx-modsim process holds.
struct StandIn {
    bool found = false;
    int pid = 0;
    std::string terminal;
};
StandIn FindStandIn(int port);

// A COM link that a new stand-in may take over: there is none, or it is stale, left by a stand-in
// that was killed (its target is gone, or is a pseudo-terminal that no stand-in holds: its number
// may belong to another program since). A link to a live device (an existing device that is not a
// pseudo-terminal) or to a running stand-in is not: `why` then says what it stands for.
bool StandInMayTakeLink(int port, std::string &why);

// The processes other than this one that have `device` open (its real path compared), for
// telling who holds a busy port. A stand-in holding its own terminal is left out.
struct DeviceHolder {
    int pid = 0;
    std::string name;   // the program's name
};
std::vector<DeviceHolder> ProcessesUsingDevice(const std::string &device);

// Why `device` cannot be opened now, in words: "" when it can (as far as a plain open and the
// advisory lock tell), else "is in use by process N (name)" or the system's reason ("No such file
// or directory").
std::string DeviceOpenProblem(const std::string &device);

// Opens the port and sends one "at" probe (about a second when nothing answers): true when the
// module answered "OK". The channel is closed again.
bool ProbeModule(int port, const std::string &baudRate);

} // namespace vtxhost
