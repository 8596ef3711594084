// Tests of the device commands of `vtx` (ports, at, download, device) run as a program against
// vtx-modsim in a temporary port directory.
#include "modsim_process.h"
#include "process.h"
#include "temp_dir.h"
#include "terminal_process.h"

#include "vtx.h"

#include <chrono>
#include <cstdlib>
#include <unistd.h>
#include <gtest/gtest.h>
#include <thread>

namespace vtxtest {
namespace {

// Each test gets a fresh temporary folder as the port directory and COM 4 as the default port,
// both through the environment, so that the vtx children and this process's own library calls look
// in the same folder.
class DeviceCommands : public ::testing::Test {
protected:
    // setenv with overwrite 1 puts both values back before every test, because several tests
    // change VTX_PORT (to a device path, "x" or "40") or unset it, and the environment of the
    // process outlives a test.
    void SetUp() override {
        setenv("VTX_PORT_DIR", dir.path().c_str(), 1);
        setenv("VTX_PORT", "4", 1);
    }
    // Closes the library channel that some tests open from this process to make a port busy, so
    // that a port held here is not still held in the next test.
    void TearDown() override { DLL_SI_ATCommandClose(); }

    std::string link_target(const std::string &link) {
        char target[256] = {};
        const ssize_t n = readlink(dir.file(link).c_str(), target, sizeof target - 1);
        return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
    }

    // Runs the vtx program with these arguments as a child and returns its exit code and captured
    // standard output and error.
    ProcessResult vtx(const std::vector<std::string> &args) { return run_process(vtx_program(), args); }
    std::unique_ptr<Modsim> modsim(std::vector<std::string> options = {}) {
        options.insert(options.end(), {"--state", dir.file("state")});
        auto m = std::make_unique<Modsim>(4, options, dir.file("modsim.out"));
        EXPECT_TRUE(m->running());
        return m;
    }
    // Waits (up to 10 s) for `text` in the stand-in's standard output.
    bool modsim_printed(const std::string &text) {
        // 1000 tries of 10 ms make the 10 s. The whole file is read again on each try, so text
        // printed at any time since the start matches.
        for (int i = 0; i < 1000; ++i) {
            if (read_file(dir.file("modsim.out")).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // After the 10 s, callers see false and report it through their own EXPECT.
        return false;
    }

    // A member, so it exists before SetUp reads its path and is removed after TearDown.
    TempDir dir;
};

// The first listing has COM4 free; the second has it held by this test process.
TEST_F(DeviceCommands, PortsListsDevicesAndAvailability) {
    auto m = modsim();
    ProcessResult r = vtx({"ports"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The name is padded to a column of seven: "COM4" plus three spaces, as "COM32" later takes
    // two.
    EXPECT_NE(r.out.find("COM4   " + dir.file("COM4")), std::string::npos) << r.out;
    // A port with no link in the folder is listed with a fallback device; the tests expect COM n
    // at /dev/ttyS(n-1), as with COM32 at /dev/ttyS31 and COM 9 at /dev/ttyS8.
    EXPECT_NE(r.out.find("/dev/ttyS1"), std::string::npos);
    // The plain listing ends at COM16; COM17 appears only if linked, and nothing links it here.
    EXPECT_NE(r.out.find("COM16"), std::string::npos);
    EXPECT_EQ(r.out.find("COM17"), std::string::npos);
    EXPECT_EQ(r.out.find("Error"), std::string::npos);   // the library's lines are kept out

    ASSERT_EQ(DLL_SI_ATCommandOpen(4, "115200"), 0);      // this test program holds COM4
    r = vtx({"ports"});
    // The trailing space keeps "COM4" from matching a longer name such as "COM40".
    size_t line = r.out.find("COM4 ");
    ASSERT_NE(line, std::string::npos);
    // Takes the COM4 line alone; if it had no newline, find gives npos and substr stops at the end
    // of the output.
    const std::string com4 = r.out.substr(line, r.out.find('\n', line) - line);
    EXPECT_NE(com4.find("not available"), std::string::npos) << com4;
}

// Links show their targets and are flagged when they point to nothing or to a non-terminal; COM 17
// to 32 are listed when linked (all with --all); --probe finds the port where a module answers.
TEST_F(DeviceCommands, PortsShowLinksFlagsAndWhereAModuleAnswers) {
    auto m = modsim();
    // A dangling link on COM2 and a link to a non-terminal on COM20; COM20 lies above 16, so it is
    // listed only because it is linked.
    ASSERT_EQ(symlink("/nonexistent/ttyUSB9", dir.file("COM2").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", dir.file("COM20").c_str()), 0);
    ProcessResult r = vtx({"ports", "--probe"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Each port has two cases so that two facts are checked on its one line. "COM2 " keeps its
    // trailing space so that it does not match "COM20".
    struct Case {
        const char *com;
        std::string expected;
    } cases[] = {
        {"COM2 ", dir.file("COM2") + " -> /nonexistent/ttyUSB9"},
        {"COM2 ", "not available, dangling link: the target does not exist"},
        {"COM4 ", dir.file("COM4") + " -> " + link_target("COM4")},
        {"COM4 ", "available, stand-in vtx-modsim (process " + std::to_string(m->pid()) + "), a module answers"},
        {"COM20", dir.file("COM20") + " -> /dev/null"},
        {"COM20", "not a terminal"},
    };
    for (const Case &c : cases) {
        const size_t at = r.out.find(c.com);
        ASSERT_NE(at, std::string::npos) << c.com << r.out;
        // Looks for the expected text only on the line where the port name first appears, not
        // anywhere in the output.
        EXPECT_NE(r.out.substr(at, r.out.find('\n', at) - at).find(c.expected), std::string::npos) << r.out;
    }
    EXPECT_NE(r.out.find("Serial devices present"), std::string::npos);
    EXPECT_NE(r.out.find("A module answers on COM 4: use -p 4\n"), std::string::npos) << r.out;
    // Without --all, COM32 is absent because nothing links it; with --all it shows with its
    // fallback device.
    EXPECT_EQ(r.out.find("COM32"), std::string::npos);
    EXPECT_NE(vtx({"ports", "--all"}).out.find("COM32  /dev/ttyS31"), std::string::npos);

    r = vtx({"ports", "--json"});
    EXPECT_EQ(r.exitCode, 0);
    // rfind(text, 0) returns 0 only when the output begins with text, so the JSON must open with
    // the folder and then the port list from COM 1.
    EXPECT_EQ(r.out.rfind("{\"portDirectory\":\"" + dir.path() + "\",\"ports\":[{\"com\":1,", 0), 0u) << r.out;
    // For a dangling link, exists, terminal and available are false, and standIn and answers are
    // null.
    EXPECT_NE(r.out.find("{\"com\":2,\"device\":\"" + dir.file("COM2") + "\",\"linked\":true,\"target\":"
                         "\"/nonexistent/ttyUSB9\",\"exists\":false,\"terminal\":false,\"available\":false,"
                         "\"standIn\":null,\"answers\":null}"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("{\"com\":4,\"device\":\"" + dir.file("COM4") + "\",\"linked\":true,\"target\":\"" +
                         link_target("COM4") + "\",\"exists\":true,\"terminal\":true,\"available\":true,\"standIn\":" +
                         std::to_string(m->pid()) + ",\"answers\":null}"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"serialDevices\":["), std::string::npos);
}

// Above COM 16 a port is listed without --all whenever it is linked, also when what it links is
// missing, no terminal, or a terminal in use.
TEST_F(DeviceCommands, PortsAbove16AreListedWhenLinkedEvenIfTheyCannotBeOpened) {
    Modsim held(24, {}, dir.file("held.out"));
    ASSERT_TRUE(held.running());
    ASSERT_EQ(DLL_SI_ATCommandOpen(24, "115200"), 0);   // this test program holds COM24
    ASSERT_EQ(symlink("/nonexistent/ttyUSB9", dir.file("COM18").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", dir.file("COM20").c_str()), 0);
    const ProcessResult r = vtx({"ports"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    struct Case {
        const char *com;
        const char *shown;   // nullptr: not listed
    } cases[] = {{"COM17", nullptr}, {"COM18", "dangling link"}, {"COM20", "not a terminal"},
                 {"COM24", "not available, stand-in vtx-modsim"}, {"COM25", nullptr}};
    // The search adds a space after the name, and the ASSERT ties finding the port to whether the
    // case expects it listed: COM17 and COM25 are linked to nothing, so they must be missing.
    for (const Case &c : cases) {
        const size_t at = r.out.find(std::string(c.com) + " ");
        ASSERT_EQ(at != std::string::npos, c.shown != nullptr) << c.com << "\n" << r.out;
        if (c.shown) {
            EXPECT_NE(r.out.substr(at, r.out.find('\n', at) - at).find(c.shown), std::string::npos) << r.out;
        }
    }
}

// The timeout takes 0 (the default) to 32767 seconds and nothing else.
TEST_F(DeviceCommands, TimeoutTakesZeroTo32767Seconds) {
    // 0, 1 and 32767 (the largest 16-bit signed value) succeed; -1, 32768, a non-number and an
    // empty value are usage errors with exit 2.
    auto m = modsim();
    struct Case {
        const char *value;
        int exitCode;
    } cases[] = {{"0", 0}, {"1", 0}, {"32767", 0}, {"-1", 2}, {"32768", 2}, {"x", 2}, {"", 2}};
    for (const Case &c : cases) {
        const ProcessResult r = vtx({"at", "-t", c.value, "AT"});
        EXPECT_EQ(r.exitCode, c.exitCode) << "-t '" << c.value << "': " << r.err;
        // Only a timeout that is accepted reaches the module, so only then does "OK" reach
        // standard output.
        EXPECT_EQ(r.out, c.exitCode == 0 ? "OK\n" : "") << c.value;
    }
}

// The stop opens the channel without the probe, so that it reaches a module too busy to answer
// "at"; a delete on a terminal takes y or Y as yes.
TEST_F(DeviceCommands, StopNeedsNoProbeAndDeleteTakesEitherY) {
    {
        auto m = modsim({"--fault", "ignore-probes=3"});
        const ProcessResult r = vtx({"device", "stop"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "Embedded Script Interpretation Stopped\n");
    }
    const std::string file = dir.write("s.sc", "main() {\n}\n");
    for (const char *yes : {"y", "Y"}) {
        auto m = modsim();
        ASSERT_EQ(vtx({"download", "--slot", "0", file}).exitCode, 0);
        ASSERT_EQ(vtx({"device", "activate", "0"}).exitCode, 0);
        // Runs vtx on a terminal because the question is asked there; the same command run without
        // one is a usage error among the cases of UsageErrors.
        TerminalProcess deleting(vtx_program(), {"device", "delete"});
        ASSERT_TRUE(deleting.wait_for("Delete Script In Slot: 0? [y/N] ")) << deleting.output();
        // The answer ends with a carriage return, as the Enter key sends on a terminal.
        deleting.type(std::string(yes) + "\r");
        EXPECT_TRUE(deleting.wait_for("Script In Slot: 0 Deleted")) << yes << deleting.output();
        EXPECT_EQ(deleting.wait_exit(), 0) << yes;
    }
}

// Reply lines are printed as lines without the echo; ERROR is called ERROR; a reply cut at the
// library's 32-byte window says so.
TEST_F(DeviceCommands, AtPrintsReplyLinesWithoutTheEcho) {
    auto m = modsim({"--model", "TB61", "--pace", "--baud", "9600"});
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out, err;
    } cases[] = {
        {{"at", "-b", "9600", "AT+GMM"}, 0, "TB61\nOK\n", ""},
        {{"at", "-b", "9600", "AT*E2APD?"}, 0, "*E2APD: 255,0\nOK\n", ""},
        {{"at", "-b", "9600", "ATX"}, 1, "ERROR\n", "vtx at: the module answered ERROR\n"},
        {{"at", "-b", "9600", "ATD01234567890123456789012345678901234"}, 1, "",
         "vtx at: the reply was cut at 32 bytes (the library keeps no more of a reply); its final line was lost\n"},
    };
    // Each case compares exit code, standard output and standard error exactly; the AT command
    // labels a failure.
    for (const Case &c : cases) {
        ProcessResult r = vtx(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.back();
        EXPECT_EQ(r.err, c.err) << c.args.back();
    }
}

// A missing or busy port names the device and the reason, then the library's own lines; a port
// given as a device path (with -p or $VTX_PORT) is used through a port folder of the run's own.
TEST_F(DeviceCommands, PortsByDevicePathAndOpeningErrors) {
    auto m = modsim();
    // The terminal behind the COM4 link, used below as a port given by path.
    const std::string terminal = link_target("COM4");
    // Unset so that -p alone decides the port in the next call.
    unsetenv("VTX_PORT");
    EXPECT_EQ(vtx({"at", "-p", terminal, "AT+GMM"}).out, "VTX-SIM\nOK\n");
    setenv("VTX_PORT", terminal.c_str(), 1);
    ProcessResult r = vtx({"device", "status"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // 19 is the length of "Active Script: none".
    EXPECT_EQ(r.out.substr(0, 19), "Active Script: none");

    ASSERT_EQ(DLL_SI_ATCommandOpen(4, "115200"), 0);   // this test program holds the port now
    // Port 4 names both the COM number and its device; a path names only itself; COM 9 is linked
    // to nothing, so its fallback device is tried and only the start of its message is fixed; a
    // missing path reports the system's "No such file" text.
    struct Case {
        std::string port;
        std::string first;   // the tool's own line
    } cases[] = {
        {"4", "vtx: COM 4 (" + terminal + ") is in use by process " + std::to_string(getpid())},
        {terminal, "vtx: " + terminal + " is in use by process " + std::to_string(getpid())},
        {"9", "vtx: cannot open COM 9 (/dev/ttyS8): "},
        {dir.file("ttyUSB7"), "vtx: cannot open " + dir.file("ttyUSB7") + ": No such file or directory"},
    };
    for (const Case &c : cases) {
        r = vtx({"at", "-p", c.port, "AT"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        // The tool's own line must come first, before the library's lines checked next.
        EXPECT_EQ(r.err.rfind(c.first, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("opening COM port"), std::string::npos) << r.err;   // the library's line
        EXPECT_NE(r.err.find("Not Responding\n"), std::string::npos) << r.err;
    }
    // After the tool's line, the library's two lines follow in exactly this order.
    EXPECT_NE(vtx({"at", "-p", "4", "AT"}).err.find("\nError 11 opening COM port.\nError COM 4 Not Responding\n"),
              std::string::npos);
    // A VTX_PORT that is no number and no path is a usage error, like a bad -p.
    setenv("VTX_PORT", "x", 1);
    EXPECT_EQ(vtx({"at", "AT"}).exitCode, 2);
}

// A port where nothing answers: the message names the ports where a module did answer.
TEST_F(DeviceCommands, APortThatDoesNotAnswerNamesThoseThatDo) {
    auto silent = modsim({"--fault", "silent"});
    Modsim other(6, {}, dir.file("other.out"));
    ASSERT_TRUE(other.running());
    ProcessResult r = vtx({"at", "AT"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Error COM 4 Not Responding\nvtx: a module answered \"at\" on COM 6 (" + link_target("COM6") +
                         "): try -p 6\n");
    // With COM 6 gone, no other port answers and the hint points to `vtx ports` instead.
    other.stop();
    r = vtx({"device", "status"});
    EXPECT_EQ(r.err, "Error COM 4 Not Responding\nvtx: no other serial port to try; `vtx ports` lists them\n");
}

TEST_F(DeviceCommands, UsageErrors) {
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"at"}, {"at", "-p", "0", "AT"}, {"at", "-b", "1200", "AT"}, {"device"}, {"device", "jump"},
             {"device", "activate", "2"}, {"device", "status", "--startup"}, {"device", "delete"},
             {"download"}, {"download", "x.scir", "--slot", "3"}, {"download", "x.scir", "--run", "twice"},
             {"at", "AT+GMM", "AT"}}) {
        ProcessResult r = vtx(args);
        // The label uses the first two arguments, since the command alone does not tell the cases
        // apart.
        EXPECT_EQ(r.exitCode, 2) << args.front() << " " << (args.size() > 1 ? args[1] : "");
    }
    // Port 40 is refused as a usage error, as opposed to COM 32, which is listed with --all.
    setenv("VTX_PORT", "40", 1);
    EXPECT_EQ(vtx({"at", "AT"}).exitCode, 2);
}

TEST_F(DeviceCommands, DownloadActivateRunStopAndDelete) {
    auto m = modsim();
    const std::string script = dir.write("blink.scir", "main() {\n  prtf(\"blink\\n\");\n  while (1) { }\n}\n");
    // --run once downloads, activates and runs in one call, printing one line for each step.
    ProcessResult r = vtx({"download", script, "--run", "once"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "Script downloaded into slot 0\nScript In Slot: 0 Activated\nRunning Embedded Script\n");
    EXPECT_TRUE(modsim_printed("blink\n"));

    r = vtx({"device", "status"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Active Script: 0\nRunning: yes\nRun At Startup: no\nModel: other\n");
    r = vtx({"device", "status", "--json"});
    // The JSON keeps the port as given ("4") and names the device as COM number plus link target.
    EXPECT_EQ(r.out, "{\"port\":\"4\",\"device\":\"COM 4 (" + link_target("COM4") +
                         ")\",\"activeSlot\":0,\"running\":true,\"runAtStartup\":false,\"oneByteStart\":false}\n");

    r = vtx({"download", script});   // into the slot that is not active
    EXPECT_EQ(r.out, "Script downloaded into slot 1\n");
    // Activating slot 1 makes it the active slot, which the delete below removes first.
    EXPECT_EQ(vtx({"device", "activate", "1"}).out, "Script In Slot: 1 Activated\n");

    r = vtx({"device", "stop"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Embedded Script Interpretation Stopped\n");
    EXPECT_EQ(vtx({"device", "run", "--startup"}).out, "Running Embedded Script From Startup\n");
    EXPECT_EQ(vtx({"device", "stop", "--startup"}).out, "Embedded Script Interpretation From Startup Stopped\n");

    // --yes answers the question without a terminal; the active slot 1 is deleted and slot 0
    // becomes active again (16 is the length of "Active Script: 0").
    r = vtx({"device", "delete", "--yes"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Script In Slot: 1 Deleted\n");
    EXPECT_EQ(vtx({"device", "status"}).out.substr(0, 16), "Active Script: 0");
    EXPECT_EQ(vtx({"device", "delete", "--yes"}).out, "Script In Slot: 0 Deleted\n");
    // With both slots empty, the third delete fails with exit 1 and its message on standard error.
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

// Every failed download says what happened before the kept line "Error Downloading Script AT
// Channel TimeOut".
TEST_F(DeviceCommands, FailedDownloadsSayWhatHappened) {
    const std::string script = dir.write("s.scir", "main() { }\n");
    // Starts with a newline, so the explanation before it carries none of its own.
    const std::string kept = "\nError Downloading Script AT Channel TimeOut\n";
    struct Case {
        std::vector<std::string> faults;
        std::string said;
    } cases[] = {
        {{"no-final-ok"}, "The module did not confirm the stored script with OK after the transfer."},
        {{"nak=20"}, "The module refused block 0 of 1 (block 0 is the header) 11 times in a row (NAK): the line loses "
                     "bytes, or the baud rate is not the module's."},
        {{"can-at=1"}, "The module cancelled the transfer at block 1 of 1 (block 0 is the header)."},
        {{"mute-at=1"}, "The module stopped answering at block 1 of 1 (block 0 is the header)."},
        {{"mute-eot"}, "The module did not confirm the end of the transfer (EOT)."},
        {{"error=AT*E2APD=0"}, "The module did not accept the download command (AT*E2APD=0,...): it answered ERROR or "
                               "nothing."},
        {{"error=ATE?"}, "The module answered ERROR or something unexpected to the echo query (ATE?/ATE0)."},
    };
    for (const Case &c : cases) {
        std::vector<std::string> options;
        for (const std::string &fault : c.faults)
            options.insert(options.end(), {"--fault", fault});
        auto m = modsim(options);
        ProcessResult r = vtx({"download", script});
        EXPECT_EQ(r.exitCode, 1) << c.faults.front();
        EXPECT_EQ(r.err, c.said + kept) << c.faults.front();
    }
    // A file that does not exist is a usage error (exit 2), unlike the failures of the transfer
    // (exit 1).
    EXPECT_EQ(vtx({"download", dir.file("missing.scir")}).exitCode, 2);
    ProcessResult r = vtx({"download", script});   // no stand-in at all
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Error COM 4 Not Responding"), std::string::npos) << r.err;
}

// A script with errors, also in a function never called, is refused before the module is asked
// anything; --no-check downloads it anyway. A script larger than a slot is refused with the sizes.
TEST_F(DeviceCommands, DownloadRefusesScriptsThatFailTheCheckOrDoNotFit) {
    auto m = modsim({"--log", dir.file("modsim.log")});
    const std::string bad = dir.write("bad.sc", "main() { }\nlater() {\n  x = 1;\n}\n");
    ProcessResult r = vtx({"download", bad});
    EXPECT_EQ(r.exitCode, 1);
    // Standard error must begin with the diagnostic in file:line:column form, before the tool's
    // own line.
    EXPECT_EQ(r.err.rfind(bad + ":3:3: error 6: a name that is not declared (also a missing main): 'x'\n", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find("vtx: " + bad + " has errors; nothing was downloaded (--no-check downloads it anyway)\n"),
              std::string::npos);
    EXPECT_EQ(read_file(dir.file("modsim.log")), "");   // the module was not even asked
    r = vtx({"download", "--no-check", bad});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Script downloaded into slot 0\n");

    std::string large = "main() {\n";
    // Grows until one byte over a slot's 992 blocks of 128 (126976 bytes). Each added line is 36
    // bytes, so the loop stops between 126977 and 127012 bytes; with "}\n" the size stays under
    // 993 × 128 = 127104, which is always 993 blocks.
    while (large.size() < 992 * 128 + 1)
        large += "  prtf(\"line of a large script\\n\");\n";
    large += "}\n";
    const std::string file = dir.write("large.scir", large);
    // A copy of the log taken before the large download, so the later check proves nothing more
    // was sent.
    const std::string logged = read_file(dir.file("modsim.log"));
    r = vtx({"download", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Error Downloading Script: the built script takes 993 blocks (" + std::to_string(large.size()) +
                         " bytes); a slot of the module holds 992 blocks (126976 bytes)\n");
    EXPECT_EQ(read_file(dir.file("modsim.log")), logged);   // nothing more was sent
}

// The progress bar counts the packet being sent and ends at 100 % once the last one is
// acknowledged; every packet is drawn once.
TEST_F(DeviceCommands, ProgressBarReachesAllAndDrawsEachBlockOnce) {
    // The nak fault stays on for every case, while block 0 must still be drawn only once.
    auto m = modsim({"--fault", "nak=1"});
    struct Case {
        std::string script;
        int blocks;
    } cases[] = {{"main() { }\n", 1}, {"main() {\n" + std::string(300, ' ') + "}\n", 3}};
    for (const Case &c : cases) {
        ProcessResult r = vtx({"download", "--progress", dir.write("p.scir", c.script)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string of = " of " + std::to_string(c.blocks) + " [";
        // The block number is right-aligned in five places after "Block", so block 0 shows as four
        // spaces and 0.
        EXPECT_NE(r.err.find("\rBlock    0" + of), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("\rBlock    0" + of), r.err.rfind("\rBlock    0" + of)) << r.err;   // drawn once
        // The "%\n" that ends the final bar must be the last thing written to standard error.
        EXPECT_EQ(r.err.find("%\n") + 2, r.err.size()) << r.err;
        // The final line shows the block count padded the same way (three spaces below 10, two
        // from 10), with all 30 marks and 100%.
        EXPECT_NE(r.err.find("\rBlock " + std::string(c.blocks < 10 ? "   " : "  ") + std::to_string(c.blocks) + of +
                             std::string(30, '#') + "] 100%\n"),
                  std::string::npos)
            << r.err;
        // The bar never shows 99%, so it does not stop just short of the end.
        EXPECT_EQ(r.err.find(" 99%"), std::string::npos);
    }
}

// Ctrl-C during a transfer cancels it properly: the module is told (CAN) and takes commands again
// at once; the tool says so and ends with 130.
TEST_F(DeviceCommands, CtrlCCancelsADownloadProperly) {
    // Paced at 9600 baud, the script of about 20 KB takes much longer to send than 3 s, so the
    // interrupt lands in the middle of the transfer.
    auto m = modsim({"--pace", "--baud", "9600", "--log", dir.file("modsim.log")});
    const std::string script = dir.write("long.scir", "main() {\n" + std::string(20000, ' ') + "}\n");
    ProcessOptions interrupt;
    interrupt.interruptAfterMs = 3000;
    ProcessResult r = run_process(vtx_program(), {"download", "-b", "9600", script}, interrupt);
    // 130 is the usual shell exit code for an end by SIGINT (128 + 2).
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("vtx: download cancelled (Ctrl-C). The transfer was cancelled at block "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("; the module was told to stop (CAN).\n"), std::string::npos) << r.err;
    // The status must answer within 8 s, which shows the module takes commands again without
    // waiting for a transfer timeout.
    const auto started = std::chrono::steady_clock::now();
    r = vtx({"device", "-b", "9600", "status"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
    EXPECT_NE(read_file(dir.file("modsim.log")).find("\nCAN\n"), std::string::npos);
}

} // namespace
} // namespace vtxtest
