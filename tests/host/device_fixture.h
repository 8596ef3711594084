// device_fixture.h - a temporary port directory for tests that talk to vtx-modsim.
#pragma once

#include "modsim_process.h"
#include "process.h"
#include "temp_dir.h"

#include "LinkedLibrary.h"
#include "vtx.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace vtxtest {

// A pseudo-terminal linked as a COM port, whose other end (the master) the test holds itself.
class PtyPeer {
public:
    explicit PtyPeer(const std::string &link) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master_, 0);
        grantpt(master_);
        unlockpt(master_);
        std::filesystem::create_symlink(ptsname(master_), link);
    }
    ~PtyPeer() { close(master_); }
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    int master() const { return master_; }

private:
    int master_ = -1;
};

class DeviceTest : public ::testing::Test {
protected:
    static constexpr int kPort = 5;

    void SetUp() override {
        setenv("VTX_PORT_DIR", dir.path().c_str(), 1);
        vtxhost::UseLinkedLibrary();
    }
    void TearDown() override { DLL_SI_ATCommandClose(); }

    // The stand-in on COM5 with the given options, logging to log().
    std::unique_ptr<Modsim> start_modsim(std::vector<std::string> options = {}) {
        options.insert(options.end(), {"--log", log_path(), "--state", state_path()});
        auto modsim = std::make_unique<Modsim>(kPort, options, dir.file("modsim.out"));
        EXPECT_TRUE(modsim->running());
        return modsim;
    }
    std::string log_path() const { return dir.file("modsim.log"); }
    std::string state_path() const { return dir.file("modsim.state"); }

    // The stand-in's log, one entry per line.
    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        std::string text = read_file(log_path()), line;
        for (char c : text) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return lines;
    }

    // Waits (up to five seconds) until the stand-in's last log entry is `entry`: bytes sent at the
    // end of a call reach it after the call has returned.
    bool log_ends_with(const std::string &entry) const {
        for (int i = 0; i < 500; ++i) {
            std::vector<std::string> lines = log();
            if (!lines.empty() && lines.back() == entry)
                return true;
            usleep(10000);
        }
        return false;
    }

    TempDir dir;
};

} // namespace vtxtest
