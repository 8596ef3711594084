// Tests of the device script operations: each operation's AT dialogue and how it judges the replies.
#include "device_fixture.h"

#include "ATCommands.h"
#include "DeviceCommands.h"
#include "DownloadSequence.h"
#include "VTX.h"

#include <fstream>
#include <iomanip>
#include <sstream>

namespace vtxtest {
namespace {

using namespace vtxhost;

// A script that keeps running until it is stopped.
const char kLoopingScript[] = "main() {\n  int i;\n  i = 0;\n  while (1) { i++; }\n}\n";

// Each test writes the module's state file first where it needs scripts, then starts the module
// and calls the operations directly.
class VtxOperations : public DeviceTest {
protected:
    // Writes the stand-in's state: `script` in each slot listed, the active slot and start-up setting.
    void write_state(const std::vector<int> &slots, int active, bool startup) {
        std::ostringstream state;
        // The layout is a header line, "active" and "startup" lines, then for each slot "slot N 1"
        // followed by one line of hex image bytes.
        state << "vtx-modsim-state 1\nactive " << active << "\nstartup " << (startup ? 1 : 0) << "\n";
        // Each image is a 128-byte 0xFF header followed by the script and padded with 0xFF to 256
        // bytes, matching the block count of 1 in the slot line.
        std::string image(128, '\xFF');
        image += kLoopingScript;
        image.resize(256, '\xFF');
        for (int slot : slots) {
            state << "slot " << slot << " 1\n";
            for (unsigned char c : image)
                state << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(c);
            state << "\n";
        }
        // The temporary stream writes and closes at the end of the statement, before any module is
        // started.
        std::ofstream(state_path()) << state.str();
    }

    std::unique_ptr<Modsim> open_module(std::vector<std::string> options = {}) {
        auto modsim = start_modsim(options);
        // The returned handle keeps the module running; tests reset it or let it go out of scope
        // before starting another.
        EXPECT_EQ(ATCommandCreate(kPort, "115200"), 0);
        return modsim;
    }

    // The commands sent after the opening probe.
    std::vector<std::string> dialogue() {
        std::vector<std::string> lines = log();
        // Opening the channel sends "at" first, so it is dropped to leave the operation's own
        // commands.
        if (!lines.empty() && lines.front() == "at")
            lines.erase(lines.begin());
        return lines;
    }
};

TEST_F(VtxOperations, EchoEnable) {
    // With ATE0 answered by an error, enabling echo returns 0 and disabling it returns 3.
    auto modsim = open_module({"--fault", "error=ATE0"});
    EXPECT_EQ(SI_ATEchoEnable(true), 0);
    EXPECT_EQ(SI_ATEchoEnable(false), 3);
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATE1", "ATE0"}));
}

TEST_F(VtxOperations, ActiveScriptAndModelFlag) {
    struct Case {
        const char *model;
        bool flag;
    } cases[] = {{"TB62", true}, {"XTB61X", true}, {"tb61", false}, {"GR47", false}};
    write_state({1}, 1, false);
    for (const Case &c : cases) {
        auto modsim = open_module({"--model", c.model});
        bool success = false;
        // The active-script query also sets the model flag, which is read after the channel is
        // destroyed at the end of each round.
        std::vector<std::string> active = SI_GetActiveScript(success);
        ATCommandDestroy();
        EXPECT_TRUE(success);
        ASSERT_EQ(active.size(), 3u);
        EXPECT_EQ(active[1], "1");
        // The slot was written with one block, so the third entry is "1".
        EXPECT_EQ(active[2], "1");   // the blocks of the active script
        EXPECT_EQ(SI_ModelFlag(), c.flag) << c.model;
    }
    std::vector<std::string> last = log();
    // Each round's log ends with the probe, the model query and the active-script query, in that
    // order.
    EXPECT_EQ(std::vector<std::string>(last.end() - 3, last.end()), (std::vector<std::string>{"at", "AT+GMM", "AT*E2APD?"}));
}

TEST_F(VtxOperations, NoActiveScriptAndFailedQuery) {
    auto modsim = open_module({"--fault", "error=AT*E2APD?"});
    bool success = true;
    std::vector<std::string> active = SI_GetActiveScript(success);
    EXPECT_FALSE(success);
    // On failure all three entries come back empty and success is false.
    EXPECT_EQ(active, (std::vector<std::string>{"", "", ""}));
    ATCommandDestroy();
    modsim.reset();
    modsim = open_module();
    active = SI_GetActiveScript(success);
    EXPECT_TRUE(success);
    // With no script stored the module reports active slot 255.
    EXPECT_EQ(active[1], "255");
}

TEST_F(VtxOperations, ActivateJudgesTheEndOfTheReply) {
    write_state({1}, 255, false);
    auto modsim = open_module();
    // Slot 0 holds no script, so activating it is refused while slot 1 succeeds.
    EXPECT_FALSE(SI_ScriptActivate("0"));   // an empty slot
    EXPECT_TRUE(SI_ScriptActivate("1"));
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"AT*E2APD=3,0", "AT*E2APD=3,1"}));
}

TEST_F(VtxOperations, RunStopAndConfiguration) {
    write_state({0}, 0, false);
    auto modsim = open_module();
    std::string slot;
    bool startup = true;
    ASSERT_TRUE(SI_GetScriptConfiguration(slot, startup));
    EXPECT_EQ(slot, "0");
    EXPECT_FALSE(startup);

    EXPECT_TRUE(SI_InterpretEmbedded(true));
    ASSERT_TRUE(SI_GetScriptConfiguration(slot, startup));
    EXPECT_TRUE(startup);
    EXPECT_TRUE(SI_InterpretEmbedded(false));

    // A start-up stop is judged by the start-up value alone; the single run goes on until its own stop.
    EXPECT_TRUE(SI_InterpretEmbeddedStop(true));
    EXPECT_TRUE(SI_InterpretEmbeddedStop(false));
    // Each configuration read queries AT*E2APC? and then the model and active slot; each stop is
    // followed by AT*E2APC?, whose reply decides its result.
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"AT*E2APC?", "AT+GMM", "AT*E2APD?", "AT*E2APC=1,1", "AT*E2APC?",
                                                    "AT+GMM", "AT*E2APD?", "AT*E2APC=1,0", "AT*E2APC=0,1", "AT*E2APC?",
                                                    "AT*E2APC=0,0", "AT*E2APC?"}));
}

TEST_F(VtxOperations, StopReportsBusyWhenTheScriptStillRuns) {
    write_state({0}, 0, false);
    // The run-stop command gets a bare reply and the script keeps running.
    auto modsim = open_module({"--fault", "bare=AT*E2APC=0,0"});   // the module ignores the stop
    ASSERT_TRUE(SI_InterpretEmbedded(false));
    EXPECT_FALSE(SI_InterpretEmbeddedStop(false));
    EXPECT_TRUE(SI_InterpretEmbeddedStop(true));   // the start-up value is 0 all along
}

TEST_F(VtxOperations, RunWithoutActiveScriptFails) {
    auto modsim = open_module();
    // Both run modes fail without an active script, while the configuration read still succeeds
    // and reports slot 255.
    EXPECT_FALSE(SI_InterpretEmbedded(false));
    EXPECT_FALSE(SI_InterpretEmbedded(true));
    std::string slot;
    bool startup = false;
    ASSERT_TRUE(SI_GetScriptConfiguration(slot, startup));
    EXPECT_EQ(slot, "255");
}

TEST_F(VtxOperations, DeleteStopsSwitchesSlotAndDeletes) {
    // Slots 0 and 1 hold scripts, 0 is active and start-up is on.
    write_state({0, 1}, 0, true);
    auto modsim = open_module();
    EXPECT_TRUE(SI_ScriptDelete("0", true));
    // Delete stops the start-up run and the single run, switches the active slot to 1 and only
    // then deletes slot 0.
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"AT*E2APC=0,1", "AT*E2APC?", "AT*E2APC=0,0", "AT*E2APC?",
                                                    "AT*E2APD=3,1", "AT*E2APD=2,0"}));
    bool success = false;
    // After the delete slot 1 is the active script.
    EXPECT_EQ(SI_GetActiveScript(success)[1], "1");
}

// A user who answers Yes to every question and never cancels; the questions are kept.
struct YesHost : DeviceHost {
    std::vector<std::string> questions;
    bool cancelled() const override { return false; }
    bool confirm(const std::string &question) override {
        questions.push_back(question);
        return true;
    }
    // Every wait reports that it finished.
    bool wait(int) override { return true; }
};

TEST_F(VtxOperations, DeleteCommandAsksForTheActiveSlotAndSaysWhenThereIsNone) {
    CommSettings settings = DefaultCommSettings();
    settings.port = kPort;
    settings.baudRate = "115200";
    YesHost host;
    {
        // The block scope ends this module before the second one is started with a stored script.
        auto modsim = start_modsim();   // no script: the module answers slot 255
        // An empty slot argument makes the command ask the module for its active slot; slot 255
        // fails without asking the user.
        const CommandOutcome none = RunEmbeddedCommand(EmbeddedCommand::Delete, settings, "", host);
        EXPECT_EQ(none.kind, CommandOutcome::Kind::Failure);
        EXPECT_EQ(none.message, "No Script To Delete");
        EXPECT_TRUE(host.questions.empty());
    }
    write_state({0}, 0, false);
    auto modsim = start_modsim();
    const CommandOutcome deleted = RunEmbeddedCommand(EmbeddedCommand::Delete, settings, "", host);
    EXPECT_EQ(deleted.kind, CommandOutcome::Kind::Success);
    EXPECT_EQ(deleted.message, "Script In Slot: 0 Deleted");
    // Exactly one confirmation is asked, naming the active slot.
    EXPECT_EQ(host.questions, std::vector<std::string>{"Delete Script In Slot: 0?"});
}

// Cancels the download once the second packet is about to go.
struct CancellingHost : DownloadHost {
    bool stop = false;
    bool cancelled() const override { return stop; }
    bool confirm(const std::string &) override { return true; }
    // Once stop is set the wait fails as well, so both checks see the cancel.
    bool wait(int) override { return !stop; }
    bool measure(const std::string &, ScriptParameters &parameters, std::string &) override {
        // Default parameters and success, so the download proceeds without measuring the script.
        parameters = ScriptParameters{};
        return true;
    }
    void status(const std::string &) override {}
    // stop only ever turns true: once an index of 1 or more is reported it stays set.
    void progress(int32_t, int32_t index) override { stop = stop || index >= 1; }
};

TEST_F(VtxOperations, ACancelDuringTheTransferStopsTheDownload) {
    auto modsim = start_modsim();
    DownloadRequest request;
    request.settings = DefaultCommSettings();
    request.settings.port = kPort;
    request.settings.baudRate = "115200";
    // 1000 spaces plus 11 characters is 1011 bytes, 8 blocks, and with the header 9 packets.
    request.file = dir.write("long.scir", std::string(1000, ' ') + "main() { }\n");   // 9 packets
    request.slot = "0";
    request.activate = true;
    request.check = false;   // the host stands in for the engine; this is about the transfer
    CancellingHost host;
    const DownloadOutcome outcome = RunDownloadSequence(request, host);
    // A cancel ends with nothing transferred or activated, the cancelled flag set and no message.
    EXPECT_FALSE(outcome.transferred);
    EXPECT_FALSE(outcome.activated);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.message, "");
}

TEST(VtxNames, TheNameListsLeaveOutTheTerminatingEntry) {
    UseLinkedLibrary();
    int32_t result = -1;
    const std::vector<std::string> keywords = GetKeywordNames(result);
    EXPECT_EQ(result, 0);
    // The keyword list begins with a "\n" entry and has no terminating entry.
    EXPECT_EQ(keywords, (std::vector<std::string>{"\n", "break", "char", "else", "for", "if", "int", "return", "while"}));
    const std::vector<std::string> intrinsics = GetIFTNames(result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(intrinsics.size(), 39u);
    EXPECT_EQ(intrinsics.front(), "prtf");
    EXPECT_EQ(intrinsics.back(), "prtfdir");
}

TEST_F(VtxOperations, DeleteFailsOnAnErrorReply) {
    write_state({0}, 0, false);
    auto modsim = open_module({"--fault", "error=AT*E2APD=2"});
    // The error reply to the delete command makes the operation fail, after the stops and the
    // switch of slot have been sent.
    EXPECT_FALSE(SI_ScriptDelete("0", false));
    // The stops and the switch of slot are attempted although the other slot is empty.
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"AT*E2APC=0,0", "AT*E2APC?", "AT*E2APD=3,1", "AT*E2APD=2,0"}));
}

} // namespace
} // namespace vtxtest
