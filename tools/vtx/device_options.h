// device_options.h - what the device commands of `vtx` share: the port and line options, opening
// the channel with messages that say what went wrong, and option helpers.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vtxcli {

class TemporaryFolder;

constexpr const char *kDefaultBaud = "115200";
constexpr int kExitDeviceFailure = 1;   // the module or the port failed

// While it lives, the library finds its COM links in `directory` ($VTX_PORT_DIR).
class PortDirectoryScope {
public:
    explicit PortDirectoryScope(const std::string &directory);
    ~PortDirectoryScope();
    PortDirectoryScope(const PortDirectoryScope &) = delete;
    PortDirectoryScope &operator=(const PortDirectoryScope &) = delete;

private:
    bool had_ = false;
    std::string previous_;
};

struct DeviceOptions {
    int port = 1;                       // the COM number the library opens: -p N, else $VTX_PORT, else 1
    std::string device;                 // -p PATH (or $VTX_PORT): a device path, reached as COM `port`
    std::string baud = kDefaultBaud;    // -b RATE
    int timeout = 0;                    // -t SECONDS (0: the library's minimum of one second)
    std::string portDirectory;          // the user's port directory (before a private one for PATH)
    // A device path is linked as COM 1 in a folder of this run's own, which the library then uses.
    std::shared_ptr<TemporaryFolder> privatePorts;
    std::shared_ptr<PortDirectoryScope> privateScope;

    // How messages name the port: "COM 4 (/dev/ttyS3)", or the device path given.
    std::string label() const;
    // The COM number or the device path, as -p takes it.
    std::string argument() const;
};

// The help lines for -p, -b and $VTX_PORT.
extern const char kDevicePortHelp[];

// Removes -p/--port, -b/--baud and (when allowTimeout) -t/--timeout with their values from args.
// False with a message for a bad value. A device path is linked into a private port folder here.
bool take_device_options(std::vector<std::string> &args, DeviceOptions &options, std::string &error,
                         bool allowTimeout = false);

// Opens the AT channel on the port, with the probe or without it. On failure it prints what went
// wrong: for a port that cannot be opened, the device and the system's reason ("cannot open COM 5
// (/dev/ttyS4): No such file or directory", "... is in use by process N (name)"), then the
// library's own lines; for a module that does not answer, the ports where something else answered.
// Both end with "Error COM n Not Responding".
bool open_device(const DeviceOptions &options, bool probe);

// "Error COM 4 Not Responding", or "Error /dev/ttyUSB0 Not Responding" for a device path.
std::string not_responding_text(const DeviceOptions &options);

// Removes FLAG from args; true when it was there.
bool take_flag(std::vector<std::string> &args, const std::string &flag);

// Removes OPTION and its value from args. False with a message when the value is missing.
bool take_value(std::vector<std::string> &args, const std::string &option, std::string &value, bool &found,
                std::string &error);

} // namespace vtxcli
