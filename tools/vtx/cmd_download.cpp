// cmd_download.cpp - `vtx download FILE`: checks a script, moves it into a module slot, then
// activates it and sets its run mode as asked, through the download sequence the IDE uses.
#include "command.h"
#include "device_options.h"
#include "script_input.h"

#include "ATCommands.h"
#include "DownloadSequence.h"
#include "VTX.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace vtxcli {
namespace {

using namespace vtxhost;

const std::string kUsage = std::string(
    "Usage: vtx download FILE [-p N|PATH] [-b RATE] [--slot 0|1] [--activate] [--run once|startup]\n"
    "\n"
    "Checks the script FILE as `vtx check` does (a .sc source is built first) and refuses it when\n"
    "it has errors; then sends it to the module with XModem and, as asked, activates the slot and\n"
    "starts the script once or sets it to run at start-up (--run implies --activate). Without\n"
    "--slot the script goes into the slot that is not active. A script larger than a slot (" +
    std::to_string(kModuleScriptBlocks) + " blocks\n"
    "of 128 bytes) is refused before anything is sent. Ctrl-C (as SIGTERM and SIGHUP) cancels the\n"
    "transfer properly: the module is told, and takes commands again at once.\n"
    "\n"
    "A started script runs on the module: its output goes wherever the module sends it (with the\n"
    "stand-in vtx-modsim, to the stand-in's standard output), not to this tool.\n"
    "\n"
    "Options:\n") + kDevicePortHelp +
    "  --slot 0|1        the slot to write (default: the one that is not active)\n"
    "  --activate        make the new script the active script\n"
    "  --run once|startup  run it once, or set it to run at start-up\n"
    "  --no-check        download the script without checking it first\n"
    "  --progress        show the progress bar also when standard error is not a terminal\n"
    "  --release, --disable A[,B,C], -o OUT   build options for a .sc source (see vtx build)\n"
    "  --built-lines     report a script error at the built file's line, not the source's\n"
    "\n"
    "Exit status: 0 success, 1 the script, the port or the module failed, 2 usage or file error,\n"
    "130 cancelled with Ctrl-C, 143 with SIGTERM, 129 with SIGHUP. The library's own diagnostic\n"
    "lines go to standard error.\n";

int run(const std::vector<std::string> &args);
const Command kCommand{"download", "check a script and download it into a slot of the module", kUsage.c_str(), run};
CommandRegistration registration(kCommand);

volatile std::sig_atomic_t g_interrupts = 0;
volatile std::sig_atomic_t g_signal = 0;   // the first signal that asked to stop

// Ctrl-C, a terminal hung up and a polite kill all end the transfer properly: a module left
// receiving ignores every command until its receiver gives up.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void on_interrupt(int signal) {
    // The first signal cancels at the next step (the transfer at its next packet); a second one
    // ends the tool at once.
    if (g_interrupts == 0)
        g_signal = signal;
    g_interrupts = g_interrupts + 1;
    if (g_interrupts > 1) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

// How the messages name what stopped the tool, and the exit code it ends with (128 + signal).
std::string stopped_by() {
    return g_signal == SIGTERM ? "(SIGTERM)" : g_signal == SIGHUP ? "(SIGHUP)" : "(Ctrl-C)";
}
int stopped_exit_code() { return 128 + static_cast<int>(g_signal); }

int fail(const std::string &message) {
    flush_output();
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitDeviceFailure;
}

void say(const std::string &message) {
    std::printf("%s\n", message.c_str());
    std::fflush(stdout);
}

// The progress bar: the packet being sent (block 0 is the header) of the script's blocks, and how
// much is acknowledged. It reaches 100 % when the last packet was acknowledged.
class ProgressBar {
public:
    explicit ProgressBar(bool shown) : shown_(shown) {}
    void packet(int32_t count, int32_t index) {
        if (!shown_ || count <= 0 || index < 0 || index == last_)
            return;
        last_ = index;
        draw(count, index, index);
    }
    void finish(bool transferred) {
        if (!shown_ || last_ < 0)
            return;
        if (transferred)
            draw(count_, count_, count_ + 1);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    void draw(int32_t count, int32_t block, int32_t acknowledged) {
        count_ = count;
        const int width = 30;
        const long long total = count + 1LL;   // the header and the script's blocks
        const int filled = static_cast<int>(acknowledged * width / total);
        std::fprintf(stderr, "\rBlock %4d of %d [%.*s%*s] %3d%%", block, count, filled, "##############################",
                     width - filled, "", static_cast<int>(acknowledged * 100LL / total));
        std::fflush(stderr);
    }
    bool shown_;
    int32_t last_ = -1;
    int32_t count_ = 0;
};

class CliDownloadHost : public DownloadHost {
public:
    explicit CliDownloadHost(ProgressBar &bar) : bar_(bar) {}
    bool cancelled() const override { return g_interrupts > 0; }
    bool confirm(const std::string &) override { return false; }
    bool wait(int milliseconds) override {
        for (int waited = 0; waited < milliseconds && !cancelled(); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !cancelled();
    }
    bool measure(const std::string &file, ScriptParameters &parameters, std::string &error) override {
        EngineSession session(file);
        if (!session.measure()) {
            error = session.error() ? ErrorText(*session.error()) : session.failure();
            return false;
        }
        parameters = session.parameters();
        return true;
    }
    void status(const std::string &) override {}
    void progress(int32_t count, int32_t index) override { bar_.packet(count, index); }
    // No pause: the warning is printed at once.
    void warning(const std::string &text) override { fail(text); }

private:
    ProgressBar &bar_;
};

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
    const bool forceProgress = take_flag(args, "--progress");
    if (slotGiven && slot != "0" && slot != "1")
        return usage_error(kCommand, "the slot must be 0 or 1, not '" + slot + "'");
    if (runGiven && runMode != "once" && runMode != "startup")
        return usage_error(kCommand, "--run takes once or startup, not '" + runMode + "'");
    if (args.size() != 1 || args.front().empty() || (args.front()[0] == '-' && args.front() != "-"))
        return usage_error(kCommand, args.empty() ? "missing FILE" : "unexpected argument '" + args.back() + "'");

    int exitCode = kExitOk;
    const ScriptFile script = prepare_script(args.front(), build, BuiltFilePlace::AnyWritable, exitCode);
    if (script.engineFile.empty())
        return exitCode;
    std::error_code sizeUnknown;
    const auto bytes = static_cast<long long>(std::filesystem::file_size(script.engineFile, sizeUnknown));
    if (!sizeUnknown && !TooLargeText(bytes).empty())
        return fail(TooLargeText(bytes));
    if (!build.noCheck && !check_script(script))
        return fail("vtx: " + script.name + " has errors; nothing was downloaded (--no-check downloads it anyway)");

    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals)
        sigaction(signal, &action, nullptr);

    // Without --slot the script goes into the slot that is not active; the query also tells the
    // model, which decides how the transfer starts.
    if (!open_device(options, true))
        return kExitDeviceFailure;
    bool known = false;
    const std::vector<std::string> active = SI_GetActiveScript(known);
    ATCommandDestroy();
    if (!slotGiven)
        slot.assign(1, known && active[1] == "0" ? '1' : '0');

    DownloadRequest request;
    request.settings.port = static_cast<int16_t>(options.port);
    request.settings.baudRate = options.baud;
    request.file = script.engineFile;
    request.slot = slot;
    request.activate = activate;
    request.runMode = !runGiven ? RunMode::NotSelected : runMode == "startup" ? RunMode::AtStartup : RunMode::SingleShot;
    request.check = false;   // checked above, with the errors at their place
    request.passOnDiagnostics = false;   // a failure is told in words below
    ProgressBar bar(forceProgress || isatty(STDERR_FILENO));
    CliDownloadHost host(bar);
    const DownloadOutcome outcome = RunDownloadSequence(request, host);
    bar.finish(outcome.transferred);

    if (!outcome.transferred) {
        if (g_interrupts > 0) {
            fail("vtx: download cancelled " + stopped_by() + ". " +
                 (outcome.failure.empty() ? "Nothing was sent." : outcome.failure));
            return stopped_exit_code();
        }
        return fail(outcome.message.empty() ? DownloadFailedText() : outcome.message);
    }
    say("Script downloaded into slot " + slot);
    if (outcome.activated)
        say("Script In Slot: " + slot + " Activated");
    if (outcome.ran)
        say(request.runMode == RunMode::AtStartup ? "Running Embedded Script From Startup" : "Running Embedded Script");
    if (g_interrupts > 0) {
        fail("vtx: interrupted " + stopped_by() + " after the transfer; the script is in slot " + slot);
        return stopped_exit_code();
    }
    if (!outcome.message.empty())
        return fail(outcome.message);
    if ((activate && !outcome.activated) || (runGiven && !outcome.ran))
        return kExitDeviceFailure;
    return kExitOk;
}

} // namespace
} // namespace vtxcli
