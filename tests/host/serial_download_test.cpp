// Tests of DLL_SI_SerialDownload against vtx-modsim: both start modes, the stored image, NAK
// repeats, cancels from either side and every failure of the transfer.
#include "device_fixture.h"

#include "runtime/xmodem_packets.h"

#include <algorithm>
#include <sstream>

namespace vtxtest {
namespace {

// The five header values passed to every download here; the expected header is rebuilt from this
// same array with fill_header, so the checks hold whatever the values are.
const int32_t kParameters[5] = {6, 3, 77, 9, 2};

// Every (count, index) pair passed to record_progress, in call order; SetUp clears it, since it
// outlives each test.
std::vector<std::pair<int, int>> g_calls;
// The default -2 matches no index these tests see (the first call carries -1), so nothing cancels
// unless a test sets it.
int g_cancelAt = -2;   // progress index at which the callback cancels

// Records each call and returns 1 only when the index equals g_cancelAt; the tests below show that
// 1 cancels the download and 0 lets it go on.
int32_t record_progress(int32_t count, int32_t index) {
    g_calls.emplace_back(count, index);
    return index == g_cancelAt ? 1 : 0;
}

class SerialDownload : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // Both globals are reset before each test so that no calls or cancel point carry over from
        // the one before.
        g_calls.clear();
        g_cancelAt = -2;
    }

    // Opens the channel and downloads `script` into slot 0; returns the result and the library's lines.
    int32_t download(const std::string &script, int32_t mode, std::string &messages) {
        const std::string file = dir.write("script.scir", script);
        // The channel must be open before the download; without it the library prints "No serial
        // connection" and returns 17, as the first test shows.
        EXPECT_EQ(DLL_SI_ATCommandOpen(kPort, "115200"), 0);
        // The library reports failures as lines on stdout, so they are captured here and compared
        // exactly by the tests.
        testing::internal::CaptureStdout();
        int32_t result = DLL_SI_SerialDownload(file.c_str(), "0", mode, kParameters, record_progress);
        messages = testing::internal::GetCapturedStdout();
        return result;
    }

    // The image the stand-in stored in `slot` (empty when none).
    std::vector<uint8_t> stored_image(int slot) {
        // The state file holds a line "slot N ..." followed by one line of hex byte pairs for that
        // slot's image.
        std::istringstream state(read_file(state_path()));
        std::string line;
        while (std::getline(state, line)) {
            // rfind with position 0 is a prefix test; the trailing space keeps "slot 1" from
            // matching "slot 10".
            if (line.rfind("slot " + std::to_string(slot) + " ", 0) != 0)
                continue;
            std::string hex;
            std::getline(state, hex);
            std::vector<uint8_t> image;
            // Each pair of hex digits becomes one byte, so "41FF" gives {0x41, 0xFF}; a lone
            // trailing digit is dropped by the i + 1 bound.
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                image.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
            return image;
        }
        // No matching slot line means nothing was stored, and the caller sees a size of 0.
        return {};
    }

    // Only whole log lines that equal the entry are counted, so "packet 0" does not count "packet
    // 00" or "packet 0 ...".
    long count_in_log(const std::string &entry) {
        auto lines = log();
        return std::count(lines.begin(), lines.end(), entry);
    }
};

// Every bad argument or file returns 17 before any port work: null or empty names, a 261-character
// name, an empty file and a missing file.
TEST_F(SerialDownload, ArgumentsAndFilesAreCheckedFirst) {
    const std::string file = dir.write("s.scir", "x");
    const std::string empty = dir.write("empty.scir", "");
    const std::string longName(261, 'a');
    EXPECT_EQ(DLL_SI_SerialDownload(nullptr, "0", 0, kParameters, nullptr), 17);
    EXPECT_EQ(DLL_SI_SerialDownload(file.c_str(), nullptr, 0, kParameters, nullptr), 17);
    EXPECT_EQ(DLL_SI_SerialDownload(file.c_str(), "", 0, kParameters, nullptr), 17);
    EXPECT_EQ(DLL_SI_SerialDownload(file.c_str(), "0", 0, nullptr, nullptr), 17);
    EXPECT_EQ(DLL_SI_SerialDownload("", "0", 0, kParameters, nullptr), 17);
    EXPECT_EQ(DLL_SI_SerialDownload(longName.c_str(), "0", 0, kParameters, nullptr), 17);
    EXPECT_EQ(DLL_SI_SerialDownload(empty.c_str(), "0", 0, kParameters, nullptr), 17);
    EXPECT_EQ(DLL_SI_SerialDownload(dir.file("missing").c_str(), "0", 0, kParameters, nullptr), 17);

    // With valid arguments but no open channel the call still fails with 17, and does so before
    // the first progress call.
    testing::internal::CaptureStdout();
    EXPECT_EQ(DLL_SI_SerialDownload(file.c_str(), "0", 0, kParameters, record_progress), 17);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nNo serial connection\n");
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(SerialDownload, NormalStartStoresHeaderAndScript) {
    auto modsim = start_modsim();
    std::string messages;
    ASSERT_EQ(download("x", 0, messages), 0) << messages;
    EXPECT_EQ(messages, "");
    // Index -1 is the start call; after it comes one call per packet, 0 for the header and 1 for
    // the single script block.
    EXPECT_EQ(g_calls, (std::vector<std::pair<int, int>>{{1, -1}, {1, 0}, {1, 1}}));
    // Echo is queried and turned off, the download is started, two packets and EOT follow, the
    // module stores one block and echo is turned back on.
    EXPECT_EQ(log(), (std::vector<std::string>{"ATE?", "ATE0", "AT*E2APD=0,0,1", "packet 0", "packet 1", "EOT",
                                               "stored slot 0 blocks 1", "ATE1"}));
    std::vector<uint8_t> image = stored_image(0);
    // One 128-byte header block plus one script block: 'x' followed by 127 bytes of 0xFF padding.
    ASSERT_EQ(image.size(), 256u);
    uint8_t header[128];
    vtx::xmodem::fill_header(header, kParameters, false);
    EXPECT_TRUE(std::equal(header, header + 128, image.begin()));
    EXPECT_EQ(image[128], 'x');
    EXPECT_TRUE(std::all_of(image.begin() + 129, image.end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST_F(SerialDownload, OneByteStartForTheAcceptedModels) {
    auto modsim = start_modsim({"--model", "TB62"});
    std::string messages;
    // 129 bytes need two 128-byte blocks, so with the header the image is 3 × 128 = 384 bytes.
    ASSERT_EQ(download(std::string(129, 's'), 1, messages), 0) << messages;
    std::vector<uint8_t> image = stored_image(0);
    ASSERT_EQ(image.size(), 3u * 128);   // header and two blocks
    uint8_t header[128];
    // The header is built with true for start mode 1, so its layout depends on the start mode.
    vtx::xmodem::fill_header(header, kParameters, true);
    EXPECT_TRUE(std::equal(header, header + 128, image.begin()));

    // The normal start mode waits for CONNECT, which these models do not send.
    ASSERT_EQ(DLL_SI_ATCommandClose(), 0);
    // Reopening with mode 0 against the same model fails with 17, because no CONNECT arrives.
    EXPECT_EQ(download("x", 0, messages), 17);
    EXPECT_EQ(messages, "\nError initiating download\n");
}

TEST_F(SerialDownload, LongScriptNumbersPacketsModulo255) {
    auto modsim = start_modsim();
    // 300 × 128 − 5 = 38395 bytes fill 300 blocks, the last one padded by 5 bytes; with the header
    // that makes 301 blocks, numbered 0 to 300.
    std::string script(300 * 128 - 5, ' ');
    for (size_t i = 0; i < script.size(); ++i)
        script[i] = static_cast<char>('a' + i % 26);
    std::string messages;
    ASSERT_EQ(download(script, 0, messages), 0) << messages;
    std::vector<uint8_t> image = stored_image(0);
    ASSERT_EQ(image.size(), 301u * 128);
    EXPECT_TRUE(std::equal(script.begin(), script.end(), image.begin() + 128));
    // Packet numbers wrap modulo 255, so packet 255 is sent as 0 and packet 300 as 300 − 255 = 45;
    // each of those numbers appears twice.
    EXPECT_EQ(count_in_log("packet 0"), 2);     // packets 0 and 255
    EXPECT_EQ(count_in_log("packet 45"), 2);    // packets 45 and 300
}

TEST_F(SerialDownload, NakedPacketsAndEotAreRepeated) {
    // The module NAKs packet 0 twice and EOT twice before it accepts them.
    auto modsim = start_modsim({"--fault", "nak=2", "--fault", "nak-eot=2"});
    std::string messages;
    ASSERT_EQ(download("x", 0, messages), 0) << messages;
    // A NAKed packet is reported again with the same index, so index 0 appears three times, and
    // index 1 also appears three times while EOT is repeated.
    EXPECT_EQ(g_calls, (std::vector<std::pair<int, int>>{{1, -1}, {1, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 1}}));
    EXPECT_EQ(count_in_log("packet 0"), 3);
    EXPECT_EQ(count_in_log("EOT"), 3);
    EXPECT_EQ(stored_image(0).size(), 256u);
}

TEST_F(SerialDownload, HostCancelSendsCan) {
    auto modsim = start_modsim();
    // Cancelling at index 0 happens before packet 0 goes out: the log holds no "packet 0" and ends
    // with CAN.
    g_cancelAt = 0;
    std::string messages;
    EXPECT_EQ(download("x", 0, messages), 17);
    EXPECT_EQ(messages, "\nDownload cancelled on block 0\n");
    EXPECT_TRUE(log_ends_with("CAN"));
    EXPECT_EQ(count_in_log("packet 0"), 0);
}

TEST_F(SerialDownload, CancelOnTheStartCallHasNoEffect) {
    auto modsim = start_modsim();
    // Returning 1 from the start call (index -1) is ignored, and the download still succeeds.
    g_cancelAt = -1;
    std::string messages;
    EXPECT_EQ(download("x", 0, messages), 0) << messages;
}

struct FailureCase {
    // Printed by PrintTo and used as the test name suffix.
    const char *name;
    // Each entry becomes a "--fault" option of the module.
    std::vector<std::string> faults;
    const char *message;
    bool canSent;        // the host ends the transfer with CAN
    long packet0Sends;   // transmissions of packet 0 (-1: not counted)
    bool stored = false; // the module stored the script all the same
};

// Prints only the row's name, so a failure names the row and not the whole struct.
void PrintTo(const FailureCase &c, std::ostream *out) { *out << c.name; }

class SerialDownloadFailure : public SerialDownload, public testing::WithParamInterface<FailureCase> {};

TEST_P(SerialDownloadFailure, EndsWithItsMessage) {
    const FailureCase &c = GetParam();
    std::vector<std::string> options;
    // Each fault expands into the pair "--fault", value.
    for (const std::string &f : c.faults)
        options.insert(options.end(), {"--fault", f});
    auto modsim = start_modsim(options);
    std::string messages;
    EXPECT_EQ(download("x", 0, messages), 17);
    EXPECT_EQ(messages, c.message);
    // A false canSent skips this check; it does not assert that CAN was absent.
    if (c.canSent) {
        EXPECT_TRUE(log_ends_with("CAN"));
    }
    if (c.packet0Sends >= 0) {
        EXPECT_EQ(count_in_log("packet 0"), c.packet0Sends);
    }
    // A stored image is header plus one block (256 bytes); otherwise the slot is empty.
    EXPECT_EQ(stored_image(0).size(), c.stored ? 256u : 0u);
}

// EndlessNak shows the NAK limit: 11 sends of block 0, a "refused 11 times" line, then a timeout.
// The EOT rows time out after one packet 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, SerialDownloadFailure,
    testing::Values(FailureCase{"NoReplyToEchoQuery", {"silent"}, "\nCOM port not responding\n", false, 0},
                    FailureCase{"EchoQueryError", {"error=ATE?"}, "\nAT command error\n", false, 0},
                    FailureCase{"EchoQueryWithoutState", {"bare=ATE?"}, "\nAT command error\n", false, 0},
                    FailureCase{"EchoOffRefused", {"error=ATE0"}, "\nAT command error\n", false, 0},
                    FailureCase{"StartRefused", {"error=AT*E2APD=0"}, "\nError initiating download\n", false, 0},
                    FailureCase{"ModuleCancels", {"can-at=1"}, "\nDownload cancelled on block 1\n", false, 1},
                    FailureCase{"NoAnswerToPacket", {"mute-at=1"}, "\nDownload timed out on block 1\n", true, 1},
                    FailureCase{"EndlessNak", {"nak=1000"}, "\nBlock 0 refused 11 times\n\nDownload timed out on block 0\n", true, 11},
                    FailureCase{"NoAnswerToEot", {"mute-eot"}, "\nDownload timed out on EOT\n", true, 1},
                    FailureCase{"EndlessEotNak", {"nak-eot=1000"}, "\nDownload timed out on EOT\n", true, 1},
                    // A cancel at the end fails the download even when the module's "OK" follows it.
                    FailureCase{"ModuleCancelsAtEot", {"can-eot"}, "\nDownload cancelled on EOT\n", false, 1, true},
                    FailureCase{"NoFinalOk", {"no-final-ok"}, "\nDownload error\n", false, 1, true}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace vtxtest
