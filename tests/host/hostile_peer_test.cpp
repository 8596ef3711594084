// Peers that misbehave: a module that vanishes in the middle of a download, and one that answers
// everything with garbage. The library must end each call with its failure code within its
// timeouts, and stay usable afterwards.
#include "device_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace vtxtest {
namespace {

const int32_t kParameters[5] = {1, 2, 3, 4, 5};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class HostilePeer : public DeviceTest {};

TEST_F(HostilePeer, ModuleDisappearsInTheMiddleOfADownload) {
    // At 9600 baud a 4 KB script takes about five seconds; the stand-in is killed after one.
    auto modsim = start_modsim({"--pace", "--baud", "9600"});
    const std::string file = dir.write("big.scir", std::string(4096, 'x'));
    ASSERT_EQ(DLL_SI_ATCommandOpen(kPort, "9600"), 0);
    std::thread killer([pid = modsim->pid()] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        kill(pid, SIGKILL);
    });
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    const int32_t result = DLL_SI_SerialDownload(file.c_str(), "0", 0, kParameters, nullptr);
    const double took = seconds_since(start);
    const std::string messages = testing::internal::GetCapturedStdout();
    killer.join();
    EXPECT_EQ(result, 17);
    EXPECT_NE(messages.find("\nDownload timed out on block "), std::string::npos) << messages;
    EXPECT_LT(took, 15.0);
    EXPECT_EQ(DLL_SI_ATCommandClose(), 0);
}

// A pseudo-terminal whose other end answers every write with the same 97 bytes of garbage.
class GarbagePeer {
public:
    explicit GarbagePeer(const std::string &link) : pty_(link) { thread_ = std::thread([this] { answer(); }); }
    ~GarbagePeer() {
        stop_ = true;
        thread_.join();
    }

private:
    void answer() {
        uint8_t garbage[97], in[256];
        for (int i = 0; i < 97; ++i)
            garbage[i] = static_cast<uint8_t>(i * 37 + 11);   // includes CR, LF, "C", ACK, NAK, CAN
        while (!stop_) {
            pollfd p{pty_.master(), POLLIN, 0};
            if (poll(&p, 1, 20) > 0 && read(pty_.master(), in, sizeof in) > 0)
                (void)!write(pty_.master(), garbage, sizeof garbage);
        }
    }
    PtyPeer pty_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(HostilePeer, GarbageRepliesEndEveryCallWithItsFailureCode) {
    GarbagePeer peer(dir.file("COM5"));
    ASSERT_EQ(DLL_SI_ATCommandOpen(kPort, "115200"), 0);
    char response[33];
    for (int i = 0; i < 3; ++i) {
        int16_t capacity = 32;
        EXPECT_EQ(DLL_SI_ATCommandSendGetResponse(0, "AT\r", 3, response, &capacity), 19);
        EXPECT_LE(std::strlen(response), 32u);
    }
    const std::string file = dir.write("s.scir", "main() { }\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(DLL_SI_SerialDownload(file.c_str(), "0", 0, kParameters, nullptr), 17);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nCOM port not responding\n");   // no final line among the garbage
    EXPECT_EQ(DLL_SI_ATCommandClose(), 0);
}

} // namespace
} // namespace vtxtest
