// Tests of the device commands of `vtx` (ports, at, download, device) run as a program against
// vtx-modsim in a temporary port directory.
#include "modsim_process.h"
#include "process.h"
#include "temp_dir.h"

#include "vtx.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace vtxtest {
namespace {

class DeviceCommands : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VTX_PORT_DIR", dir.path().c_str(), 1);
        setenv("VTX_PORT", "4", 1);
    }
    void TearDown() override { DLL_SI_ATCommandClose(); }

    ProcessResult vtx(const std::vector<std::string> &args) { return run_process(vtx_program(), args); }
    std::unique_ptr<Modsim> modsim(std::vector<std::string> options = {}) {
        options.insert(options.end(), {"--state", dir.file("state")});
        auto m = std::make_unique<Modsim>(4, options, dir.file("modsim.out"));
        EXPECT_TRUE(m->running());
        return m;
    }
    // Waits (up to 10 s) for `text` in the stand-in's standard output.
    bool modsim_printed(const std::string &text) {
        for (int i = 0; i < 1000; ++i) {
            if (read_file(dir.file("modsim.out")).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    TempDir dir;
};

TEST_F(DeviceCommands, PortsListsDevicesAndAvailability) {
    auto m = modsim();
    ProcessResult r = vtx({"ports"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("COM4   " + dir.file("COM4")), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("/dev/ttyS1"), std::string::npos);
    EXPECT_NE(r.out.find("COM16"), std::string::npos);
    EXPECT_EQ(r.out.find("COM17"), std::string::npos);
    EXPECT_EQ(r.out.find("Error"), std::string::npos);   // the library's lines are kept out

    ASSERT_EQ(DLL_SI_ATCommandOpen(4, "115200"), 0);      // this test program holds COM4
    r = vtx({"ports"});
    size_t line = r.out.find("COM4 ");
    ASSERT_NE(line, std::string::npos);
    const std::string com4 = r.out.substr(line, r.out.find('\n', line) - line);
    EXPECT_NE(com4.find("not available"), std::string::npos) << com4;
}

TEST_F(DeviceCommands, AtPrintsTheReplyWithoutEcho) {
    auto m = modsim({"--model", "TB61"});
    ProcessResult r = vtx({"at", "AT+GMM"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "TB61OK\n");
    r = vtx({"at", "-t", "1", "ATX"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "ATXERROR\n");
}

TEST_F(DeviceCommands, HeldOrMissingPortIsNotResponding) {
    auto m = modsim();
    ASSERT_EQ(DLL_SI_ATCommandOpen(4, "115200"), 0);   // another program holds COM4
    ProcessResult r = vtx({"at", "AT"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("\nError 11 opening COM port.\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Error COM 4 Not Responding\n"), std::string::npos) << r.err;

    r = vtx({"device", "-p", "9", "status"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Error COM 9 Not Responding\n"), std::string::npos) << r.err;
}

TEST_F(DeviceCommands, UsageErrors) {
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"at"}, {"at", "-p", "0", "AT"}, {"at", "-b", "1200", "AT"}, {"device"}, {"device", "jump"},
             {"device", "activate", "2"}, {"device", "status", "--startup"}, {"device", "delete"},
             {"download"}, {"download", "x.scir", "--slot", "3"}, {"download", "x.scir", "--run", "twice"}}) {
        ProcessResult r = vtx(args);
        EXPECT_EQ(r.exitCode, 2) << args.front() << " " << (args.size() > 1 ? args[1] : "");
    }
    setenv("VTX_PORT", "40", 1);
    EXPECT_EQ(vtx({"at", "AT"}).exitCode, 2);
}

TEST_F(DeviceCommands, DownloadActivateRunStopAndDelete) {
    auto m = modsim();
    const std::string script = dir.write("blink.scir", "main() {\n  prtf(\"blink\\n\");\n  while (1) { }\n}\n");
    ProcessResult r = vtx({"download", script, "--run", "once"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "Script downloaded into slot 0\nScript In Slot: 0 Activated\nRunning Embedded Script\n");
    EXPECT_TRUE(modsim_printed("blink\n"));

    r = vtx({"device", "status"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Active Script: 0\nRunning: yes\nRun At Startup: no\nModel: other\n");

    r = vtx({"download", script});   // into the slot that is not active
    EXPECT_EQ(r.out, "Script downloaded into slot 1\n");
    EXPECT_EQ(vtx({"device", "activate", "1"}).out, "Script In Slot: 1 Activated\n");

    r = vtx({"device", "stop"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Embedded Script Interpretation Stopped\n");
    EXPECT_EQ(vtx({"device", "run", "--startup"}).out, "Running Embedded Script From Startup\n");
    EXPECT_EQ(vtx({"device", "stop", "--startup"}).out, "Embedded Script Interpretation From Startup Stopped\n");

    r = vtx({"device", "delete", "--yes"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Script In Slot: 1 Deleted\n");
    EXPECT_EQ(vtx({"device", "status"}).out.substr(0, 16), "Active Script: 0");
    EXPECT_EQ(vtx({"device", "delete", "--yes"}).out, "Script In Slot: 0 Deleted\n");
    r = vtx({"device", "delete", "--yes"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "No Script To Delete\n");
}

TEST_F(DeviceCommands, DeviceFailureMessages) {
    auto m = modsim({"--fault", "bare=AT*E2APC=0,0", "--fault", "error=AT*E2APC=1,1"});
    struct Case {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"device", "activate", "1"}, "Error Activating Script In Slot: 1\n"},
        {{"device", "run"}, "Error Running Embedded Script\n"},
        {{"device", "run", "--startup"}, "Error Running Embedded Script From Startup\n"},
    };
    for (const Case &c : cases) {
        ProcessResult r = vtx(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.message);
    }
    const std::string script = dir.write("loop.scir", "main() {\n  while (1) { }\n}\n");
    ASSERT_EQ(vtx({"download", script, "--run", "once"}).exitCode, 0);
    ProcessResult r = vtx({"device", "stop"});   // the module ignores the stop
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Embedded Script Interpretation Busy\n");
}

TEST_F(DeviceCommands, DownloadFailures) {
    auto m = modsim({"--fault", "no-final-ok"});
    const std::string script = dir.write("s.scir", "main() { }\n");
    ProcessResult r = vtx({"download", script});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("\nDownload error\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Error Downloading Script AT Channel TimeOut\n"), std::string::npos) << r.err;
    EXPECT_EQ(vtx({"download", dir.file("missing.scir")}).exitCode, 2);
    m.reset();
    r = vtx({"download", script});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Error COM 4 Not Responding"), std::string::npos) << r.err;
}

} // namespace
} // namespace vtxtest
