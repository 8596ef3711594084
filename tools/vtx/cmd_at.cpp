// cmd_at.cpp - `vtx at COMMAND`: sends one AT command to the module and prints the reply.
#include "command.h"
#include "device_options.h"

#include "ATCommands.h"

#include <string>

namespace vtxcli {
namespace {

// A std::string so that the shared port help can be spliced in. kCommand keeps a pointer into it,
// which works because this string is defined first in the same file.
const std::string kUsage = std::string(
    "Usage: vtx at [-p N|PATH] [-b RATE] [-t SECONDS] COMMAND\n"
    "\n"
    "Opens the AT channel, makes sure the module answers, sends COMMAND followed by a carriage\n"
    "return and prints the reply line by line, without the echoed command, ending with the final\n"
    "line OK or ERROR. The library keeps the first 32 bytes of a reply: a longer reply is cut\n"
    "there (its final line is lost), and the tool says so. `vtx console` is an interactive\n"
    "terminal for many commands.\n"
    "\n"
    "Options:\n") + kDevicePortHelp +
    "  -t, --timeout S   seconds to wait for the final line (default 0: the minimum, one second)\n"
    "\n"
    "Exit status: 0 for an OK reply; 1 for ERROR, no reply, a cut reply or a module that does not\n"
    "answer; 2 for a usage error. The library's own diagnostic lines go to standard error.\n";

// Declared ahead so that kCommand can name it.
int run(const std::vector<std::string> &args);
const Command kCommand{"at", "send one AT command to the module and print the reply", kUsage.c_str(), run};
CommandRegistration registration(kCommand);

void complain(const std::string &message) {
    flush_output();
    std::fprintf(stderr, "vtx at: %s\n", message.c_str());
}

int run(const std::vector<std::string> &given) {
    // Copied because the option parser takes out what it recognizes, leaving only the command.
    std::vector<std::string> args = given;
    DeviceOptions options;
    std::string error;
    if (!take_device_options(args, options, error, true))
        return usage_error(kCommand, error);
    if (args.size() != 1 || args.front().empty())
        return usage_error(kCommand, args.empty() ? "missing COMMAND" : "give exactly one COMMAND (quote it)");
    // The true asks for the check that the module answers; the console passes false and skips it.
    // A silent module fails here, before COMMAND is sent.
    if (!open_device(options, true))
        return kExitDeviceFailure;
    const vtxhost::ATReply reply = vtxhost::ATCommandExchange(args.front(), options.timeout);
    // The channel is closed before anything is printed; the reply is already held in reply.
    vtxhost::ATCommandDestroy();
    for (const std::string &line : reply.lines)
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    // The lines have been printed whatever the result, so a failing reply still shows what came
    // back.
    if (reply.result == 0)
        return kExitOk;
    // The causes are checked in order: ERROR, then a cut reply, then no lines at all, then lines
    // without a final line. A timeout of 0 is reported as 1 s.
    if (reply.result == 18)
        complain("the module answered ERROR");
    else if (reply.cut)
        complain("the reply was cut at 32 bytes (the library keeps no more of a reply); its final line was lost");
    else if (reply.lines.empty())
        complain("no reply within " + std::to_string(options.timeout > 1 ? options.timeout : 1) + " s");
    else
        complain("no final line (OK or ERROR) within " + std::to_string(options.timeout > 1 ? options.timeout : 1) +
                 " s");
    return kExitDeviceFailure;
}

} // namespace
} // namespace vtxcli
