// Tests of vtx-modsim as a program: its command line, its link, its state file and start-up run,
// and its robustness against any bytes on the line.
#include "modsim_process.h"
#include "process.h"
#include "temp_dir.h"

#include "runtime/xmodem_packets.h"
#include "vtx.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iomanip>
#include <pty.h>
#include <csignal>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace vtxtest {
namespace {

class ModsimProgram : public ::testing::Test {
protected:
    void SetUp() override { setenv("VTX_PORT_DIR", dir.path().c_str(), 1); }
    void TearDown() override { DLL_SI_ATCommandClose(); }

    bool answers_at(int port) {
        if (DLL_SI_ATCommandOpen(port, "115200") != 0)
            return false;
        char reply[33];
        int16_t capacity = 32;
        bool ok = DLL_SI_ATCommandSendGetResponse(1, "AT\r", 3, reply, &capacity) == 0;
        DLL_SI_ATCommandClose();
        return ok;
    }

    // One command on the open channel: the reply as the library keeps it (echo, lines, final line).
    static std::string exchange(const std::string &command) {
        char reply[33] = {};
        int16_t capacity = 32;
        const std::string line = command + "\r";
        DLL_SI_ATCommandSendGetResponse(1, line.c_str(), static_cast<int32_t>(line.size()), reply, &capacity);
        return reply;
    }

    // The stand-in's terminal opened as a host sees it, bytes passed unchanged; -1 on failure.
    int open_raw(int port) {
        const int fd = open(dir.file("COM" + std::to_string(port)).c_str(), O_RDWR | O_NOCTTY);
        termios line{};
        if (fd >= 0 && tcgetattr(fd, &line) == 0) {
            cfmakeraw(&line);
            if (tcsetattr(fd, TCSANOW, &line) == 0)
                return fd;
        }
        if (fd >= 0)
            close(fd);
        return -1;
    }

    // Sends the bytes, then reads until what arrived ends with `wanted` or three seconds pass.
    static std::string send_and_await(int fd, const uint8_t *bytes, size_t n, const std::string &wanted) {
        std::string got;
        if (write(fd, bytes, n) != static_cast<ssize_t>(n))
            return got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (got.size() < wanted.size() || got.compare(got.size() - wanted.size(), wanted.size(), wanted) != 0) {
            pollfd p{fd, POLLIN, 0};
            if (std::chrono::steady_clock::now() > until || poll(&p, 1, 100) < 0)
                break;
            char buffer[256];
            const ssize_t arrived = p.revents & POLLIN ? read(fd, buffer, sizeof buffer) : 0;
            if (arrived > 0)
                got.append(buffer, static_cast<size_t>(arrived));
        }
        return got;
    }

    // Downloads `source` into `slot` through the library and makes it the active script.
    void store_active(int port, const std::string &source, const char *slot) {
        const std::string file = dir.write("stored.scir", source);
        ASSERT_EQ(DLL_SI_ATCommandOpen(port, "115200"), 0);
        const int32_t parameters[5] = {3, 0, 40, 1, 1};
        testing::internal::CaptureStdout();
        EXPECT_EQ(DLL_SI_SerialDownload(file.c_str(), slot, 0, parameters, nullptr), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(exchange(std::string("AT*E2APD=3,") + slot), std::string("AT*E2APD=3,") + slot + "OK");
    }

    TempDir dir;
};

TEST_F(ModsimProgram, HelpAndBadOptions) {
    ProcessResult r = run_process(modsim_program(), {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Usage: vtx-modsim"), std::string::npos);
    EXPECT_NE(r.out.find("--fault KIND"), std::string::npos);
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"--port", "0"}, {"--port"}, {"--fault", "explode"}, {"--fault", "nak=x"}, {"--colour"}})
        EXPECT_EQ(run_process(modsim_program(), args).exitCode, 2) << args.front();
}

TEST_F(ModsimProgram, VersionAndUnsolicitedOption) {
    ProcessResult r = run_process(modsim_program(), {"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("vtx-modsim ", 0), 0u) << r.out;
    for (const char *bad : {"RING", "5:RING", "100:", "x:RING"})
        EXPECT_EQ(run_process(modsim_program(), {"--unsolicited", bad}).exitCode, 2) << bad;
}

// A link left behind by a stand-in that was killed is taken over; a link to a live device or to a
// running stand-in is refused with what it stands for.
TEST_F(ModsimProgram, ReplacesStaleLinksAndRefusesLiveOnes) {
    const std::string link = dir.file("COM6");
    {
        Modsim killed(6);
        ASSERT_TRUE(killed.running());
        kill(killed.pid(), SIGKILL);   // no chance to remove its link
        killed.stop();
    }
    struct stat info;
    ASSERT_EQ(lstat(link.c_str(), &info), 0);   // still there, pointing at a terminal that is gone
    {
        Modsim next(6, {}, "/dev/null", true);
        ASSERT_TRUE(next.running());
        EXPECT_TRUE(answers_at(6));
        // A second stand-in on the same port is refused and names the first.
        ProcessResult r = run_process(modsim_program(), {"--port", "6"}, ProcessOptions());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("stand-in vtx-modsim, process " + std::to_string(next.pid())), std::string::npos) << r.err;
        EXPECT_TRUE(answers_at(6));
    }
    // A terminal that no stand-in holds (its number taken by another program since) is stale too.
    int master = -1, slave = -1;
    char name[64];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    unlink(link.c_str());
    ASSERT_EQ(symlink(name, link.c_str()), 0);
    {
        Modsim next(6, {}, "/dev/null", true);
        ASSERT_TRUE(next.running());
        EXPECT_TRUE(answers_at(6));
    }
    close(slave);
    close(master);
    // A live device is never replaced.
    unlink(link.c_str());
    ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
    ProcessResult r = run_process(modsim_program(), {"--port", "6"}, ProcessOptions());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("links the device /dev/null"), std::string::npos) << r.err;
    char target[64] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "/dev/null");
}

TEST_F(ModsimProgram, SigtermRemovesTheLink) {
    Modsim m(6);
    ASSERT_TRUE(m.running());
    struct stat info;
    ASSERT_EQ(lstat(dir.file("COM6").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_TRUE(answers_at(6));
    EXPECT_EQ(m.stop(), 0);
    EXPECT_NE(lstat(dir.file("COM6").c_str(), &info), 0);
}

TEST_F(ModsimProgram, SurvivesAnyBytesOnTheLine) {
    Modsim m(6, {"--log", dir.file("log")});
    ASSERT_TRUE(m.running());
    int fd = open(dir.file("COM6").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::mt19937 random(12345);
    std::string noise = "AT*E2APD=0,9,99999\rAT*E2APD=3,\rAT*E2APC=7\r";   // malformed commands
    for (int i = 0; i < 20000; ++i)
        noise += static_cast<char>(random() % 256);
    noise += "\r" + std::string(2000, 'A') + "\r";                  // an overlong line
    noise += "AT*E2APD=0,1,3\r" + std::string(200, '\x01') + "\x04";  // a transfer of garbage
    auto send = [fd](const std::string &bytes) {
        for (size_t at = 0; at < bytes.size();) {
            ssize_t n = write(fd, bytes.data() + at, std::min<size_t>(512, bytes.size() - at));
            if (n > 0)
                at += static_cast<size_t>(n);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            char drain[4096];
            while (read(fd, drain, sizeof drain) > 0) {
            }
        }
    };
    send(noise);
    // The unfinished packet is dropped after a second; CAN then ends the transfer.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    send("\x18");
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(answers_at(6));
    EXPECT_EQ(m.stop(), 0);
}

// What the line carries, read as a serial monitor reads it, until `wanted` shows or `ms` pass.
std::string read_line_until(const std::string &link, const std::string &wanted, int ms) {
    const int fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return {};
    termios raw {};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    std::string seen;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (seen.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0)
            seen.append(buffer, static_cast<size_t>(got));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(fd);
    return seen;
}

TEST_F(ModsimProgram, StateFilePersistsAndStartsTheStartupScript) {
    const std::string state = dir.file("state");
    {
        Modsim m(6, {"--state", state});
        ASSERT_TRUE(m.running());
        const std::string file = dir.write("hello.scir", "main() {\n  prtf(\"hello from slot 1\\n\");\n}\n");
        ASSERT_EQ(DLL_SI_ATCommandOpen(6, "115200"), 0);
        const int32_t parameters[5] = {3, 0, 40, 1, 1};
        testing::internal::CaptureStdout();
        EXPECT_EQ(DLL_SI_SerialDownload(file.c_str(), "1", 0, parameters, nullptr), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        char reply[33];
        int16_t capacity = 32;
        for (const char *command : {"AT*E2APD=3,1\r", "AT*E2APC=1,1\r"})
            EXPECT_EQ(DLL_SI_ATCommandSendGetResponse(1, command, static_cast<int32_t>(strlen(command)), reply, &capacity), 0);
        DLL_SI_ATCommandClose();
    }
    const std::string output = dir.file("out");
    Modsim again(6, {"--state", state}, output);
    ASSERT_TRUE(again.running());
    bool printed = false;
    for (int i = 0; i < 1000 && !printed; ++i) {
        printed = read_file(output).find("hello from slot 1\n") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(printed);
    // The start-up output goes over the line too; once a monitor has taken it, a command's reply
    // holds the reply alone (a reader already waiting on the line would get the output first).
    EXPECT_NE(read_line_until(dir.file("COM6"), "hello from slot 1\r\n", 10000).find("hello from slot 1\r\n"),
              std::string::npos);
    ASSERT_EQ(DLL_SI_ATCommandOpen(6, "115200"), 0);
    char reply[33];
    int16_t capacity = 32;
    EXPECT_EQ(DLL_SI_ATCommandSendGetResponse(1, "AT*E2APD?\r", 10, reply, &capacity), 0);
    EXPECT_STREQ(reply, "AT*E2APD?*E2APD: 1,1OK");
}


// A running script's output reaches the serial line as the module's own lines, even when it prints
// without end and nobody reads for a while; --no-line-output keeps it off the line.
TEST_F(ModsimProgram, ScriptOutputGoesOverTheLine) {
    const std::string file = dir.write("tick.scir", "main() {\n  while (1) {\n    prtf(\"tick\\n\");\n  }\n}\n");
    for (const bool onLine : {true, false}) {
        std::vector<std::string> options;
        if (!onLine)
            options.push_back("--no-line-output");
        Modsim m(6, options);
        ASSERT_TRUE(m.running());
        ASSERT_EQ(DLL_SI_ATCommandOpen(6, "115200"), 0);
        const int32_t parameters[5] = {3, 0, 40, 1, 1};
        EXPECT_EQ(DLL_SI_SerialDownload(file.c_str(), "1", 0, parameters, nullptr), 0);
        char reply[33];
        int16_t capacity = 32;
        for (const char *command : {"AT*E2APD=3,1\r", "AT*E2APC=1,0\r"}) {
            EXPECT_EQ(DLL_SI_ATCommandSendGetResponse(1, command, static_cast<int32_t>(strlen(command)), reply, &capacity), 0);
            EXPECT_NE(std::string(reply).find("OK"), std::string::npos) << command << ": " << reply;
        }
        DLL_SI_ATCommandClose();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));   // nobody reads meanwhile
        const std::string seen = read_line_until(dir.file("COM6"), "tick\r\ntick\r\n", onLine ? 5000 : 700);
        EXPECT_EQ(seen.find("tick\r\ntick\r\n") != std::string::npos, onLine) << seen.substr(0, 80);
        EXPECT_EQ(m.stop(), 0);
    }
}

TEST_F(ModsimProgram, ArgumentsTakeASpaceAfterAComma) {
    Modsim m(6);
    ASSERT_TRUE(m.running());
    const std::string file = dir.write("hello.scir", "main() {\n}\n");
    ASSERT_EQ(DLL_SI_ATCommandOpen(6, "115200"), 0);
    const int32_t parameters[5] = {2, 0, 10, 1, 1};
    testing::internal::CaptureStdout();
    EXPECT_EQ(DLL_SI_SerialDownload(file.c_str(), " 1", 0, parameters, nullptr), 0);   // "AT*E2APD=0, 1,1"
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    struct Case {
        const char *command, *reply;
    } cases[] = {{"AT*E2APD=3, 1\r", "AT*E2APD=3, 1OK"},
                 {"AT*E2APD?\r", "AT*E2APD?*E2APD: 1,1OK"},
                 {"AT*E2APC=1, 1\r", "AT*E2APC=1, 1OK"},
                 {"AT*E2APC=0,  1\r", "AT*E2APC=0,  1ERROR"}};   // one space only
    for (const Case &c : cases) {
        char reply[33];
        int16_t capacity = 32;
        DLL_SI_ATCommandSendGetResponse(1, c.command, static_cast<int32_t>(strlen(c.command)), reply, &capacity);
        EXPECT_STREQ(reply, c.reply) << c.command;
    }
}

// Deleting the active script leaves no active script and nothing to run at start-up; deleting the
// other slot changes neither.
TEST_F(ModsimProgram, DeletingTheActiveScriptClearsTheStartUpRun) {
    struct Case {
        const char *deleted;
        const char *configuration, *active;
    } cases[] = {
        {"0", "AT*E2APC?*E2APC: 0,0OK", "AT*E2APD?*E2APD: 255,0OK"},
        {"1", "AT*E2APC?*E2APC: 0,1OK", "AT*E2APD?*E2APD: 0,1OK"},
    };
    for (const Case &c : cases) {
        Modsim m(6, {"--state", dir.file(std::string("state") + c.deleted)});
        ASSERT_TRUE(m.running());
        store_active(6, "main() {\n}\n", "0");
        EXPECT_EQ(exchange("AT*E2APC=1,1"), "AT*E2APC=1,1OK");
        EXPECT_EQ(exchange(std::string("AT*E2APD=2,") + c.deleted), std::string("AT*E2APD=2,") + c.deleted + "OK");
        EXPECT_EQ(exchange("AT*E2APC?"), c.configuration) << "slot " << c.deleted;
        EXPECT_EQ(exchange("AT*E2APD?"), c.active) << "slot " << c.deleted;
        DLL_SI_ATCommandClose();
    }
}

// The module's side of a transfer: a damaged or incomplete packet is answered with NAK, a repeat of
// the packet acknowledged last with ACK again, and an EOT before the last announced block is
// refused with CAN and ERROR, leaving the slot as it was.
TEST_F(ModsimProgram, EachPacketIsCheckedAndAnEarlyEotIsRefused) {
    namespace xm = vtx::xmodem;
    Modsim m(6, {"--state", dir.file("state"), "--log", dir.file("log")});
    ASSERT_TRUE(m.running());
    store_active(6, "main() {\n}\n", "0");
    DLL_SI_ATCommandClose();

    const int fd = open_raw(6);
    ASSERT_GE(fd, 0);
    const auto exchange_raw = [fd](const uint8_t *bytes, size_t n, const std::string &wanted) {
        return send_and_await(fd, bytes, n, wanted);
    };
    const std::string ack(1, static_cast<char>(xm::kAck)), nak(1, static_cast<char>(xm::kNak));

    const std::string script(3 * xm::kBlockSize, 'x');
    const int32_t parameters[5] = {1, 0, 10, 1, 1};
    const std::vector<uint8_t> packets = xm::build_xmodem_buffer(
        xm::build_image(reinterpret_cast<const uint8_t *>(script.data()), script.size(), parameters, false));
    ASSERT_EQ(packets.size(), 4u * xm::kPacketSize);
    const auto packet = [&packets](int number) { return packets.data() + number * xm::kPacketSize; };
    const std::string start = "AT*E2APD=0,0,3\r";
    const std::string connect = exchange_raw(reinterpret_cast<const uint8_t *>(start.data()), start.size(), "CONNECT\r\nC");
    EXPECT_NE(connect.find("CONNECT\r\nC"), std::string::npos) << connect;

    std::vector<uint8_t> damaged(packet(0), packet(1));
    damaged[3 + 5] ^= 0x01;
    EXPECT_EQ(exchange_raw(damaged.data(), damaged.size(), nak), nak) << "a damaged packet";
    EXPECT_EQ(exchange_raw(packet(0), xm::kPacketSize, ack), ack) << "the header";
    EXPECT_EQ(exchange_raw(packet(0), xm::kPacketSize, ack), ack) << "the header again";
    EXPECT_EQ(exchange_raw(packet(1), 60, nak), nak) << "a packet cut short";
    for (int number = 1; number <= 2; ++number)
        EXPECT_EQ(exchange_raw(packet(number), xm::kPacketSize, ack), ack) << "packet " << number;
    // Two of the three blocks have arrived.
    EXPECT_EQ(exchange_raw(&xm::kEot, 1, "\r\nERROR\r\n"), std::string(1, static_cast<char>(xm::kCan)) + "\r\nERROR\r\n");
    close(fd);

    ASSERT_EQ(DLL_SI_ATCommandOpen(6, "115200"), 0);
    EXPECT_EQ(exchange("AT*E2APD?"), "AT*E2APD?*E2APD: 0,1OK");   // the one-block script is still there
    const std::string log = read_file(dir.file("log"));
    EXPECT_NE(log.find("stored slot 0 blocks 1\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("blocks 3"), std::string::npos) << log;
}

// The download start: TB61 and TB62 answer with a bare "C", other models with CONNECT first.
TEST_F(ModsimProgram, TheDownloadStartAnswerFollowsTheModel) {
    struct Case {
        const char *model, *answer;
    } cases[] = {{"TB61", "AT*E2APD=0,0,1\rC"}, {"TB62", "AT*E2APD=0,0,1\rC"},
                 {"VTX-SIM", "AT*E2APD=0,0,1\r\r\nCONNECT\r\nC"}};
    for (const Case &c : cases) {
        Modsim m(6, {"--model", c.model});
        ASSERT_TRUE(m.running());
        const int fd = open_raw(6);
        ASSERT_GE(fd, 0);
        const std::string start = "AT*E2APD=0,0,1\r";
        EXPECT_EQ(send_and_await(fd, reinterpret_cast<const uint8_t *>(start.data()), start.size(), c.answer), c.answer)
            << c.model;
        const uint8_t cancel = vtx::xmodem::kCan;
        EXPECT_EQ(write(fd, &cancel, 1), 1);
        close(fd);
    }
}

// Commands the module refuses, and the echo switch.
TEST_F(ModsimProgram, TheDialogueRefusesWhatTheModuleCannotDo) {
    Modsim m(6);
    ASSERT_TRUE(m.running());
    ASSERT_EQ(DLL_SI_ATCommandOpen(6, "115200"), 0);
    struct Case {
        const char *command, *reply;
    } cases[] = {
        {"AT*E2APC=1,1", "AT*E2APC=1,1ERROR"},      // no active script to run at start-up
        {"AT*E2APC=1,0", "AT*E2APC=1,0ERROR"},
        {"AT*E2APD=3,1", "AT*E2APD=3,1ERROR"},      // an empty slot cannot be activated
        {"AT*E2APD=0,1,993", "AT*E2APD=0,1,993ERROR"},   // more blocks than a slot holds
        {"AT*E2APC=0,0", "AT*E2APC=0,0OK"},         // stopping what does not run is no fault
        {"AT*E2APC?", "AT*E2APC?*E2APC: 0,0OK"},
        {"ATE0", "ATE0OK"},
        {"ATE?", "E: 0OK"},
        {"ATE1", "OK"},
        {"ATE?", "ATE?E: 1OK"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(exchange(c.command), c.reply) << c.command;
}

TEST_F(ModsimProgram, MalformedStateFileStartsEmpty) {
    const std::string state = dir.write("state", "vtx-modsim-state 1\nslot 0 5\nzz\n");
    Modsim m(6, {"--state", state});
    ASSERT_TRUE(m.running());
    ASSERT_EQ(DLL_SI_ATCommandOpen(6, "115200"), 0);
    char reply[33];
    int16_t capacity = 32;
    EXPECT_EQ(DLL_SI_ATCommandSendGetResponse(1, "AT*E2APD?\r", 10, reply, &capacity), 0);
    EXPECT_STREQ(reply, "AT*E2APD?*E2APD: 255,0OK");
}

} // namespace
} // namespace vtxtest
