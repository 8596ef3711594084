// DownloadSequence.h - a script's way into a module slot: the transfer of the built file with the
// library's XModem download, then the activation of the slot and the run mode, each over a channel
// opened for it. Meant for a worker thread: the host shows the status and the progress, measures
// the script, and can stop the sequence at every step (the transfer at its next packet).
#pragma once

#include "CommSettings.h"
#include "DeviceCommands.h"
#include "EngineSession.h"
#include "vtx.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vtxhost {

enum class RunMode { NotSelected, SingleShot, AtStartup };

// The script blocks of 128 bytes a module slot holds.
constexpr int kModuleScriptBlocks = 992;
constexpr int kScriptBlockBytes = 128;

struct DownloadRequest {
    CommSettings settings;   // the port and the baud rate
    std::string file;        // the built script file
    std::string slot;        // "0" or "1": digits only, as the module takes them
    bool activate = false;
    RunMode runMode = RunMode::NotSelected;
    // Check the script first (CheckScript) and refuse it when it has errors. A host that checked it
    // already, to show the errors its own way, turns this off.
    bool check = true;
    // The library's lines of the transfer go on to the host's sink (the IDE's output window) as
    // well as into the outcome's explanation; a host that shows only the explanation turns it off.
    bool passOnDiagnostics = true;
};

class DownloadHost : public DeviceHost {
public:
    // Reads the script's ScriptParameters from the built file for the header block; false with the
    // reason when that fails.
    virtual bool measure(const std::string &file, ScriptParameters &parameters, std::string &error) = 0;
    // The check before the transfer. The engine serves one caller at a time: a host whose engine
    // has other users (the IDE's background check of the editors) takes its turn around this.
    virtual CheckResult check(const std::string &file) { return CheckScript(file); }
    // The status line ("Download Script......"; an empty text clears it).
    virtual void status(const std::string &text) = 0;
    // A packet is about to be sent, as the library reports it: (count, -1) once before the
    // transfer, then (count, i) before every transmission of packet i. Cancelling the host stops
    // the transfer before the next packet.
    virtual void progress(int32_t count, int32_t index) = 0;
    // A failed activation or run step: by default the status shows it for two seconds.
    virtual void warning(const std::string &text) {
        status(text + "...");
        wait(2000);
    }
};

struct DownloadOutcome {
    bool transferred = false;
    bool activated = false;
    bool ran = false;        // the run mode was set
    bool cancelled = false;  // the user stopped the sequence
    std::string message;     // for a message box; empty when there is nothing to tell
    // What went wrong with a transfer that failed, in words, also when the user cancelled it
    // (ExplainDownloadFailure); the message of a failed transfer starts with it.
    std::string failure;
    std::vector<ScriptError> checkErrors;   // the errors that refused the script
};

// Runs the sequence. Status texts and waits: "Download Script......", "Activating Script N...",
// "Setting Script to Run Single Shot..." or "...at Startup..." followed by a wait of one second,
// and the warnings of a failed activation or run step, each shown for two seconds.
DownloadOutcome RunDownloadSequence(const DownloadRequest &request, DownloadHost &host);

// The texts of the sequence.
std::string DownloadFailedText();                      // "Error Downloading Script AT Channel TimeOut"
std::string ParametersFailedText(const std::string &reason);
// "Error Downloading Script: NAME has errors and was not downloaded", then each error on a line.
std::string CheckFailedText(const std::string &scriptName, const std::vector<ScriptError> &errors);

// The blocks of 128 bytes a built file of `bytes` bytes takes in the module.
int ScriptBlocks(long long bytes);
// Why a built file of `bytes` bytes does not fit a slot; empty when it does.
std::string TooLargeText(long long bytes);

// What the library's diagnostic lines of a failed transfer (of a script of `blocks` blocks) say
// happened, in words: who cancelled, which block the module refused or did not answer, which
// command it refused. `cancelledByHost`: the host's progress callback asked to cancel.
std::string ExplainDownloadFailure(const std::vector<std::string> &diagnosticLines, bool cancelledByHost,
                                   int blocks);

} // namespace vtxhost
