// module_dialogue.h - the module's AT dialogue.
//
// Commands end with a carriage return; the "AT" prefix and the command letters are taken without
// regard to case, and one space after a comma between arguments is allowed. With echo on, the command line comes back before the answer. Answers end with
// the final line "OK" or "ERROR", each line ended by CR LF. AT*E2APD=0,slot,blocks switches to the
// XModem receiver until the transfer ends.
#pragma once

#include "module_state.h"
#include "options.h"
#include "script_runner.h"
#include "xmodem_receiver.h"

#include <chrono>
#include <functional>
#include <string>

namespace modsim {

class ModuleDialogue {
public:
    using Clock = std::chrono::steady_clock;
    using Log = std::function<void(const std::string &)>;

    // `changed` is called whenever the slots, the active script or the start-up setting change.
    ModuleDialogue(const Options &options, ModuleState &state, ScriptRunner &runner, Log log,
                   std::function<void()> changed);

    // Takes bytes from the host; everything to send back is appended to `out`.
    void feed(const uint8_t *bytes, size_t n, std::string &out, Clock::time_point now);
    // Lets the receiver see its timeouts; call it now and then.
    void tick(std::string &out, Clock::time_point now);
    // Starts the active script when it is set to run at start-up.
    void start_up();

    bool receiving() const { return receiving_; }

private:
    void command(const std::string &line, std::string &out, Clock::time_point now);
    std::string answer(const std::string &upper, Clock::time_point now, bool &handled);
    void transfer_ended(XmodemReceiver::Status status, std::string &out);
    bool start_active_script();

    const Options &options_;
    ModuleState &state_;
    ScriptRunner &runner_;
    Log log_;
    std::function<void()> changed_;
    XmodemReceiver receiver_;
    std::string line_;
    bool overflow_ = false;
    bool echo_ = true;
    int probesIgnored_ = 0;
    bool receiving_ = false;
    int receiveSlot_ = 0;
};

} // namespace modsim
