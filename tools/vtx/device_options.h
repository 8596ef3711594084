// device_options.h - what the device commands of `vtx` share: the port and line options.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vtxcli {

constexpr const char *kDefaultBaud = "115200";
constexpr int kExitDeviceFailure = 1;   // the module or the port failed

struct DeviceOptions {
    int port = 1;                       // -p N, else $VTX_PORT, else 1
    std::string baud = kDefaultBaud;    // -b RATE
    int timeout = 0;                    // -t SECONDS (0: the library's minimum of one second)
};

// The help lines for -p, -b and $VTX_PORT.
extern const char kDevicePortHelp[];

// Removes -p/--port, -b/--baud and (when allowTimeout) -t/--timeout with their values from args.
// False with a message for a bad value or an unknown option starting with '-' (when
// `rejectUnknown` is set).
bool take_device_options(std::vector<std::string> &args, DeviceOptions &options, std::string &error,
                         bool allowTimeout = false);

// Removes FLAG from args; true when it was there.
bool take_flag(std::vector<std::string> &args, const std::string &flag);

// Removes OPTION and its value from args. False with a message when the value is missing.
bool take_value(std::vector<std::string> &args, const std::string &option, std::string &value, bool &found,
                std::string &error);

} // namespace vtxcli
