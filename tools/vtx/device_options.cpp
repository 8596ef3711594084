// device_options.cpp - what the device commands of `vtx` share.
#include "device_options.h"

#include <cstdlib>

namespace vtxcli {

const char kDevicePortHelp[] =
    "  -p, --port N      COM port 1..32 (default: $VTX_PORT, else 1). COM n is the link COMn in\n"
    "                    $VTX_PORT_DIR (else $XDG_CONFIG_HOME/vtx/ports, else ~/.config/vtx/ports)\n"
    "                    when it exists, otherwise /dev/ttyS(n-1)\n"
    "  -b, --baud RATE   9600, 19200, 38400, 57600 or 115200 (default 115200)\n";

static bool parse_int(const std::string &text, int low, int high, int &out) {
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

bool take_flag(std::vector<std::string> &args, const std::string &flag) {
    for (auto it = args.begin(); it != args.end(); ++it)
        if (*it == flag) {
            args.erase(it);
            return true;
        }
    return false;
}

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
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        found = true;
        return true;
    }
    return true;
}

bool take_device_options(std::vector<std::string> &args, DeviceOptions &options, std::string &error,
                         bool allowTimeout) {
    if (const char *env = std::getenv("VTX_PORT"); env && *env && !parse_int(env, 1, 32, options.port)) {
        error = std::string("VTX_PORT must be a port number 1..32, not '") + env + "'";
        return false;
    }
    std::string value;
    bool found = false;
    for (const char *name : {"-p", "--port"}) {
        if (!take_value(args, name, value, found, error))
            return false;
        if (found && !parse_int(value, 1, 32, options.port)) {
            error = "the port must be 1..32, not '" + value + "'";
            return false;
        }
    }
    for (const char *name : {"-b", "--baud"}) {
        if (!take_value(args, name, value, found, error))
            return false;
        if (found) {
            if (value != "9600" && value != "19200" && value != "38400" && value != "57600" && value != "115200") {
                error = "unsupported baud rate '" + value + "'";
                return false;
            }
            options.baud = value;
        }
    }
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
    return true;
}

} // namespace vtxcli
