// A transfer ended by a signal, and a module left receiving by a tool that was killed: the next
// device command must find the module answering at once, not after the receiver's quiet timeout.
#include "modsim_process.h"
#include "process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace vtxtest {
namespace {

class ModuleLeftReceiving : public ::testing::Test {
protected:
    void SetUp() override { setenv("VTX_PORT_DIR", dir.path().c_str(), 1); }

    // `vtx device status` on COM5: its exit code, and whether it took less than the stand-in's
    // 10 s of quiet before a transfer is abandoned.
    void expect_status_answers_at_once() {
        const auto started = std::chrono::steady_clock::now();
        const ProcessResult r = run_process(vtx_program(), {"device", "-p", "5", "-b", "9600", "status"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
    }

    TempDir dir;
};

TEST_F(ModuleLeftReceiving, TermAndHangUpCancelADownloadAsCtrlCDoes) {
    struct Case {
        int signal;
        int exitCode;
        const char *named;
    } cases[] = {{SIGTERM, 143, "(SIGTERM)"}, {SIGHUP, 129, "(SIGHUP)"}};
    const std::string script = dir.write("long.scir", "main() {\n" + std::string(20000, ' ') + "}\n");
    for (const Case &c : cases) {
        Modsim m(5, {"--pace", "--baud", "9600", "--log", dir.file("modsim.log")});
        ASSERT_TRUE(m.running());
        ProcessOptions options;
        options.interruptAfterMs = 3000;
        options.interruptSignal = c.signal;
        const ProcessResult r = run_process(vtx_program(), {"download", "-p", "5", "-b", "9600", script}, options);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.named << " " << r.err;
        EXPECT_NE(r.err.find(std::string("vtx: download cancelled ") + c.named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("the module was told to stop (CAN)."), std::string::npos) << r.err;
        expect_status_answers_at_once();
    }
}

TEST_F(ModuleLeftReceiving, ADeviceCommandCancelsATransferAKilledToolLeftOpen) {
    Modsim m(5, {"--log", dir.file("modsim.log")});
    ASSERT_TRUE(m.running());
    // A transfer started and left without a byte more, as a tool killed with SIGKILL leaves it.
    const int fd = open(dir.file("COM5").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const char start[] = "AT*E2APD=0,1,3\r";
    ASSERT_EQ(write(fd, start, sizeof start - 1), static_cast<ssize_t>(sizeof start - 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    close(fd);
    expect_status_answers_at_once();
    EXPECT_NE(read_file(dir.file("modsim.log")).find("\nCAN\n"), std::string::npos);
}

} // namespace
} // namespace vtxtest
