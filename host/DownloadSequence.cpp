// DownloadSequence.cpp - transfer, activation and run mode of a downloaded script.
#include "DownloadSequence.h"

#include "ATCommands.h"
#include "DiagnosticLines.h"
#include "LibraryBinding.h"
#include "VTX.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace vtxhost {

namespace {

const std::string kSuffix = "...";
// Pause after a transfer that ended early, before the echo is switched back on.
constexpr std::chrono::milliseconds kReceiverSettle{250};

// The library's progress callback carries no context: the host of the running transfer. One
// download runs at a time (the library has one channel).
std::atomic<DownloadHost *> g_transferHost{nullptr};

// Set only when the host cancels at a packet index of 0 or more. It tells ExplainDownloadFailure
// that a cancel line came from this side, not from the module.
std::atomic<bool> g_hostCancelled{false};   // the callback asked the library to cancel

// Returns 1 to ask the library to cancel and 0 to go on. Outside a transfer, no host is registered
// and it always returns 0.
int32_t transfer_progress(int32_t count, int32_t index) {
    DownloadHost *host = g_transferHost.load();
    if (!host)
        return 0;
    host->progress(count, index);
    // A cancel before the first packet has no effect; the library asks again at packet 0.
    const bool cancel = host->cancelled();
    if (cancel && index >= 0)
        g_hostCancelled = true;
    return cancel ? 1 : 0;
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
    // Every early return closes the channel first. A cancel after measuring returns false with no
    // message, so the user is told nothing.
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
    // The five parameters go to the library in this fixed order: lines, constants, token bytes,
    // keywords, identifiers.
    const int32_t values[5] = {parameters.lines, parameters.constants, parameters.tokenBytes, parameters.keywords,
                               parameters.identifiers};
    // The echo is off for the transfer and is switched back on afterwards, on success and on
    // failure alike.
    SI_ATEchoEnable(false);
    // The host is registered only for the library call and cleared after it, so the callback never
    // reaches a host whose transfer has ended.
    g_transferHost = &host;
    g_hostCancelled = false;
    std::vector<std::string> said;
    int32_t result = 0;
    {
        // The library's lines of the transfer tell what went wrong; the user gets them in words,
        // and they still go where the host sends the library's lines.
        DiagnosticCollector *self = nullptr;
        // The lambda reaches its own collector through self, which is set right after construction
        // and before the library can call the sink. passOn then hands each line to an outer
        // collector or the default sink.
        DiagnosticCollector collect([&said, &self, &request](const std::string &line) {
            said.push_back(line);
            if (request.passOnDiagnostics)
                self->passOn(line);
        });
        self = &collect;
        // The collector's scope ends with this call, so the thread's previous collector is
        // restored before anything else runs.
        result = Library().DLL_SI_SerialDownload(request.file.c_str(), request.slot.c_str(), SI_ModelFlag() ? 1 : 0,
                                                 values, transfer_progress);
    }
    g_transferHost = nullptr;
    // A transfer that ended early leaves the module's receiver with a CAN: give the module time to
    // take it and return to its commands before the next one is sent.
    if (result != 0)
        std::this_thread::sleep_for(kReceiverSettle);
    SI_ATEchoEnable(true);
    ATCommandDestroy();
    if (result == 0)
        return true;
    std::error_code ignored;
    const auto bytes = static_cast<long long>(std::filesystem::file_size(request.file, ignored));
    outcome.failure = ExplainDownloadFailure(said, g_hostCancelled, ScriptBlocks(bytes));
    // After a user cancel, only failure is set and the message stays empty, so no error is shown
    // for a stop the user asked for.
    if (!host.cancelled())
        outcome.message = outcome.failure + "\n" + DownloadFailedText();
    return false;
}


// A refused activation is reported as a warning through the host. The outcome message changes only
// when the channel fails to open.
bool activate(const DownloadRequest &request, DownloadHost &host, DownloadOutcome &outcome) {
    if (!open_channel(request, outcome))
        return false;
    const bool activated = SI_ScriptActivate(request.slot);
    ATCommandDestroy();
    if (!activated)
        host.warning("Warning: Unable to Activate Script (Aborting)");
    return activated;
}

// A cancelled wait returns false with no warning and no message.
bool set_run_mode(const DownloadRequest &request, DownloadHost &host, DownloadOutcome &outcome) {
    const bool startup = request.runMode == RunMode::AtStartup;
    host.status((startup ? "Setting Script to Run at Startup" : "Setting Script to Run Single Shot") + kSuffix);
    // The module settles after the activation.
    if (!host.wait(1000) || !open_channel(request, outcome))
        return false;
    // The same call runs the script once or sets it to run at start-up, depending on the flag.
    const bool ran = SI_InterpretEmbedded(startup);
    ATCommandDestroy();
    if (!ran)
        host.warning(startup ? "Warning: Unable to set Script Run at Startup (Aborting)"
                             : "Warning: Unable to Run Script (Aborting)");
    return ran;
}

} // namespace

std::string DownloadFailedText() { return "Error Downloading Script AT Channel TimeOut"; }

std::string ParametersFailedText(const std::string &reason) {
    return "Error Downloading Script: Unable to read the script parameters (" + reason + ")";
}

std::string CheckFailedText(const std::string &scriptName, const std::vector<ScriptError> &errors) {
    std::string text = "Error Downloading Script: " + scriptName + " has errors and was not downloaded";
    for (const ScriptError &error : errors)
        text.append(1, '\n').append(DescribeScriptError(scriptName, error));
    return text;
}

// Rounds up to whole blocks and caps at INT32_MAX. Zero bytes take zero blocks; one byte more than
// a whole number of blocks takes one block more.
int ScriptBlocks(long long bytes) {
    return static_cast<int>(std::min<long long>((bytes + kScriptBlockBytes - 1) / kScriptBlockBytes, INT32_MAX));
}

// Returns an empty string when the script fits, and callers test for that emptiness.
std::string TooLargeText(long long bytes) {
    const int blocks = ScriptBlocks(bytes);
    if (blocks <= kModuleScriptBlocks)
        return "";
    return "Error Downloading Script: the built script takes " + std::to_string(blocks) + " blocks (" +
           std::to_string(bytes) + " bytes); a slot of the module holds " + std::to_string(kModuleScriptBlocks) +
           " blocks (" + std::to_string(kModuleScriptBlocks * kScriptBlockBytes) + " bytes)";
}

// Numbered lines win first, in the order the library said them. Then exact known lines follow in
// table order, then a host cancel, then the last line. Example: "Download timed out on block 3"
// with 12 blocks gives "The module stopped answering at block 3 of 12 (block 0 is the header)."
std::string ExplainDownloadFailure(const std::vector<std::string> &diagnosticLines, bool cancelledByHost, int blocks) {
    // The library's lines, each without its line breaks, in order.
    std::vector<std::string> lines;
    for (const std::string &said : diagnosticLines) {
        std::string line;
        // Line breaks are removed so that the exact comparisons below match lines the library
        // ended with a newline. Lines left empty are dropped.
        for (char c : said)
            if (c != '\n' && c != '\r')
                line += c;
        if (!line.empty())
            lines.push_back(line);
    }
    const std::string of = " of " + std::to_string(blocks) + " (block 0 is the header)";
    int block = 0, times = 0;
    for (const std::string &line : lines) {
        if (std::sscanf(line.c_str(), "Block %d refused %d times", &block, &times) == 2)
            return "The module refused block " + std::to_string(block) + of + " " + std::to_string(times) +
                   " times in a row (NAK): the line loses bytes, or the baud rate is not the module's.";
        if (std::sscanf(line.c_str(), "Download cancelled on block %d", &block) == 1)
            return cancelledByHost ? "The transfer was cancelled at block " + std::to_string(block) + of +
                                         "; the module was told to stop (CAN)."
                                   : "The module cancelled the transfer at block " + std::to_string(block) + of + ".";
        if (std::sscanf(line.c_str(), "Download timed out on block %d", &block) == 1)
            return "The module stopped answering at block " + std::to_string(block) + of + ".";
    }
    const struct {
        const char *line;
        const char *meaning;
    } known[] = {
        {"Download timed out on EOT", "The module did not confirm the end of the transfer (EOT)."},
        {"Download cancelled on EOT", "The module cancelled the transfer at its end (EOT)."},
        {"Download error", "The module did not confirm the stored script with OK after the transfer."},
        {"Error initiating download",
         "The module did not accept the download command (AT*E2APD=0,...): it answered ERROR or nothing."},
        {"COM port not responding", "The module did not answer the echo query (ATE?)."},
        {"AT command error", "The module answered ERROR or something unexpected to the echo query (ATE?/ATE0)."},
        {"No serial connection", "The serial channel was not open."},
        {"LoadScript Failed", "There was not enough memory for the download."},
    };
    // For these lines the table order, not the order the library said them in, decides which
    // meaning wins.
    for (const auto &k : known)
        for (const std::string &line : lines)
            if (line == k.line)
                return k.meaning;
    if (cancelledByHost)
        return "The transfer was cancelled.";
    return lines.empty() ? "The library gave no reason." : "The library said: " + lines.back();
}

// The steps run in order: size, check, transfer, activation, run mode. Each later step needs the
// one before it to succeed and the host not to be cancelled.
DownloadOutcome RunDownloadSequence(const DownloadRequest &request, DownloadHost &host) {
    DownloadOutcome outcome;
    std::error_code sizeUnknown;
    const auto bytes = static_cast<long long>(std::filesystem::file_size(request.file, sizeUnknown));
    // When the size cannot be read, the size check is skipped and the download goes on.
    if (!sizeUnknown && !TooLargeText(bytes).empty()) {
        outcome.message = TooLargeText(bytes);
        return outcome;
    }
    if (request.check) {
        host.status("Checking Script..." + kSuffix);
        CheckResult checked = host.check(request.file);
        if (!checked.ok) {
            outcome.checkErrors = std::move(checked.errors);
            // A failed check with no errors means the check itself could not run, so it is
            // reported as a parameter failure with its reason.
            outcome.message = outcome.checkErrors.empty()
                                  ? ParametersFailedText(checked.failure)
                                  : CheckFailedText(ScriptNameOf(request.file), outcome.checkErrors);
            host.status("");
            return outcome;
        }
        if (host.cancelled()) {
            outcome.cancelled = true;
            host.status("");
            return outcome;
        }
    }
    host.status("Download Script..." + kSuffix);
    outcome.transferred = transfer(request, host, outcome);
    // Activation runs only when the request asks for it.
    if (outcome.transferred && request.activate && !host.cancelled()) {
        host.status("Activating Script " + request.slot + kSuffix);
        outcome.activated = activate(request, host, outcome);
    }
    // The run mode needs a successful activation. NotSelected leaves the script as activated.
    if (outcome.activated && request.runMode != RunMode::NotSelected && !host.cancelled())
        outcome.ran = set_run_mode(request, host, outcome);
    // cancelled reports the host's state at the end, even when every step had already finished.
    outcome.cancelled = host.cancelled();
    host.status("");
    return outcome;
}

} // namespace vtxhost
