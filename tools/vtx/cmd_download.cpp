// cmd_download.cpp - `vtx download FILE`: moves a built script into a module slot, then
// activates it and sets its run mode as asked.
#include "command.h"
#include "device_options.h"

#include "ATCommands.h"
#include "VTX.h"
#include "engine/vtx.h"

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

namespace vtxcli {
namespace {

using namespace vtxdevice;

const std::string kUsage = std::string(
    "Usage: vtx download FILE [-p N] [-b RATE] [--slot 0|1] [--activate] [--run once|startup]\n"
    "\n"
    "Measures the built script FILE with the engine, sends it to the module with XModem and\n"
    "then, as asked, activates the slot and starts the script once or sets it to run at start-up\n"
    "(--run implies --activate). Without --slot the script goes into the slot that is not active.\n"
    "A progress bar is shown on standard error when it is a terminal.\n"
    "\n"
    "Options:\n") + kDevicePortHelp +
    "  --slot 0|1        the slot to write (default: the one that is not active)\n"
    "  --activate        make the new script the active script\n"
    "  --run once|startup  run it once, or set it to run at start-up\n"
    "\n"
    "Exit status: 0 success, 1 the script, the port or the module failed, 2 usage error. The\n"
    "library's own diagnostic lines go to standard error.\n";

int run(const std::vector<std::string> &args);
const Command kCommand{"download", "download a built script into a slot of the module", kUsage.c_str(), run};
CommandRegistration registration(kCommand);

// The file the engine and the download read for PATH. Building a .sc source first belongs to the
// shared script input of the tool; until it is there, the file is taken as it stands.
std::string downloadable_file(const std::string &path) { return path; }

bool g_showProgress = false;

int32_t show_progress(int32_t count, int32_t index) {
    if (!g_showProgress || count <= 0)
        return 0;
    const int done = index < 0 ? 0 : index;
    const int width = 30;
    const int filled = static_cast<int>(static_cast<long long>(done) * width / (count + 1));
    std::fprintf(stderr, "\rBlock %4d of %d [%.*s%*s] %3d%%", done, count, filled,
                 "##############################", width - filled, "", static_cast<int>(done * 100LL / (count + 1)));
    std::fflush(stderr);
    return 0;
}

void report_script_error(const CallbackRecord *record) {
    if (record)
        std::fprintf(stderr, "vtx download: script error %d while measuring the script\n", record->number);
}

// The engine's measuring pass: CreateScript, GetScriptParameters, DestroyScript.
bool read_script_parameters(const std::string &file, ScriptParameters &parameters) {
    int16_t script = -1;
    if (DLL_SI_CreateScript(&script, report_script_error, 100, 1, file.c_str()) != 0)
        return false;
    const bool measured = DLL_SI_GetScriptParameters(script, &parameters) == 0;
    DLL_SI_DestroyScript(script);
    return measured;
}

struct EngineTables {
    EngineTables() { DLL_SI_InitVTX(10, 10, 10, 10, 10); }
    ~EngineTables() { DLL_SI_DestroyVTX(); }
};

int fail(const std::string &message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitDeviceFailure;
}

void say(const std::string &message) {
    std::fprintf(results(), "%s\n", message.c_str());
    std::fflush(results());
}

int run(const std::vector<std::string> &given) {
    std::vector<std::string> args = given;
    DeviceOptions options;
    std::string error, slot, runMode;
    bool slotGiven = false, runGiven = false;
    if (!take_device_options(args, options, error) || !take_value(args, "--slot", slot, slotGiven, error) ||
        !take_value(args, "--run", runMode, runGiven, error))
        return usage_error(kCommand, error);
    const bool activate = take_flag(args, "--activate") || runGiven;
    if (slotGiven && slot != "0" && slot != "1")
        return usage_error(kCommand, "the slot must be 0 or 1, not '" + slot + "'");
    if (runGiven && runMode != "once" && runMode != "startup")
        return usage_error(kCommand, "--run takes once or startup, not '" + runMode + "'");
    if (args.size() != 1 || args.front().empty() || args.front()[0] == '-')
        return usage_error(kCommand, args.empty() ? "missing FILE" : "unexpected argument '" + args.back() + "'");
    results();

    const std::string file = downloadable_file(args.front());
    if (file.empty())
        return kExitDeviceFailure;
    EngineTables engine;
    ScriptParameters parameters {};
    if (!read_script_parameters(file, parameters))
        return fail("vtx download: cannot measure the script " + file);

    const int16_t port = static_cast<int16_t>(options.port);
    if (ATCommandCreate(port, options.baud) != 0)
        return fail(DeviceNotRespondingText(port));
    bool known = false;
    const std::vector<std::string> active = SI_GetActiveScript(known);
    if (!slotGiven)
        slot = known && active[1] == "0" ? "1" : "0";
    const int32_t values[5] = {parameters.lines, parameters.constants, parameters.tokenBytes, parameters.keywords,
                               parameters.identifiers};
    g_showProgress = isatty(STDERR_FILENO);
    SI_ATEchoEnable(false);
    const int32_t result = DLL_SI_SerialDownload(file.c_str(), slot.c_str(), SI_ModelFlag() ? 1 : 0, values, show_progress);
    SI_ATEchoEnable(true);
    ATCommandDestroy();
    if (g_showProgress)
        std::fprintf(stderr, "\n");
    if (result != 0)
        return fail("Error Downloading Script AT Channel TimeOut");
    say("Script downloaded into slot " + slot);
    if (!activate)
        return kExitOk;

    if (ATCommandCreate(port, options.baud) != 0)
        return fail(DeviceNotRespondingText(port));
    const bool activated = SI_ScriptActivate(slot);
    ATCommandDestroy();
    if (!activated)
        return fail("Warning: Unable to Activate Script (Aborting)");
    say("Script In Slot: " + slot + " Activated");
    if (!runGiven)
        return kExitOk;

    const bool startup = runMode == "startup";
    std::this_thread::sleep_for(std::chrono::seconds(1));   // the module settles after the activation
    if (ATCommandCreate(port, options.baud) != 0)
        return fail(DeviceNotRespondingText(port));
    const bool running = SI_InterpretEmbedded(startup);
    ATCommandDestroy();
    if (!running)
        return fail(startup ? "Warning: Unable to set Script Run at Startup (Aborting)"
                            : "Warning: Unable to Run Script (Aborting)");
    say(startup ? "Running Embedded Script From Startup" : "Running Embedded Script");
    return kExitOk;
}

} // namespace
} // namespace vtxcli
