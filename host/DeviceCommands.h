// DeviceCommands.h - the device commands as a user runs them: each opens the AT channel, runs its
// dialogue, closes the channel and tells the outcome in the words the user sees.
//
// The commands block for the length of their dialogue (a few seconds per exchange) and are meant
// for a worker thread; the host answers questions and tells when the user asked to stop.
#pragma once

#include "CommSettings.h"

#include <string>

namespace vtxhost {

// What a device command needs from the program that runs it.
class DeviceHost {
public:
    virtual ~DeviceHost() = default;
    // True once the user asked to stop: a command ends at its next step.
    virtual bool cancelled() const = 0;
    // Asks the user a Yes/No question: true for Yes (false when cancelled meanwhile).
    virtual bool confirm(const std::string &question) = 0;
    // Waits, ending early when cancelled: false when cancelled.
    virtual bool wait(int milliseconds) = 0;
};

enum class EmbeddedCommand { Activate, Run, RunFromStartup, Stop, StopFromStartup, Delete };

struct CommandOutcome {
    enum class Kind {
        Success,        // the message is the command's success text
        Failure,        // the message is the command's failure text
        NotResponding,  // the channel did not open or the module did not answer: "Error COM n Not Responding"
        Declined,       // the user answered No; nothing to tell
        Cancelled,      // the user stopped the command; nothing to tell
    };
    Kind kind = Kind::Cancelled;
    std::string message;
};

// Runs one command of the embedded toolbar. `slot` is the slot to activate (Activate only; Delete
// acts on the slot the module reports as active and asks before deleting it).
CommandOutcome RunEmbeddedCommand(EmbeddedCommand command, const CommSettings &settings, const std::string &slot,
                                  DeviceHost &host);

// The module's active script as the download window asks for it: opens the channel, first
// activates `activateFirst` when it is not empty, asks for the active script and closes the channel.
struct ActiveScriptAnswer {
    bool opened = false;     // the channel opened and the module answered the probe
    bool activated = false;  // the slot asked for is now active
    bool known = false;      // the module told its active script
    std::string slot;        // the active slot ("255": none)
};
ActiveScriptAnswer QueryActiveScript(const CommSettings &settings, const std::string &activateFirst = {});

// The module at a glance, as it tells of itself: its model, its active slot and the blocks the
// active script takes, whether that script runs and whether it runs at start-up. The module names
// its active slot only: the other slot cannot be asked about without activating it, which would
// stop a running script.
struct ModuleStatus {
    bool answered = false;        // the channel opened and the module answered the probe
    std::string model;            // the AT+GMM answer
    std::string activeSlot;       // "255": none
    int activeBlocks = 0;
    bool running = false;
    bool startup = false;
};
ModuleStatus QueryModuleStatus(const CommSettings &settings);

// One command of the AT console: opens the channel with the probe, sends the text as typed with a
// CR, waits up to `timeout` seconds for the final line and closes the channel.
struct ConsoleReply {
    enum class Kind {
        Reply,          // the reply, the echoed command removed
        Error,          // "ERROR", or nothing at all, before the timeout
        Partial,        // some reply but no final line among the 32 bytes the channel keeps: the text
                        // is what did arrive
        NotResponding,  // the channel did not open or the module did not answer the probe
    };
    Kind kind = Kind::Error;
    std::string text;
};
ConsoleReply SendConsoleCommand(const CommSettings &settings, const std::string &command, int timeout);

// Remote connections.
enum class DialOutcome {
    NotResponding,  // the channel did not open or the module did not answer the probe
    Failed,         // the dial or the echo switch-on after it failed
    Connected,
};
// Opens the channel, dials the data number (SI_ActivateRemoteDownload) and closes the channel.
DialOutcome DialRemoteModule(const CommSettings &settings, const std::string &dataNumber);
// Opens the channel and hangs the call up (SI_DeActivateRemoteDownload): true when the module
// confirmed; false when it did not or the channel did not open (the call may still be up).
bool HangUpRemoteModule(const CommSettings &settings);
// What the user is told when a hang-up was not confirmed.
std::string HangUpNotConfirmedText();

} // namespace vtxhost
