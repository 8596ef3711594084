// cmd_device.cpp - `vtx device`: the module's script slots: status, activate, run, stop, delete.
#include "command.h"
#include "device_options.h"
#include "json.h"

#include "ATCommands.h"
#include "VTX.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace vtxcli {
namespace {

using namespace vtxhost;

// Built as a std::string to splice in kDevicePortHelp. Because it is defined above kCommand in
// this file, it is constructed before kCommand takes its c_str().
const std::string kUsage = std::string(
    "Usage: vtx device [-p N|PATH] [-b RATE] OPERATION\n"
    "\n"
    "Operations on the scripts in the module's two slots (0 and 1):\n"
    "  status [--json]   the active script, whether it runs, whether it runs at start-up; --json\n"
    "                    prints one object: port (-p as given), device, activeSlot (0, 1 or null),\n"
    "                    running, runAtStartup, oneByteStart (the model takes the one-byte\n"
    "                    download start: TB61/TB62)\n"
    "  activate SLOT     make the script in SLOT the active script\n"
    "  run [--startup]   run the active script once, or set it to run at start-up\n"
    "  stop [--startup]  stop the running script, or stop it from running at start-up\n"
    "  delete [--yes]    delete the active script (asks first unless --yes is given)\n"
    "\n"
    "Options:\n") + kDevicePortHelp +
    "\n"
    "Exit status: 0 success, 1 the module or the port failed, 2 usage error. The library's own\n"
    "diagnostic lines go to standard error.\n";

int run(const std::vector<std::string> &args);
const Command kCommand{"device", "show, activate, run, stop or delete the module's scripts", kUsage.c_str(), run};
CommandRegistration registration(kCommand);

// Results go to stdout and are flushed, while fail() sends its message to stderr and yields the
// device-failure status.
int succeed(const std::string &message) {
    std::printf("%s\n", message.c_str());
    std::fflush(stdout);
    return kExitOk;
}

int fail(const std::string &message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitDeviceFailure;
}

// Whether the script is running comes from the AT*E2APC? reply, and the slot and start-up flag
// come from SI_GetScriptConfiguration. ATCommandDestroy runs after both, before anything is
// printed.
int status(const DeviceOptions &options, bool json) {
    std::string slot;
    bool startup = false;
    ATCommand query = ATCommandBuild(true, "AT*E2APC?");
    ATCommandSendGetResponse(query, 2);
    // Running means the character eight past the start of "*E2APC:" exists and is not '0'. A reply
    // without the tag, or one too short, counts as not running.
    const size_t at = query.response.text.find("*E2APC:");
    const bool running = at != std::string::npos && at + 8 < query.response.text.size() &&
                         query.response.text[at + 8] != '0';
    const bool known = SI_GetScriptConfiguration(slot, startup);
    ATCommandDestroy();
    // A failed configuration read fails the whole operation even though the running state was
    // read.
    if (!known)
        return fail("Warning: Unable to get active script configuration");
    if (json) {
        JsonObject object;
        object.add("port", options.argument()).add("device", options.label());
        // Slot "255" is shown as no active script: null in JSON and "none" in text. Any other slot
        // is converted with atoi.
        if (slot == "255")
            object.null("activeSlot");
        else
            object.add("activeSlot", static_cast<int32_t>(std::atoi(slot.c_str())));
        object.add("running", running).add("runAtStartup", startup).add("oneByteStart", SI_ModelFlag());
        std::printf("%s\n", object.text().c_str());
        std::fflush(stdout);
        return kExitOk;
    }
    FILE *out = stdout;
    std::fprintf(out, "Active Script: %s\n", slot == "255" ? "none" : slot.c_str());
    std::fprintf(out, "Running: %s\n", running ? "yes" : "no");
    std::fprintf(out, "Run At Startup: %s\n", startup ? "yes" : "no");
    std::fprintf(out, "Model: %s\n", SI_ModelFlag() ? "TB61/TB62 (one-byte download start)" : "other");
    std::fflush(out);
    return kExitOk;
}

// The prompt goes to stderr so stdout keeps only results. End of input, or any reply not starting
// with y or Y, declines.
bool confirm(const std::string &question) {
    std::fprintf(stderr, "%s [y/N] ", question.c_str());
    std::fflush(stderr);
    char answer[16] = {};
    if (!std::fgets(answer, sizeof answer, stdin))
        return false;
    return answer[0] == 'y' || answer[0] == 'Y';
}

// ATCommandDestroy runs on every path. A declined confirmation returns 0 without deleting
// anything. The start-up flag read from the configuration is passed on to SI_ScriptDelete.
int remove_active(bool assumeYes) {
    std::string slot;
    bool startup = false;
    int exitCode = kExitOk;
    if (!SI_GetScriptConfiguration(slot, startup)) {
        exitCode = fail("Error Deleting Script. Unable to get script active configuration");
    } else if (slot == "255") {
        exitCode = fail("No Script To Delete");
    } else if (assumeYes || confirm("Delete Script In Slot: " + slot + "?")) {
        exitCode = SI_ScriptDelete(slot, startup) ? succeed("Script In Slot: " + slot + " Deleted")
                                                  : fail("Error Deleting Script In Slot: " + slot);
    }
    ATCommandDestroy();
    return exitCode;
}

// Device options are taken out first, then the flags, then the operation word. Whatever is left
// must match what the operation expects.
int run(const std::vector<std::string> &given) {
    std::vector<std::string> args = given;
    DeviceOptions options;
    std::string error;
    if (!take_device_options(args, options, error))
        return usage_error(kCommand, error);
    const bool startup = take_flag(args, "--startup");
    const bool json = take_flag(args, "--json");
    // Both spellings are taken out of the arguments, whichever is present.
    const bool longYes = take_flag(args, "--yes");
    const bool shortYes = take_flag(args, "-y");
    const bool assumeYes = longYes || shortYes;
    if (args.empty())
        return usage_error(kCommand, "missing OPERATION");
    const std::string operation = args.front();
    args.erase(args.begin());
    const bool takesSlot = operation == "activate";
    if (operation != "status" && operation != "activate" && operation != "run" && operation != "stop" &&
        operation != "delete")
        return usage_error(kCommand, "unknown operation '" + operation + "'");
    // activate needs exactly one further argument, "0" or "1", and every other operation needs
    // none.
    if (takesSlot && (args.size() != 1 || (args[0] != "0" && args[0] != "1")))
        return usage_error(kCommand, "activate needs the SLOT 0 or 1");
    if (!takesSlot && !args.empty())
        return usage_error(kCommand, "unexpected argument '" + args.front() + "'");
    // Each flag is rejected for operations it does not belong to, for example "status --startup".
    if (startup && operation != "run" && operation != "stop")
        return usage_error(kCommand, "--startup belongs to run and stop");
    if (assumeYes && operation != "delete")
        return usage_error(kCommand, "--yes belongs to delete");
    if (json && operation != "status")
        return usage_error(kCommand, "--json belongs to status");
    // confirm() would read its answer from a pipe or file, so without a terminal delete needs
    // --yes.
    if (operation == "delete" && !assumeYes && !isatty(STDIN_FILENO))
        return usage_error(kCommand, "delete asks for confirmation: give --yes when not on a terminal");

    // Stopping must work while the module is busy: it opens the channel without the probe.
    if (!open_device(options, operation != "stop"))
        return kExitDeviceFailure;
    // status and delete release the AT channel themselves and return directly.
    if (operation == "status")
        return status(options, json);
    if (operation == "delete")
        return remove_active(assumeYes);

    // activate, run and stop share one report path: one library call, then the success or the
    // failure message.
    bool ok = false;
    std::string success, failure;
    if (operation == "activate") {
        const std::string &slot = args[0];
        ok = SI_ScriptActivate(slot);
        success = "Script In Slot: " + slot + " Activated";
        failure = "Error Activating Script In Slot: " + slot;
    } else if (operation == "run") {
        ok = SI_InterpretEmbedded(startup);
        success = startup ? "Running Embedded Script From Startup" : "Running Embedded Script";
        failure = startup ? "Error Running Embedded Script From Startup" : "Error Running Embedded Script";
    } else {
        // For the plain stop, a false result is reported as the interpretation being busy.
        ok = SI_InterpretEmbeddedStop(startup);
        success = startup ? "Embedded Script Interpretation From Startup Stopped" : "Embedded Script Interpretation Stopped";
        failure = startup ? "Error Stopping Interpretation Of Embedded Script From Startup"
                          : "Embedded Script Interpretation Busy";
    }
    // Released after the single library call and before the result is printed.
    ATCommandDestroy();
    return ok ? succeed(success) : fail(failure);
}

} // namespace
} // namespace vtxcli
