// device_options.cpp - what the device commands of `vtx` share.
#include "device_options.h"

#include "command.h"
#include "script_input.h"

#include "ATCommands.h"
#include "ComPorts.h"
#include "DiagnosticLines.h"
#include "runtime/serial_port.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace vtxcli {

// Help lines for -p and -b, shared so every device command describes these options the same way.
const char kDevicePortHelp[] =
    "  -p, --port N|PATH COM port 1..32, or a serial device such as /dev/ttyUSB0 (default:\n"
    "                    $VTX_PORT, else 1). COM n is the link COMn in $VTX_PORT_DIR (else\n"
    "                    $XDG_CONFIG_HOME/vtx/ports, else ~/.config/vtx/ports) when it exists,\n"
    "                    otherwise /dev/ttyS(n-1); a device path is used as it is\n"
    "  -b, --baud RATE   9600, 19200, 38400, 57600 or 115200 (default 115200)\n";

namespace {

// Accepts only plain decimal digits, so signs, spaces and an empty string fail. The limit of 9
// digits keeps atoi inside int range. For example, "07" gives 7, while "1234567890" is refused
// before conversion.
bool parse_int(const std::string &text, int low, int high, int &out) {
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    int value = std::atoi(text.c_str());
    if (value < low || value > high)
        return false;
    out = value;
    return true;
}

// A port given as a number or a device path; false with a message.
bool take_port(const std::string &value, const std::string &what, DeviceOptions &options, std::string &error) {
    // Text with no '/' must be a port number 1..32; any slash makes it a device path.
    if (value.find('/') == std::string::npos) {
        if (parse_int(value, 1, 32, options.port)) {
            // A number replaces any device path set earlier, for example by $VTX_PORT.
            options.device.clear();
            return true;
        }
        error = what + " must be a port number 1..32 or a device path such as /dev/ttyUSB0, not '" + value + "'";
        return false;
    }
    // On error, absolute leaves an empty path, and that string is stored as it is.
    std::error_code ignored;
    options.device = std::filesystem::absolute(value, ignored).string();
    // Port 1 is used because link_device links the path as COM1 in the private folder.
    options.port = 1;
    return true;
}

// Links the device path as COM 1 in a folder of this run's own and lets the library use it.
bool link_device(DeviceOptions &options, std::string &error) {
    // A numeric port needs no link and leaves the environment untouched.
    if (options.device.empty())
        return true;
    // Both objects are held by shared_ptr, so the folder and the changed VTX_PORT_DIR last as long
    // as any copy of these options.
    options.privatePorts = std::make_shared<TemporaryFolder>("vtx-ports-");
    const std::string folder = options.privatePorts->path();
    if (folder.empty() || symlink(options.device.c_str(), (folder + "/COM1").c_str()) != 0) {
        error = "cannot make a port folder for " + options.device;
        return false;
    }
    // From here on, the library's COM 1 resolves through VTX_PORT_DIR to the device path.
    options.privateScope = std::make_shared<PortDirectoryScope>(folder);
    return true;
}

// Flushes standard output first, so stdout and stderr lines keep their order on a terminal.
void tell(const std::string &line) {
    flush_output();
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Whether a module answers "at" on `device`, reached through a private port folder.
bool device_answers(const std::string &device, const std::string &baud) {
    // The scope is declared after the folder, so it is destroyed first and VTX_PORT_DIR is
    // restored while the folder still exists.
    TemporaryFolder folder("vtx-probe-");
    if (folder.path().empty() || symlink(device.c_str(), (folder.path() + "/COM1").c_str()) != 0)
        return false;
    PortDirectoryScope scope(folder.path());
    return vtxhost::ProbeModule(1, baud);
}

// After the configured port did not answer: the other COM links and serial devices that can be
// opened, each probed with "at" (about a second each when nothing answers).
void tell_other_answers(const DeviceOptions &options) {
    // Points VTX_PORT_DIR back at the user's folder while this runs, in case the options had
    // switched it to a private one. The private setting returns when this scope ends.
    PortDirectoryScope user(options.portDirectory);
    std::error_code unknown;
    // The canonical path of the port already tried, so the same device is not probed again under
    // another name.
    const std::string mine =
        std::filesystem::weakly_canonical(options.device.empty() ? vtx::serial::port_device_path(options.port)
                                                                 : options.device,
                                          unknown)
            .string();
    std::vector<std::string> tried, answered;
    // Targets of all COM links, so a serial device already reached through a link is not probed a
    // second time below.
    std::vector<std::string> linkedTargets;
    for (int port = vtxhost::kFirstComPort; port <= vtxhost::kLastComPort; ++port) {
        const vtxhost::ComPortDevice device = vtxhost::DescribeComPort(port);
        if (!device.linked)
            continue;
        std::error_code ignored;
        const std::string target = std::filesystem::weakly_canonical(device.path, ignored).string();
        linkedTargets.push_back(target);
        // Skips the configured device, links that are not terminals, and devices that cannot be
        // opened now.
        if (target == mine || !device.terminal || !vtxhost::DeviceOpenProblem(device.path).empty())
            continue;
        const std::string name = "COM " + std::to_string(port) + " (" + device.target + ")";
        tried.push_back(name);
        if (vtxhost::ProbeModule(port, options.baud))
            answered.push_back(name + ": try -p " + std::to_string(port));
    }
    for (const std::string &path : vtxhost::SerialDevicesPresent()) {
        std::error_code ignored;
        const std::string target = std::filesystem::weakly_canonical(path, ignored).string();
        // A serial device is probed only if it is not the configured device, is not the target of
        // a COM link, and can be opened.
        if (target == mine || std::find(linkedTargets.begin(), linkedTargets.end(), target) != linkedTargets.end() ||
            !vtxhost::DeviceOpenProblem(path).empty())
            continue;
        tried.push_back(path);
        if (device_answers(path, options.baud))
            answered.push_back(path + ": try -p " + path);
    }
    for (const std::string &line : answered)
        tell("vtx: a module answered \"at\" on " + line);
    // When nothing answered, lists what was tried, for example "tried COM 2 (/dev/ttyUSB1),
    // /dev/ttyACM0".
    if (answered.empty() && !tried.empty()) {
        std::string list;
        for (const std::string &name : tried)
            list += (list.empty() ? "" : ", ") + name;
        tell("vtx: no other port answered \"at\" (tried " + list + ")");
    }
    // Nothing else could be opened, so the user is pointed to `vtx ports`.
    if (tried.empty())
        tell("vtx: no other serial port to try; `vtx ports` lists them");
}

} // namespace

// Remembers whether VTX_PORT_DIR was set and to what, so the destructor can restore it exactly.
// Scopes that overlap must end in reverse order of creation.
PortDirectoryScope::PortDirectoryScope(const std::string &directory) {
    if (const char *now = std::getenv("VTX_PORT_DIR")) {
        had_ = true;
        previous_ = now;
    }
    setenv("VTX_PORT_DIR", directory.c_str(), 1);
}

// Unsets the variable if it was absent before, rather than leaving it set to an empty value.
PortDirectoryScope::~PortDirectoryScope() {
    if (had_)
        setenv("VTX_PORT_DIR", previous_.c_str(), 1);
    else
        unsetenv("VTX_PORT_DIR");
}

// A device path shows as given; a COM port shows as, for example, "COM 3 (...)" with the library's
// view of its device.
std::string DeviceOptions::label() const {
    if (!device.empty())
        return device;
    const vtxhost::ComPortDevice shown = vtxhost::DescribeComPort(port);
    return "COM " + std::to_string(port) + " (" + shown.shown() + ")";
}

// The value to pass back to -p so a later command reaches the same port.
std::string DeviceOptions::argument() const { return device.empty() ? std::to_string(port) : device; }

std::string not_responding_text(const DeviceOptions &options) {
    if (options.device.empty())
        return vtxhost::DeviceNotRespondingText(static_cast<int16_t>(options.port));
    return "Error " + options.device + " Not Responding";
}

// Removes only the first matching argument and reports whether one was found.
bool take_flag(std::vector<std::string> &args, const std::string &flag) {
    for (auto it = args.begin(); it != args.end(); ++it)
        if (*it == flag) {
            args.erase(it);
            return true;
        }
    return false;
}

// Returns false only when the option is the last argument and has no value. An absent option
// returns true with found false. Only the first occurrence is taken.
bool take_value(std::vector<std::string> &args, const std::string &option, std::string &value, bool &found,
                std::string &error) {
    found = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != option)
            continue;
        if (i + 1 >= args.size()) {
            error = "option " + option + " needs a value";
            return false;
        }
        value = args[i + 1];
        // Removes the option and its value together, so later parsing never sees the value.
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        found = true;
        return true;
    }
    return true;
}

bool take_device_options(std::vector<std::string> &args, DeviceOptions &options, std::string &error,
                         bool allowTimeout) {
    // Captured before link_device can point VTX_PORT_DIR at a private folder, so it always names
    // the user's directory.
    options.portDirectory = vtxhost::ComPortDirectory();
    // $VTX_PORT is applied first, so -p overrides it. When both -p and --port are given, --port is
    // read last and wins.
    if (const char *env = std::getenv("VTX_PORT"); env && *env && !take_port(env, "VTX_PORT", options, error))
        return false;
    std::string value;
    bool found = false;
    for (const char *name : {"-p", "--port"}) {
        if (!take_value(args, name, value, found, error))
            return false;
        if (found && !take_port(value, "the port", options, error))
            return false;
    }
    for (const char *name : {"-b", "--baud"}) {
        if (!take_value(args, name, value, found, error))
            return false;
        if (found) {
            // The rate must be one of the listed strings exactly; "115200.0" and " 9600" are
            // refused.
            if (value != "9600" && value != "19200" && value != "38400" && value != "57600" && value != "115200") {
                error = "unsupported baud rate '" + value + "'";
                return false;
            }
            options.baud = value;
        }
    }
    // The timeout is parsed only for commands that ask for it; otherwise -t stays in args.
    if (allowTimeout) {
        for (const char *name : {"-t", "--timeout"}) {
            if (!take_value(args, name, value, found, error))
                return false;
            if (found && !parse_int(value, 0, 32767, options.timeout)) {
                error = "the timeout must be 0..32767 seconds, not '" + value + "'";
                return false;
            }
        }
    }
    // Linking is done last, after every value is known valid.
    return link_device(options, error);
}

// Opens the port, or creates it when probe is set. Library diagnostics are collected rather than
// printed, so that on failure they can follow a clearer line about why the device could not be
// opened.
bool open_device(const DeviceOptions &options, bool probe) {
    const auto port = static_cast<int16_t>(options.port);
    std::vector<std::string> said;
    int result = 0;
    {
        // The block ends the collector before anything below writes to stderr.
        vtxhost::DiagnosticCollector collect([&said](const std::string &line) { said.push_back(line); });
        result = probe ? vtxhost::ATCommandCreate(port, options.baud) : vtxhost::ATCommandOpen(port, options.baud);
    }
    if (result == 0)
        return true;
    const std::string path = options.device.empty() ? vtx::serial::port_device_path(options.port) : options.device;
    const std::string problem = vtxhost::DeviceOpenProblem(path);
    if (!problem.empty()) {
        // rfind with position 0 tests whether the problem text starts with "is in use".
        const bool busy = problem.rfind("is in use", 0) == 0;
        tell(busy ? "vtx: " + options.label() + " " + problem
                  : "vtx: cannot open " + options.label() + ": " + problem);
    }
    flush_output();
    for (const std::string &line : said)
        std::fputs(line.c_str(), stderr);
    tell(not_responding_text(options));
    // When the device opened but did not respond, other ports are probed to suggest one that
    // answers.
    if (problem.empty())
        tell_other_answers(options);
    return false;
}

} // namespace vtxcli
