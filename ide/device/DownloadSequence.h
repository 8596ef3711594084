// DownloadSequence.h - a script's way into a module slot: the transfer of the built file with the
// library's XModem download, then the activation of the slot and the run mode, each over a channel
// opened for it. Meant for a worker thread: the host shows the status and the progress, measures
// the script, and can stop the sequence at every step (the transfer at its next packet).
#pragma once

#include "CommSettings.h"
#include "DeviceCommands.h"
#include "vtx.h"

#include <cstdint>
#include <string>

namespace vtxdevice {

enum class RunMode { NotSelected, SingleShot, AtStartup };

struct DownloadRequest {
    CommSettings settings;   // the port and the baud rate
    std::string file;        // the built script file
    std::string slot;        // "0" or "1": digits only, as the module takes them
    bool activate = false;
    RunMode runMode = RunMode::NotSelected;
};

class DownloadHost : public DeviceHost {
public:
    // Reads the script's ScriptParameters from the built file for the header block; false with the
    // reason when that fails.
    virtual bool measure(const std::string &file, ScriptParameters &parameters, std::string &error) = 0;
    // The status line ("Download Script......"; an empty text clears it).
    virtual void status(const std::string &text) = 0;
    // A packet is about to be sent, as the library reports it: (count, -1) once before the
    // transfer, then (count, i) before every transmission of packet i. Cancelling the host stops
    // the transfer before the next packet.
    virtual void progress(int32_t count, int32_t index) = 0;
};

struct DownloadOutcome {
    bool transferred = false;
    bool activated = false;
    bool ran = false;        // the run mode was set
    bool cancelled = false;  // the user stopped the sequence
    std::string message;     // for a message box; empty when there is nothing to tell
};

// Runs the sequence. Status texts and waits: "Download Script......", "Activating Script N...",
// "Setting Script to Run Single Shot..." or "...at Startup..." followed by a wait of one second,
// and the warnings of a failed activation or run step, each shown for two seconds.
DownloadOutcome RunDownloadSequence(const DownloadRequest &request, DownloadHost &host);

// The texts of the sequence.
std::string DownloadFailedText();                      // "Error Downloading Script AT Channel TimeOut"
std::string ParametersFailedText(const std::string &reason);

} // namespace vtxdevice
