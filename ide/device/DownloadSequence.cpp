// DownloadSequence.cpp - transfer, activation and run mode of a downloaded script.
#include "DownloadSequence.h"

#include "ATCommands.h"
#include "LibraryBinding.h"
#include "VTX.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace vtxdevice {

namespace {

const std::string kSuffix = "...";
constexpr std::chrono::milliseconds kReceiverSettle{250};

// The library's progress callback carries no context: the host of the running transfer. One
// download runs at a time (the library has one channel).
std::atomic<DownloadHost *> g_transferHost{nullptr};

int32_t transfer_progress(int32_t count, int32_t index) {
    DownloadHost *host = g_transferHost.load();
    if (!host)
        return 0;
    host->progress(count, index);
    return host->cancelled() ? 1 : 0;
}

// Opens the channel with the probe; false after noting the failure in the outcome.
bool open_channel(const DownloadRequest &request, DownloadOutcome &outcome) {
    if (ATCommandCreate(request.settings.port, request.settings.baudRate) == 0)
        return true;
    outcome.message = DeviceNotRespondingText(request.settings.port);
    return false;
}

// Reads the parameters, switches the echo off, transfers the file, switches the echo back on.
bool transfer(const DownloadRequest &request, DownloadHost &host, DownloadOutcome &outcome) {
    if (!open_channel(request, outcome))
        return false;
    ScriptParameters parameters{};
    std::string reason;
    if (!host.measure(request.file, parameters, reason)) {
        ATCommandDestroy();
        outcome.message = ParametersFailedText(reason);
        return false;
    }
    if (host.cancelled()) {
        ATCommandDestroy();
        return false;
    }
    const int32_t values[5] = {parameters.lines, parameters.constants, parameters.tokenBytes, parameters.keywords,
                               parameters.identifiers};
    SI_ATEchoEnable(false);
    g_transferHost = &host;
    const int32_t result = Library().DLL_SI_SerialDownload(request.file.c_str(), request.slot.c_str(),
                                                           SI_ModelFlag() ? 1 : 0, values, transfer_progress);
    g_transferHost = nullptr;
    // A transfer that ended early leaves the module's receiver with a CAN: give the module time to
    // take it and return to its commands before the next one is sent.
    if (result != 0)
        std::this_thread::sleep_for(kReceiverSettle);
    SI_ATEchoEnable(true);
    ATCommandDestroy();
    if (result == 0)
        return true;
    if (!host.cancelled())
        outcome.message = DownloadFailedText();
    return false;
}

// Shows a warning for two seconds; false when the user cancelled meanwhile.
bool warn(DownloadHost &host, const std::string &warning) {
    host.status(warning + kSuffix);
    return host.wait(2000);
}

bool activate(const DownloadRequest &request, DownloadHost &host, DownloadOutcome &outcome) {
    if (!open_channel(request, outcome))
        return false;
    const bool activated = SI_ScriptActivate(request.slot);
    ATCommandDestroy();
    if (!activated)
        warn(host, "Warning: Unable to Activate Script (Aborting)");
    return activated;
}

bool set_run_mode(const DownloadRequest &request, DownloadHost &host, DownloadOutcome &outcome) {
    const bool startup = request.runMode == RunMode::AtStartup;
    host.status((startup ? "Setting Script to Run at Startup" : "Setting Script to Run Single Shot") + kSuffix);
    // The module settles after the activation.
    if (!host.wait(1000) || !open_channel(request, outcome))
        return false;
    const bool ran = SI_InterpretEmbedded(startup);
    ATCommandDestroy();
    if (!ran)
        warn(host, startup ? "Warning: Unable to set Script Run at Startup (Aborting)"
                           : "Warning: Unable to Run Script (Aborting)");
    return ran;
}

} // namespace

std::string DownloadFailedText() { return "Error Downloading Script AT Channel TimeOut"; }

std::string ParametersFailedText(const std::string &reason) {
    return "Error Downloading Script: Unable to read the script parameters (" + reason + ")";
}

DownloadOutcome RunDownloadSequence(const DownloadRequest &request, DownloadHost &host) {
    DownloadOutcome outcome;
    host.status("Download Script..." + kSuffix);
    outcome.transferred = transfer(request, host, outcome);
    if (outcome.transferred && request.activate && !host.cancelled()) {
        host.status("Activating Script " + request.slot + kSuffix);
        outcome.activated = activate(request, host, outcome);
    }
    if (outcome.activated && request.runMode != RunMode::NotSelected && !host.cancelled())
        outcome.ran = set_run_mode(request, host, outcome);
    outcome.cancelled = host.cancelled();
    host.status("");
    return outcome;
}

} // namespace vtxdevice
