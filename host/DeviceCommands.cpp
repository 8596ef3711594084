// DeviceCommands.cpp - the device commands as a user runs them.
#include "DeviceCommands.h"

#include "ATCommands.h"
#include "VTX.h"

#include <string>
#include <vector>

namespace vtxhost {

namespace {

using Kind = CommandOutcome::Kind;

// Picks the Success or Failure kind together with its text, so each command gives its outcome in
// one call.
CommandOutcome told(bool ok, const std::string &success, const std::string &failure) {
    return ok ? CommandOutcome{Kind::Success, success} : CommandOutcome{Kind::Failure, failure};
}

// Acts on the slot the module reports as active, not on a slot the caller names. It expects the
// channel to be open already and leaves closing it to the caller.
CommandOutcome remove_active_script(DeviceHost &host) {
    std::string slot;
    bool startup = false;
    if (!SI_GetScriptConfiguration(slot, startup))
        return {Kind::Failure, "Error Deleting Script. Unable to get script active configuration"};
    // "255" is the module's answer when no script is active, so there is nothing to confirm or
    // delete.
    if (slot == "255")
        return {Kind::Failure, "No Script To Delete"};
    // A No from confirm means Cancelled when the user stopped meanwhile and Declined otherwise.
    // Neither carries a message.
    if (!host.confirm("Delete Script In Slot: " + slot + "?"))
        return {host.cancelled() ? Kind::Cancelled : Kind::Declined, ""};
    // The startup flag read from the configuration is handed to the delete unchanged.
    return told(SI_ScriptDelete(slot, startup), "Script In Slot: " + slot + " Deleted",
                "Error Deleting Script In Slot: " + slot);
}

} // namespace

// The channel is opened once per call. Every path after a successful open closes it again,
// including the early cancel. A failed open returns before ATCommandDestroy.
CommandOutcome RunEmbeddedCommand(EmbeddedCommand command, const CommSettings &settings, const std::string &slot,
                                  DeviceHost &host) {
    // Stopping must reach a busy module: the two stops open the channel without the probe.
    const bool stop = command == EmbeddedCommand::Stop || command == EmbeddedCommand::StopFromStartup;
    const int opened = stop ? ATCommandOpen(settings.port, settings.baudRate) : ATCommandCreate(settings.port, settings.baudRate);
    // Both open calls return 0 on success; any other value is reported as NotResponding for the
    // port.
    if (opened != 0)
        return {Kind::NotResponding, DeviceNotRespondingText(settings.port)};
    // Cancellation is checked only here, before any command is sent. Once a command starts, it
    // runs to its answer.
    if (host.cancelled()) {
        ATCommandDestroy();
        return {Kind::Cancelled, ""};
    }
    // The outcome starts as Cancelled with no text, as CommandOutcome defaults, and each case
    // below overwrites it.
    CommandOutcome outcome;
    switch (command) {
    case EmbeddedCommand::Activate:
        outcome = told(SI_ScriptActivate(slot), "Script In Slot: " + slot + " Activated",
                       "Error Activating Script In Slot: " + slot);
        break;
    case EmbeddedCommand::Run:
        outcome = told(SI_InterpretEmbedded(false), "Running Embedded Script", "Error Running Embedded Script");
        break;
    case EmbeddedCommand::RunFromStartup:
        outcome = told(SI_InterpretEmbedded(true), "Running Embedded Script From Startup",
                       "Error Running Embedded Script From Startup");
        break;
    case EmbeddedCommand::Stop:
        outcome = told(SI_InterpretEmbeddedStop(false), "Embedded Script Interpretation Stopped",
                       "Embedded Script Interpretation Busy");
        break;
    case EmbeddedCommand::StopFromStartup:
        outcome = told(SI_InterpretEmbeddedStop(true), "Embedded Script Interpretation From Startup Stopped",
                       "Error Stopping Interpretation Of Embedded Script From Startup");
        break;
    case EmbeddedCommand::Delete:
        outcome = remove_active_script(host);
        break;
    }
    // This is the single close for every case. remove_active_script therefore does not close the
    // channel itself.
    ATCommandDestroy();
    return outcome;
}

// When the open fails, every field keeps its default: slot is empty, not "255". activated stays
// false when activateFirst is empty.
ActiveScriptAnswer QueryActiveScript(const CommSettings &settings, const std::string &activateFirst) {
    ActiveScriptAnswer answer;
    answer.opened = ATCommandCreate(settings.port, settings.baudRate) == 0;
    if (!answer.opened)
        return answer;
    if (!activateFirst.empty())
        answer.activated = SI_ScriptActivate(activateFirst);
    // known is filled through the argument, and the slot is taken from the second element of the
    // returned value.
    answer.slot = SI_GetActiveScript(answer.known)[1];
    ATCommandDestroy();
    return answer;
}

ConsoleReply SendConsoleCommand(const CommSettings &settings, const std::string &command, int timeout) {
    if (ATCommandCreate(settings.port, settings.baudRate) != 0)
        return {ConsoleReply::Kind::NotResponding, DeviceNotRespondingText(settings.port)};
    ATCommand record = ATCommandBuild(true, command);
    const int result = ATCommandSendGetResponse(record, timeout);
    ATCommandDestroy();
    // A result of 0 means a finished reply, which is passed on as the exchange left it.
    if (result == 0)
        return {ConsoleReply::Kind::Reply, record.response.text};
    // The exchange keeps an unfinished reply raw; the console shows it as it shows a finished one,
    // without the echo ("ERROR", not "AT+CSQERROR").
    const std::string reply = ReplyWithoutEcho(record.response.text, record.command.text);
    // A reply without its final line: the channel keeps only the first 32 bytes of a reply, so a
    // final "OK" behind a long answer is never seen.
    const bool errorLine = reply.size() >= 5 && reply.compare(reply.size() - 5, 5, "ERROR") == 0;
    // Example: "ERROR" or nothing at all gives Error. "+CSQ: 17,99" with no final line gives
    // Partial. The ERROR test needs at least five characters and looks only at the end of the
    // reply.
    if (reply.empty() || errorLine)
        return {ConsoleReply::Kind::Error, reply};
    return {ConsoleReply::Kind::Partial, reply};
}

// The channel is closed whether or not the dial connected.
DialOutcome DialRemoteModule(const CommSettings &settings, const std::string &dataNumber) {
    if (ATCommandCreate(settings.port, settings.baudRate) != 0)
        return DialOutcome::NotResponding;
    const bool connected = SI_ActivateRemoteDownload(dataNumber);
    ATCommandDestroy();
    return connected ? DialOutcome::Connected : DialOutcome::Failed;
}

// A false here cannot tell an unopened channel from an unconfirmed hang-up; in both cases the call
// may still be up.
bool HangUpRemoteModule(const CommSettings &settings) {
    if (ATCommandCreate(settings.port, settings.baudRate) != 0)
        return false;
    const bool confirmed = SI_DeActivateRemoteDownload();
    ATCommandDestroy();
    return confirmed;
}

std::string HangUpNotConfirmedText() {
    return "Warning: The module did not confirm the hang-up. The data call may still be up.";
}

namespace {
// The numbers after a reply line's tag ("*E2APD: 1,3" gives 1 and 3), or none.
std::vector<int> tagged_numbers(const ATReply &reply, const std::string &tag) {
    // Numbers from every line that starts with the tag are appended in order. A single field that
    // stoi cannot read empties the whole result, even if earlier fields parsed.
    std::vector<int> numbers;
    for (const std::string &line : reply.lines) {
        // compare on a line shorter than the tag compares the whole line, which then differs, so
        // that line is skipped.
        if (line.compare(0, tag.size(), tag) != 0)
            continue;
        std::string field;
        // The loop runs one past the last character, so the final field, which has no comma after
        // it, is still converted. Example: "*E2APD: 1,3" gives fields " 1" and "3"; stoi skips the
        // leading space, giving 1 and 3.
        for (size_t i = tag.size(); i <= line.size(); ++i) {
            if (i == line.size() || line[i] == ',') {
                try {
                    numbers.push_back(std::stoi(field));
                } catch (...) {
                    return {};
                }
                field.clear();
            } else {
                field += line[i];
            }
        }
    }
    return numbers;
}
} // namespace

// answered becomes true as soon as the channel opens, even if every later exchange fails. Each
// other field keeps its default when its reply does not parse.
ModuleStatus QueryModuleStatus(const CommSettings &settings) {
    ModuleStatus status;
    if (ATCommandCreate(settings.port, settings.baudRate) != 0)
        return status;
    status.answered = true;
    const ATReply model = ATCommandExchange("AT+GMM");
    // The model is taken only from a successful reply with at least two lines, and it is the first
    // of them.
    if (model.result == 0 && model.lines.size() >= 2)
        status.model = model.lines.front();
    const std::vector<int> active = tagged_numbers(ATCommandExchange("AT*E2APD?"), "*E2APD:");
    // The first number becomes the slot as text and the second the block count. With fewer than
    // two numbers both keep their defaults.
    if (active.size() >= 2) {
        status.activeSlot = std::to_string(active[0]);
        status.activeBlocks = active[1];
    }
    const std::vector<int> run = tagged_numbers(ATCommandExchange("AT*E2APC?"), "*E2APC:");
    if (run.size() >= 2) {
        // Any non-zero number counts as true.
        status.running = run[0] != 0;
        status.startup = run[1] != 0;
    }
    ATCommandDestroy();
    return status;
}

} // namespace vtxhost
