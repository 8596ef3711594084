// Tests of the AT command layer: opening with its probes, building commands, echo removal.
#include "device_fixture.h"

#include "ATCommands.h"

#include <algorithm>
#include <cstring>

namespace vtxtest {
namespace {

using namespace vtxhost;
using AtCommands = DeviceTest;

TEST_F(AtCommands, BuildAddsCarriageReturnAndBytes) {
    ATCommand c = ATCommandBuild(true, "AT+GMM");
    EXPECT_EQ(c.command.text, "AT+GMM\r");
    EXPECT_EQ(c.command.length, 7);
    EXPECT_EQ(c.command.bytes, (std::vector<uint8_t>{'A', 'T', '+', 'G', 'M', 'M', 13}));
    EXPECT_EQ(c.response.text, "");
    EXPECT_EQ(c.response.length, 0);
    EXPECT_EQ(ATCommandBuild(false, "AT").command.text, "AT");
}

TEST_F(AtCommands, WithoutAResolvedLibraryNothingOpens) {
    SetLibrary(LibraryBinding{});
    EXPECT_EQ(ATCommandOpen(kPort, "115200"), 4);
    EXPECT_EQ(ATCommandCreate(kPort, "115200"), 4);
    EXPECT_FALSE(LibraryComplete(Library()));
    UseLinkedLibrary();
    EXPECT_TRUE(LibraryComplete(Library()));
}

TEST_F(AtCommands, CreateProbesOnceWhenTheModuleAnswers) {
    auto modsim = start_modsim();
    ASSERT_EQ(ATCommandCreate(kPort, "115200"), 0);
    EXPECT_EQ(ATCommandDestroy(), 0);
    EXPECT_EQ(log(), std::vector<std::string>{"at"});
}

TEST_F(AtCommands, LateAnswerIsFollowedBySetUpCommand) {
    auto modsim = start_modsim({"--fault", "ignore-probes=1"});
    ASSERT_EQ(ATCommandCreate(kPort, "115200"), 0);
    ATCommand c = ATCommandBuild(true, "AT");
    EXPECT_EQ(ATCommandSendGetResponse(c), 0);   // the channel stays open for the caller
    EXPECT_EQ(ATCommandDestroy(), 0);
    EXPECT_EQ(log(), (std::vector<std::string>{"at", "at", "at", "at*e2rs232=0,2", "AT"}));
}

// A program killed during a download leaves the module taking every byte as transfer data: the
// channel's opening cancels that transfer and then finds the module at its commands.
TEST_F(AtCommands, CreateCancelsATransferAModuleWasLeftReceiving) {
    auto modsim = start_modsim();
    const int line = open(dir.file("COM5").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(line, 0);
    const char start[] = "AT*E2APD=0,1,3\r";
    EXPECT_EQ(write(line, start, sizeof start - 1), static_cast<ssize_t>(sizeof start - 1));
    const bool started = log_ends_with("AT*E2APD=0,1,3");
    close(line);
    ASSERT_TRUE(started);

    ASSERT_EQ(ATCommandCreate(kPort, "115200"), 0);
    const std::vector<std::string> entries = log();
    const auto cancel = std::find(entries.begin(), entries.end(), "CAN");
    ASSERT_NE(cancel, entries.end());
    EXPECT_EQ(entries.back(), "at*e2rs232=0,2");
}

TEST_F(AtCommands, SilentModuleLeavesTheChannelClosed) {
    auto modsim = start_modsim({"--fault", "ignore-probes=3"});
    EXPECT_EQ(ATCommandCreate(kPort, "115200"), 4);
    EXPECT_EQ(log(), (std::vector<std::string>{"at", "at", "at"}));
    EXPECT_EQ(DLL_SI_COMAvailable(kPort), 0);          // closed again, so the next attempt can open it
    ASSERT_EQ(ATCommandCreate(kPort, "115200"), 0);    // the fourth probe is answered
}

TEST_F(AtCommands, OpenFailsWithoutAPort) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(ATCommandOpen(kPort, "115200"), 4);
    EXPECT_EQ(ATCommandCreate(kPort, "115200"), 4);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(DeviceNotRespondingText(1), "Error COM 1 Not Responding");
}

TEST_F(AtCommands, EchoedCommandIsRemovedFromTheReply) {
    auto modsim = start_modsim();
    ASSERT_EQ(ATCommandOpen(kPort, "115200"), 0);
    ATCommand c = ATCommandBuild(true, "ATE1");
    EXPECT_EQ(ATCommandSendGetResponse(c), 0);
    EXPECT_EQ(c.response.text, "OK");                   // ATE1OK with the echo removed
    EXPECT_EQ(c.response.length, 2);
    EXPECT_EQ(c.response.bytes, (std::vector<uint8_t>{'O', 'K'}));

    c = ATCommandBuild(true, "AT*E2APC?");
    EXPECT_EQ(ATCommandSendGetResponse(c, 2), 0);
    EXPECT_EQ(c.response.text, "*E2APC: 0,0OK");

    c = ATCommandBuild(true, "ATE0");
    EXPECT_EQ(ATCommandSendGetResponse(c), 0);
    c = ATCommandBuild(true, "ATE1");                  // echo is off now: nothing to remove
    EXPECT_EQ(ATCommandSendGetResponse(c), 0);
    EXPECT_EQ(c.response.text, "OK");
    c = ATCommandBuild(true, "ATE?");
    EXPECT_EQ(ATCommandSendGetResponse(c), 0);
    EXPECT_EQ(c.response.text, "E: 1OK");
}

TEST_F(AtCommands, TheEchoIsRemovedWhereItWasFound) {
    // A library whose reply starts with bytes before the echo (left over from the line). Like the
    // library it reports the reply's length only when the reply fits the capacity it was given.
    static const char *g_reply = "";
    LibraryBinding binding = LinkedLibraryBinding();
    binding.DLL_SI_ATCommandSendGetResponse = [](int32_t, const char *, int32_t, char *response, int16_t *capacity) {
        std::strcpy(response, g_reply);
        const auto length = static_cast<int16_t>(std::strlen(g_reply));
        *capacity = length <= *capacity ? length : 0;
        return int32_t{0};
    };
    SetLibrary(binding);
    struct Case {
        const char *command, *reply, *response;
    } cases[] = {
        {"ATE1", "ATE1OK", "OK"},
        {"AT+GMM", "xyAT+GMMTB61OK", "xyTB61OK"},
        {"AT", "OKAT", "OK"},
        {"AT*E2APC?", "*E2APC: 0,0OK", "*E2APC: 0,0OK"},   // no echo
        {"AT", "0123456789012345678901234567890K", "0123456789012345678901234567890K"},   // the whole 32-byte window
    };
    for (const Case &c : cases) {
        g_reply = c.reply;
        ATCommand command = ATCommandBuild(true, c.command);
        EXPECT_EQ(ATCommandSendGetResponse(command), 0);
        EXPECT_EQ(command.response.text, c.response) << c.reply;
    }
    UseLinkedLibrary();
}

TEST_F(AtCommands, ErrorKeepsTheRawReply) {
    auto modsim = start_modsim();
    ASSERT_EQ(ATCommandOpen(kPort, "115200"), 0);
    ATCommand c = ATCommandBuild(true, "ATX");
    EXPECT_EQ(ATCommandSendGetResponse(c), 3);
    EXPECT_EQ(c.response.text, "ATXERROR");
    EXPECT_EQ(ATCommandDestroy(), 0);
    EXPECT_EQ(ATCommandDestroy(), 0);   // nothing open any more
}

} // namespace
} // namespace vtxtest
