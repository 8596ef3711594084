// Tests of the AT channel exports against vtx-modsim: open, send, reply window, timeouts, close,
// and ports that are held.
#include "device_fixture.h"

#include "runtime/at_channel.h"
#include "runtime/com_errors.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vtxtest {
namespace {

using Clock = std::chrono::steady_clock;

struct Reply {
    int32_t result;
    std::string text;
    int16_t capacity;
};

Reply send(const std::string &command, int timeout = 0, int16_t capacity = 255) {
    char buffer[33];
    std::memset(buffer, 'z', sizeof buffer);
    buffer[32] = '\0';
    Reply r{};
    r.capacity = capacity;
    r.result = DLL_SI_ATCommandSendGetResponse(timeout, command.data(), static_cast<int32_t>(command.size()), buffer,
                                               &r.capacity);
    r.text = buffer;
    return r;
}

using AtChannel = DeviceTest;

TEST_F(AtChannel, OpenRefusesBadArgumentsWithoutTouchingAPort) {
    struct Case {
        int32_t port;
        const char *baud;
    } cases[] = {{0, "115200"}, {33, "115200"}, {kPort, nullptr}, {65536 + 40, "9600"}};
    auto modsim = start_modsim();
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(DLL_SI_ATCommandOpen(c.port, c.baud), 15) << c.port;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    EXPECT_EQ(DLL_SI_COMAvailable(kPort), 0);   // still free
}

TEST_F(AtChannel, ProbeWithEchoOnKeepsPrintableReply) {
    auto modsim = start_modsim();
    ASSERT_EQ(DLL_SI_ATCommandOpen(kPort, "115200"), 0);
    Reply r = send("AT\r");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.text, "ATOK");
    EXPECT_EQ(r.capacity, 4);
    r = send("AT\r", 0, 4);          // the reply fills the capacity exactly
    EXPECT_EQ(r.text, "ATOK");
    EXPECT_EQ(r.capacity, 4);
    r = send("AT\r", 0, 3);          // the reply does not fit the capacity
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.text, "ATOK");
    EXPECT_EQ(r.capacity, 0);
    r = send("ATX\r");
    EXPECT_EQ(r.result, 18);          // ERROR
    EXPECT_EQ(r.text, "ATXERROR");
    EXPECT_EQ(DLL_SI_ATCommandClose(), 0);
    EXPECT_EQ(log(), (std::vector<std::string>{"AT", "AT", "AT", "ATX"}));
}

TEST_F(AtChannel, BaudTextsAreAcceptedWhateverTheyChoose) {
    auto modsim = start_modsim();
    for (const char *baud : {"115200", "4800", "", "57600"}) {
        ASSERT_EQ(DLL_SI_ATCommandOpen(kPort, baud), 0) << baud;
        EXPECT_EQ(send("AT\r").result, 0);
        EXPECT_EQ(DLL_SI_ATCommandClose(), 0);
    }
}

TEST_F(AtChannel, FinalLineBeyondThe32ByteWindowIsNotSeen) {
    // Paced, the reply is taken out as it arrives; its "OK" lies past byte 32. At 2400 baud the 31
    // bytes the ring holds last 129 ms, which a loaded machine's scheduling does not outlast (at
    // 9600 baud, 32 ms, it did: the ring lost the reply's oldest bytes, as it is made to).
    auto modsim = start_modsim({"--pace", "--baud", "2400"});
    ASSERT_EQ(DLL_SI_ATCommandOpen(kPort, "2400"), 0);
    const std::string number = "0123456789012345678901234567890123";
    Reply r = send("ATD" + number + "\r");
    EXPECT_EQ(r.result, 19);
    EXPECT_EQ(r.text, ("ATD" + number).substr(0, 32));
    EXPECT_EQ(r.capacity, 32);
    r = send("ATD0123\r");   // the same reply, short enough
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.text, "ATD0123OK");
}

// The raw reply keeps its line ends and echo, so that a host can show it line by line; a reply
// of 32 bytes without a final line was cut at the window.
TEST_F(AtChannel, RawReplyKeepsLineEndsAndShowsACutReply) {
    auto modsim = start_modsim({"--pace", "--baud", "2400"});   // slow enough for a loaded machine
    ASSERT_EQ(DLL_SI_ATCommandOpen(kPort, "2400"), 0);
    struct Case {
        std::string command;
        int32_t result;
        std::string reply;
    } cases[] = {
        {"AT+GMM\r", 0, "AT+GMM\r\r\nVTX-SIM\r\nOK\r\n"},
        {"ATX\r", 18, "ATX\r\r\nERROR\r\n"},
        {"ATD0123456789012345678901234567890123\r", 19, "ATD0123456789012345678901234567890123\r"},
    };
    for (const Case &c : cases) {
        char reply[32];
        int32_t length = -1;
        EXPECT_EQ(VTX_ATCommandSendGetReply(0, c.command.data(), static_cast<int32_t>(c.command.size()), reply, &length),
                  c.result);
        EXPECT_EQ(std::string(reply, static_cast<size_t>(length)), c.reply.substr(0, 32)) << c.command;
    }
    char reply[32];
    int32_t length = 7;
    EXPECT_EQ(VTX_ATCommandSendGetReply(-1, "AT\r", 3, reply, &length), 19);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(VTX_ATCommandSendGetReply(0, "AT\r", 3, nullptr, &length), 19);
}

TEST_F(AtChannel, TextThatArrivesWithoutACommandCanBeRead) {
    auto modsim = start_modsim({"--unsolicited", "200:RING"});
    char buffer[64];
    int32_t count = -1;
    EXPECT_EQ(VTX_ATChannelRead(buffer, sizeof buffer, 10, &count), 19);   // closed
    ASSERT_EQ(DLL_SI_ATCommandOpen(kPort, "115200"), 0);
    std::string received;
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (received.find("RING") == std::string::npos && Clock::now() < until) {
        ASSERT_EQ(VTX_ATChannelRead(buffer, sizeof buffer, 500, &count), 0);
        received.append(buffer, static_cast<size_t>(count));
    }
    EXPECT_NE(received.find("\r\nRING\r\n"), std::string::npos) << received;
    EXPECT_EQ(VTX_ATChannelRead(buffer, 0, 10, &count), 19);
}

TEST_F(AtChannel, OnlyAnOkLineEndsTheReply) {
    // Paced, the echo arrives before the reply; the "OK" inside the echoed command ends nothing.
    auto modsim = start_modsim({"--pace", "--baud", "9600"});
    ASSERT_EQ(DLL_SI_ATCommandOpen(kPort, "9600"), 0);
    Reply r = send("ATDOK\r");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.text, "ATDOKOK");
}

TEST_F(AtChannel, TimeoutsAndBadArguments) {
    auto modsim = start_modsim({"--fault", "silent"});
    ASSERT_EQ(DLL_SI_ATCommandOpen(kPort, "115200"), 0);
    auto started = Clock::now();
    Reply r = send("AT\r", 0);                // timeout 0 waits one second
    EXPECT_EQ(r.result, 19);
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(950));
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.capacity, 0);

    char buffer[33] = "untouched";
    int16_t capacity = 255;
    started = Clock::now();
    EXPECT_EQ(DLL_SI_ATCommandSendGetResponse(-1, "AT\r", 3, buffer, &capacity), 19);
    EXPECT_EQ(DLL_SI_ATCommandSendGetResponse(0, "AT\r", 0, buffer, &capacity), 19);
    EXPECT_EQ(DLL_SI_ATCommandSendGetResponse(0, nullptr, 3, buffer, &capacity), 19);
    EXPECT_EQ(DLL_SI_ATCommandSendGetResponse(0, "AT\r", 3, nullptr, &capacity), 19);
    EXPECT_EQ(DLL_SI_ATCommandSendGetResponse(0, "AT\r", 3, buffer, nullptr), 19);
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(900));   // none of them waited
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(capacity, 255);
}

TEST_F(AtChannel, ClosedChannelRefusesToSendAndTouchesNothing) {
    EXPECT_EQ(DLL_SI_ATCommandClose(), 0);    // nothing open
    char buffer[33] = "untouched";
    int16_t capacity = 255;
    EXPECT_EQ(DLL_SI_ATCommandSendGetResponse(1, "AT\r", 3, buffer, &capacity), 19);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(capacity, 255);
}

TEST_F(AtChannel, MissingPortFailsWithTheSystemError) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(DLL_SI_ATCommandOpen(9, "115200"), 15);   // no COM9 link, /dev/ttyS8 is no terminal here or absent
    EXPECT_EQ(DLL_SI_COMAvailable(33), 15);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("\nError ", 0), 0u) << out;
    EXPECT_NE(out.find(" opening COM port.\n"), std::string::npos) << out;
}

TEST_F(AtChannel, PortHeldByTheChannelIsNotAvailable) {
    auto modsim = start_modsim();
    EXPECT_EQ(DLL_SI_COMAvailable(kPort), 0);
    ASSERT_EQ(DLL_SI_ATCommandOpen(kPort, "115200"), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(DLL_SI_COMAvailable(kPort), 15);
    EXPECT_EQ(DLL_SI_ATCommandOpen(kPort, "115200"), 15);   // a second open of the same port
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nError 11 opening COM port: COM5\n\nError 11 opening COM port.\n");
    EXPECT_EQ(send("AT\r").result, 0);                       // the channel itself is unharmed
    EXPECT_EQ(DLL_SI_ATCommandClose(), 0);
    EXPECT_EQ(DLL_SI_COMAvailable(kPort), 0);
}

TEST_F(AtChannel, PortHeldByAnotherProgramCannotBeOpened) {
    auto modsim = start_modsim();
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another program holding the port open through the library.
        char opened = DLL_SI_ATCommandOpen(kPort, "115200") == 0 ? 'y' : 'n';
        [[maybe_unused]] ssize_t w = write(ready[1], &opened, 1);
        char done;
        [[maybe_unused]] ssize_t r = read(release[0], &done, 1);
        DLL_SI_ATCommandClose();
        _exit(0);
    }
    char opened = 0;
    ASSERT_EQ(read(ready[0], &opened, 1), 1);
    ASSERT_EQ(opened, 'y');
    testing::internal::CaptureStdout();
    EXPECT_EQ(DLL_SI_ATCommandOpen(kPort, "115200"), 15);
    EXPECT_EQ(DLL_SI_COMAvailable(kPort), 15);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nError 11 opening COM port.\n\nError 11 opening COM port: COM5\n");
    ASSERT_EQ(write(release[1], "x", 1), 1);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(DLL_SI_ATCommandOpen(kPort, "115200"), 0);   // free again
    EXPECT_EQ(send("AT\r").result, 0);
}

TEST_F(AtChannel, BytesReadBeforeAFlushDoNotSurviveIt) {
    // A late "OK" of an earlier command is read by the port reader, which is held up between the
    // read and the store; meanwhile the next command flushes the ring and is sent. The late bytes
    // must not be taken as its answer (the peer never answers it).
    PtyPeer peer(dir.file("COM5"));
    ASSERT_EQ(DLL_SI_ATCommandOpen(kPort, "115200"), 0);
    static std::atomic<bool> entered;
    entered = false;
    vtx::serial::set_read_observer([] {
        if (!entered.exchange(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    ASSERT_EQ(write(peer.master(), "OK\r\n", 4), 4);
    for (int i = 0; i < 200 && !entered; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(entered);
    const Reply r = send("AT\r", 0);
    vtx::serial::set_read_observer(nullptr);
    EXPECT_EQ(r.result, 19);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(DLL_SI_ATCommandClose(), 0);
}

std::vector<std::string> g_diagnostics;

TEST_F(AtChannel, AFailedSendReturnsAtOnceAndDiagnosticsReachTheHandler) {
    auto modsim = start_modsim();
    ASSERT_EQ(DLL_SI_ATCommandOpen(kPort, "115200"), 0);
    modsim->stop();   // the pseudo-terminal is hung up: writing to it fails
    g_diagnostics.clear();
    VTX_SetDiagnosticHandler([](const char *line) { g_diagnostics.emplace_back(line); });
    testing::internal::CaptureStdout();
    const auto started = Clock::now();
    const Reply r = send("AT\r", 5);
    const auto took = Clock::now() - started;
    VTX_SetDiagnosticHandler(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");   // nothing went to standard output
    EXPECT_EQ(r.result, 19);
    EXPECT_LT(took, std::chrono::milliseconds(900));   // not the five seconds of the timeout
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.capacity, 0);
    ASSERT_GE(g_diagnostics.size(), 2u);
    EXPECT_EQ(g_diagnostics[0], "Error: " + std::to_string(EIO) + "\n");
    EXPECT_EQ(g_diagnostics[1], "Unknown Error\n");
    EXPECT_EQ(DLL_SI_ATCommandClose(), 0);
    // Without a handler the lines go to standard output again.
    testing::internal::CaptureStdout();
    EXPECT_EQ(DLL_SI_ATCommandOpen(9, "115200"), 15);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("\nError ", 0), 0u);
}

TEST(ComErrorNames, EachLineErrorFlagHasItsName) {
    using vtx::serial::com_error_name;
    const std::pair<uint32_t, const char *> names[] = {
        {0x0001, "CE_RXOVER\n"}, {0x0002, "CE_OVERRUN\n"}, {0x0004, "CE_RXPARITY\n"}, {0x0008, "CE_FRAME\n"},
        {0x0010, "CE_BREAK\n"},  {0x0100, "CE_TXFULL\n"},  {0x0200, "CE_PTO\n"},      {0x0400, "CE_IOE\n"},
        {0x0800, "CE_DNS\n"},    {0x1000, "CE_OOP\n"},     {0x8000, "CE_MODE\n"},     {0x0003, "Unknown Error\n"},
        {0x0020, "Unknown Error\n"}, {0x0080, "Unknown Error\n"}, {0, "Unknown Error\n"}, {5, "Unknown Error\n"},
    };
    for (const auto &[flag, name] : names)
        EXPECT_STREQ(com_error_name(flag), name) << flag;
}

TEST_F(AtChannel, AHostThatEndsWithTheChannelOpenEndsCleanly) {
    // A program that loads the library, opens the channel and ends without closing it: returning
    // from main, unloading the library, or ending while a thread waits in a command.
    auto modsim = start_modsim({"--fault", "silent"});
    const std::string host = std::string(VTX_BINARY_DIR) + "/tests/vtx_channel_host";
    const std::string library = std::string(VTX_BINARY_DIR) + "/libvtx.so";
    for (const char *mode : {"exit", "unload", "busy"}) {
        const auto started = Clock::now();
        ProcessOptions options;
        options.timeoutMs = 20000;
        ProcessResult r = run_process(host, {library, std::to_string(kPort), mode}, options);
        EXPECT_EQ(r.exitCode, 0) << mode << " signal " << r.signal << "\n" << r.err;
        EXPECT_EQ(r.err, "") << mode;
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(4)) << mode;   // the busy thread's wait is 5 s
        EXPECT_EQ(DLL_SI_COMAvailable(kPort), 0) << mode;   // the port was given back
    }
}

} // namespace
} // namespace vtxtest
