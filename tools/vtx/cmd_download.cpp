// cmd_download.cpp - `vtx download FILE`: moves a built script into a module slot, then
// activates it and sets its run mode as asked.
#include "command.h"
#include "device_options.h"
#include "engine_session.h"
#include "script_input.h"

#include "ATCommands.h"
#include "VTX.h"
#include "vtx.h"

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
    "Measures the script FILE with the engine (a .sc source is built first), sends it to the module with XModem and\n"
    "then, as asked, activates the slot and starts the script once or sets it to run at start-up\n"
    "(--run implies --activate). Without --slot the script goes into the slot that is not active.\n"
    "A progress bar is shown on standard error when it is a terminal.\n"
    "\n"
    "Options:\n") + kDevicePortHelp +
    "  --slot 0|1        the slot to write (default: the one that is not active)\n"
    "  --activate        make the new script the active script\n"
    "  --run once|startup  run it once, or set it to run at start-up\n"
    "  --release, --disable A[,B,C], -o OUT   build options for a .sc source (see vtx build)\n"
    "  --built-lines     report a script error at the built file's line, not the source's\n"
    "\n"
    "Exit status: 0 success, 1 the script, the port or the module failed, 2 usage or file error.\n"
    "The "
    "library's own diagnostic lines go to standard error.\n";

int run(const std::vector<std::string> &args);
const Command kCommand{"download", "download a built script into a slot of the module", kUsage.c_str(), run};
CommandRegistration registration(kCommand);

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

int fail(const std::string &message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitDeviceFailure;
}

void say(const std::string &message) {
    std::printf("%s\n", message.c_str());
    std::fflush(stdout);
}

int run(const std::vector<std::string> &given) {
    std::vector<std::string> args = given;
    DeviceOptions options;
    std::string error, slot, runMode;
    bool slotGiven = false, runGiven = false;
    BuildOptions build;
    if (!take_device_options(args, options, error) || !take_value(args, "--slot", slot, slotGiven, error) ||
        !take_value(args, "--run", runMode, runGiven, error) || !take_build_options(args, build, error))
        return usage_error(kCommand, error);
    const bool activate = take_flag(args, "--activate") || runGiven;
    if (slotGiven && slot != "0" && slot != "1")
        return usage_error(kCommand, "the slot must be 0 or 1, not '" + slot + "'");
    if (runGiven && runMode != "once" && runMode != "startup")
        return usage_error(kCommand, "--run takes once or startup, not '" + runMode + "'");
    if (args.size() != 1 || args.front().empty() || args.front()[0] == '-')
        return usage_error(kCommand, args.empty() ? "missing FILE" : "unexpected argument '" + args.back() + "'");

    // A .sc source is built first; the engine measures the built file for the header block.
    ScriptFile script = prepare_script(args.front(), build);
    const std::string file = script.engineFile;
    if (file.empty())
        return kExitUsage;
    EngineSession engine(std::move(script));
    if (!engine.measure())
        return engine.failure_code();
    const ScriptParameters &parameters = engine.parameters();

    const int16_t port = static_cast<int16_t>(options.port);
    if (ATCommandCreate(port, options.baud) != 0)
        return fail(DeviceNotRespondingText(port));
    bool known = false;
    const std::vector<std::string> active = SI_GetActiveScript(known);
    if (!slotGiven)
        slot.assign(1, known && active[1] == "0" ? '1' : '0');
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
