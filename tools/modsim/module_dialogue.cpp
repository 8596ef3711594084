// module_dialogue.cpp - the module's AT dialogue.
#include "module_dialogue.h"

#include "runtime/xmodem_packets.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace modsim {

namespace {

// A command line longer than this is not kept: feed sets overflow_, and the next CR answers ERROR
// instead of running a cut-off line.
constexpr size_t kMaxLine = 256;
const std::string kOk = "\r\nOK\r\n";
const std::string kError = "\r\nERROR\r\n";

// Commands are matched in upper case; the cast to unsigned char keeps toupper defined for bytes
// above 127.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

bool starts_with(const std::string &text, const std::string &prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// A whole number 0..limit made of digits only; -1 otherwise.
int number(const std::string &text, int limit) {
    const auto digit = [](unsigned char c) { return std::isdigit(c) != 0; };
    // More than six digits are refused before atoi, so the value cannot overflow an int. A sign, a
    // space or an empty string gives -1. With limit 3, "3" gives 3, "03" gives 3 and "4" gives -1.
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), digit))
        return -1;
    int value = std::atoi(text.c_str());
    return value <= limit ? value : -1;
}

// Arguments as modules take them: one space after a comma is allowed ("3, 1" reads as "3,1").
std::string arguments(const std::string &text) {
    std::string args;
    for (size_t i = 0; i < text.size(); ++i) {
        args += text[i];
        // Only the one space right after a comma is skipped: "3,  1" keeps one space, which
        // number() then rejects.
        if (text[i] == ',' && i + 1 < text.size() && text[i + 1] == ' ')
            ++i;
    }
    return args;
}

// The text is sent on a line of its own, followed by the final OK; "E: 1" becomes CR LF "E: 1" CR
// LF "OK" CR LF.
std::string information(const std::string &text) { return "\r\n" + text + "\r\nOK\r\n"; }

bool one_byte_start_model(const std::string &model) {
    // The model name only has to contain TB61 or TB62 somewhere, so "XTB62-A" also gets the
    // one-byte start.
    return model.find("TB61") != std::string::npos || model.find("TB62") != std::string::npos;
}

} // namespace

// receiver_ is given the member log_, not the parameter log, which has already been moved from.
// This works because log_ is declared, and so initialised, before receiver_.
ModuleDialogue::ModuleDialogue(const Options &options, ModuleState &state, ScriptRunner &runner, Log log,
                               std::function<void()> changed)
    : options_(options), state_(state), runner_(runner), log_(std::move(log)), changed_(std::move(changed)),
      receiver_(options.faults, log_) {}

void ModuleDialogue::feed(const uint8_t *bytes, size_t n, std::string &out, Clock::time_point now) {
    // Bytes are handled one at a time, because a single read can hold the end of a command
    // followed by a transfer's first bytes. Once receiving_ changes, the rest of the buffer goes
    // to the other handler.
    for (size_t i = 0; i < n; ++i) {
        if (receiving_) {
            // During a transfer every byte goes to the receiver. transfer_ended acts only once the
            // receiver's status is no longer Receiving.
            transfer_ended(receiver_.feed(bytes[i], out, now), out);
            continue;
        }
        const char c = static_cast<char>(bytes[i]);
        if (c == '\r') {
            std::string line;
            // The line is swapped out first, so line_ is already empty for the next command even
            // when command() starts a transfer.
            line.swap(line_);
            // An overlong line is answered with ERROR (or nothing when silent) and is never run.
            if (overflow_) {
                overflow_ = false;
                if (!options_.faults.silent)
                    out += kError;
                continue;
            }
            command(line, out, now);
        } else if (c == '\n' && line_.empty()) {
            continue;   // the LF of a CR LF line end
        } else if (static_cast<uint8_t>(c) == vtx::xmodem::kCan) {
            continue;   // a transfer's cancel sent after the transfer ended is no part of a command
        } else if (line_.size() < kMaxLine) {
            line_ += c;
        } else {
            // Characters past kMaxLine are dropped, and the flag marks the whole line for
            // rejection at its CR.
            overflow_ = true;
        }
    }
}

void ModuleDialogue::tick(std::string &out, Clock::time_point now) {
    // Outside a transfer there are no timeouts to check, so tick does nothing.
    if (receiving_)
        transfer_ended(receiver_.tick(out, now), out);
}

void ModuleDialogue::transfer_ended(XmodemReceiver::Status status, std::string &out) {
    if (status == XmodemReceiver::Status::Receiving)
        return;
    receiving_ = false;
    // Abandoned leaves the slot untouched and sends no final OK. Any other end status stores the
    // received blocks and image into the slot chosen by AT*E2APD=0 and reports the change.
    if (status == XmodemReceiver::Status::Abandoned)
        return;
    Slot &slot = state_.slots[receiveSlot_];
    slot.blocks = receiver_.blocks();
    slot.image = receiver_.image();
    log_("stored slot " + std::to_string(receiveSlot_) + " blocks " + std::to_string(slot.blocks));
    changed_();
    if (!options_.faults.noFinalOk)
        out += kOk;
}

void ModuleDialogue::start_up() {
    // Nothing starts when start-up is off, when there is no active slot, or when the active slot
    // is empty.
    if (state_.runAtStartup)
        start_active_script();
}

bool ModuleDialogue::start_active_script() {
    // Returns false when there is no active slot, the slot is empty, or the runner does not start.
    if (state_.active == kNoActiveScript || state_.slots[state_.active].empty())
        return false;
    return runner_.start(state_.slots[state_.active].script());
}

void ModuleDialogue::command(const std::string &line, std::string &out, Clock::time_point now) {
    log_(line);
    const Faults &f = options_.faults;
    if (f.silent)
        return;
    std::string upperLine = upper(line);
    // A line such as "+++ATH" is answered as "ATH".
    if (starts_with(upperLine, "+++"))
        upperLine.erase(0, 3);   // escape to command mode before a hang-up
    // Only trailing spaces are removed; a leading space makes the command unknown.
    while (!upperLine.empty() && upperLine.back() == ' ')
        upperLine.pop_back();
    // Ignored probes are checked before the echo, so an ignored AT is not echoed either. The count
    // runs for the whole life of the dialogue.
    if (upperLine == "AT" && probesIgnored_ < f.ignoreProbes) {
        ++probesIgnored_;
        return;
    }
    // The echo repeats the line as received, in its original case, ended by CR alone.
    if (echo_)
        out += line + "\r";
    // These are prefix matches, so error=AT would answer ERROR to every command.
    for (const std::string &prefix : f.errorOn)
        if (starts_with(upperLine, prefix)) {
            out += kError;
            return;
        }
    for (const std::string &prefix : f.bareOn)
        if (starts_with(upperLine, prefix)) {
            out += kOk;
            return;
        }
    bool handled = true;
    // handled starts true; answer sets it to false for an unknown or malformed command.
    std::string reply = answer(upperLine, now, handled);
    out += handled ? reply : kError;
}

// The answer to one command line, or handled = false for an unknown or malformed command.
std::string ModuleDialogue::answer(const std::string &u, Clock::time_point now, bool &handled) {
    // ATD and AT*E2RS232= are answered OK whatever their arguments.
    if (u == "AT" || u == "ATH" || starts_with(u, "AT*E2RS232=") || starts_with(u, "ATD"))
        return kOk;
    if (u == "ATE0" || u == "ATE1") {
        echo_ = u == "ATE1";
        return kOk;
    }
    if (u == "ATE?")
        return information(echo_ ? "E: 1" : "E: 0");
    if (u == "AT+GMM")
        return information(options_.model);
    if (u == "AT*E2APD?") {
        // The active slot, then the blocks its script takes: after the final OK the active slot
        // is the third-last field of the reply.
        const int blocks = state_.active == kNoActiveScript ? 0 : state_.slots[state_.active].blocks;
        // With no active slot the reply is "*E2APD: 255,0".
        return information("*E2APD: " + std::to_string(state_.active) + "," + std::to_string(blocks));
    }
    if (u == "AT*E2APC?")
        return information(std::string("*E2APC: ") + (runner_.running() ? "1" : "0") + "," +
                           (state_.runAtStartup ? "1" : "0"));
    if (starts_with(u, "AT*E2APD=")) {
        // The form is AT*E2APD=op,slot[,blocks]: 0 downloads, 2 clears and 3 activates. An
        // operation of 1, or one above 3, ends in ERROR.
        const std::string args = arguments(u.substr(9));
        const size_t first = args.find(',');
        const int operation = number(args.substr(0, first), 3);
        // Without a comma there is no slot. The comma operator sets handled to false and returns
        // an empty reply.
        if (first == std::string::npos)
            return handled = false, "";
        const std::string rest = args.substr(first + 1);
        if (operation == 0) {
            const size_t second = rest.find(',');
            const int slot = number(rest.substr(0, second), kSlots - 1);
            // blocks must be 1..kMaxBlocks, so "0,1,0" and "0,1" both give ERROR.
            const int blocks = second == std::string::npos ? -1 : number(rest.substr(second + 1), kMaxBlocks);
            if (slot < 0 || blocks < 1)
                return handled = false, "";
            // Downloading over the active slot stops its running script first, but the slot stays
            // active.
            if (slot == state_.active)
                runner_.stop();
            receiving_ = true;
            receiveSlot_ = slot;
            // From here on, feed passes every byte to the receiver. The reply carries the first C
            // that asks for packets.
            receiver_.start(blocks, now);
            return one_byte_start_model(options_.model) ? "C" : "\r\nCONNECT\r\nC";
        }
        const int slot = number(rest, kSlots - 1);
        if (slot < 0)
            return handled = false, "";
        if (operation == 2) {
            // Clearing the active slot also clears the active setting and start-up, so the slot
            // cleared here is no longer active.
            if (slot == state_.active) {
                runner_.stop();
                state_.active = kNoActiveScript;
                state_.runAtStartup = false;
            }
            state_.slots[slot] = Slot{};
            changed_();
            return kOk;
        }
        // Activating an empty slot gives ERROR. Choosing another slot stops the running script;
        // choosing the same slot again leaves it running.
        if (operation == 3 && !state_.slots[slot].empty()) {
            if (slot != state_.active)
                runner_.stop();
            state_.active = slot;
            changed_();
            return kOk;
        }
        return handled = false, "";
    }
    if (starts_with(u, "AT*E2APC=")) {
        // Only these four exact argument pairs are known; anything else falls through to the ERROR
        // below.
        const std::string args = arguments(u.substr(9));
        const bool hasActive = state_.active != kNoActiveScript && !state_.slots[state_.active].empty();
        if (args == "1,0")
            return (handled = hasActive && start_active_script()) ? kOk : "";
        // This only sets start-up; it does not start the script.
        if (args == "1,1") {
            if (!(handled = hasActive))
                return "";
            state_.runAtStartup = true;
            changed_();
            return kOk;
        }
        if (args == "0,0") {
            // This stops the script but leaves start-up as it is, while 0,1 clears start-up
            // without stopping the script.
            runner_.stop();
            return kOk;
        }
        if (args == "0,1") {
            state_.runAtStartup = false;
            changed_();
            return kOk;
        }
    }
    handled = false;
    return "";
}

} // namespace modsim
