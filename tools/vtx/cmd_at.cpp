// cmd_at.cpp - `vtx at COMMAND`: sends one AT command to the module and prints the reply.
#include "command.h"
#include "device_options.h"

#include "ATCommands.h"

#include <string>

namespace vtxcli {
namespace {

const std::string kUsage = std::string(
    "Usage: vtx at [-p N] [-b RATE] [-t SECONDS] COMMAND\n"
    "\n"
    "Opens the AT channel, makes sure the module answers, sends COMMAND followed by a carriage\n"
    "return and prints the reply without the echoed command and without line breaks (the library\n"
    "keeps at most 32 characters of it). Exit status: 0 for an \"OK\" reply, 1 for \"ERROR\", no\n"
    "reply or a module that does not answer, 2 for a usage error.\n"
    "\n"
    "Options:\n") + kDevicePortHelp +
    "  -t, --timeout S   seconds to wait for the final line (default 0: the minimum, one second)\n"
    "\n"
    "The library's own diagnostic lines go to standard error.\n";

int run(const std::vector<std::string> &args);
const Command kCommand{"at", "send one AT command to the module and print the reply", kUsage.c_str(), run};
CommandRegistration registration(kCommand);

int run(const std::vector<std::string> &given) {
    std::vector<std::string> args = given;
    DeviceOptions options;
    std::string error;
    if (!take_device_options(args, options, error, true))
        return usage_error(kCommand, error);
    if (args.size() != 1 || args.front().empty())
        return usage_error(kCommand, args.empty() ? "missing COMMAND" : "give exactly one COMMAND (quote it)");
    if (vtxdevice::ATCommandCreate(static_cast<int16_t>(options.port), options.baud) != 0) {
        std::fprintf(stderr, "%s\n", vtxdevice::DeviceNotRespondingText(static_cast<int16_t>(options.port)).c_str());
        return kExitDeviceFailure;
    }
    vtxdevice::ATCommand command = vtxdevice::ATCommandBuild(true, args.front());
    const int result = vtxdevice::ATCommandSendGetResponse(command, options.timeout);
    vtxdevice::ATCommandDestroy();
    std::printf("%s\n", command.response.text.c_str());
    std::fflush(stdout);
    if (result != 0) {
        std::fprintf(stderr, "vtx at: no \"OK\" from the module\n");
        return kExitDeviceFailure;
    }
    return kExitOk;
}

} // namespace
} // namespace vtxcli
