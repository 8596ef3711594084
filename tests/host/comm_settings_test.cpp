// Tests of the communication settings line, the COM port numbers, the data number of a remote
// connection, and the COM ports as the platform has them: links, serial devices, the stand-in and
// the module probe.
#include "device_fixture.h"

#include "ComPorts.h"
#include "CommSettings.h"
#include "VTX.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>

namespace vtxtest {
namespace {

using namespace vtxhost;

// Checks both directions of the settings line. The writer pads the port with one leading space, so
// port 1 gives "Com  1,9600,n,8,1". The parser also takes a single space ("Com 32"), lowers the
// parity ("E" becomes "e") and accepts "1.5" stop bits. It refuses ports outside 1..32, baud 4800,
// parity "q", 9 data bits, and a field too few or too many.
TEST(CommSettingsLine, WritesThePortWithALeadingSpaceAndReadsOnlyWhatItWrites) {
    EXPECT_EQ(CommSettingsLine(DefaultCommSettings()), "Com  1,9600,n,8,1");
    CommSettings twelve;
    twelve.port = 12;
    twelve.baudRate = "115200";
    EXPECT_EQ(CommSettingsLine(twelve), "Com  12,115200,n,8,1");

    struct Case {
        const char *line;
        bool valid;
        int port;
        const char *baud, *parity;
    } cases[] = {
        {"Com  1,9600,n,8,1", true, 1, "9600", "n"},
        {"Com  12,19200,n,8,1", true, 12, "19200", "n"},   // the whole number, not its last digit
        {"Com 32,57600,E,7,2", true, 32, "57600", "e"},
        {"Com  3,38400,n,8,1.5", true, 3, "38400", "n"},
        {"Com  33,9600,n,8,1", false, 0, "", ""},
        {"Com  0,9600,n,8,1", false, 0, "", ""},
        {"Com  x,9600,n,8,1", false, 0, "", ""},
        {"Com  1,4800,n,8,1", false, 0, "", ""},
        {"Com  1,9600,q,8,1", false, 0, "", ""},
        {"Com  1,9600,n,9,1", false, 0, "", ""},
        {"Com  1,9600,n,8", false, 0, "", ""},
        {"Com  1,9600,n,8,1,x", false, 0, "", ""},
        {"Port 1,9600,n,8,1", false, 0, "", ""},
        {"", false, 0, "", ""},
    };
    // The port is preset to 7 so that each refused line can be shown to leave the settings
    // untouched.
    for (const Case &c : cases) {
        CommSettings read;
        read.port = 7;
        EXPECT_EQ(ParseCommSettingsLine(c.line, read), c.valid) << c.line;
        if (c.valid) {
            EXPECT_EQ(read.port, c.port) << c.line;
            EXPECT_EQ(read.baudRate, c.baud) << c.line;
            EXPECT_EQ(read.parity, c.parity) << c.line;
            // A parsed line written back starts with "Com " again, whatever spacing it was read
            // with.
            EXPECT_EQ(CommSettingsLine(read).substr(0, 4), "Com ");
        } else {
            EXPECT_EQ(read.port, 7) << c.line;   // left as it was
        }
    }
}

// ParseComPort takes a whole number from 1 to 32 with optional surrounding spaces. It refuses a
// sign, leading zeros, trailing letters, 0 and 33.
TEST(CommSettingsLine, PortNumbers) {
    struct Case {
        const char *text;
        int port;   // 0: refused
    } cases[] = {{"1", 1}, {" 1", 1}, {"32", 32}, {" 12 ", 12}, {"0", 0}, {"33", 0}, {"", 0}, {" ", 0},
                 {"1a", 0}, {"-1", 0}, {"+1", 0}, {"001", 0}};
    for (const Case &c : cases) {
        int16_t port = 0;
        EXPECT_EQ(ParseComPort(c.text, port), c.port != 0) << '"' << c.text << '"';
        // The parsed port is compared only for accepted text; a refused one may leave any value.
        if (c.port) {
            EXPECT_EQ(port, c.port);
        }
    }
}

// CleanDataNumber drops spaces and allows one "+" only at the start, followed by at least one
// digit. For example, " + 4 9 " becomes "+49". Any other character, such as '*', '#' or '-',
// refuses the entry, and a refused entry leaves the output string as it was.
TEST(DataNumber, DigitsWithAtMostALeadingPlusAndAtLeastOneDigit) {
    struct Case {
        const char *entry, *dialled;   // null: refused
    } cases[] = {{"0123", "0123"}, {"+49 170 1234", "+491701234"}, {" + 4 9 ", "+49"}, {"+", nullptr},
                 {"", nullptr},    {"  ", nullptr},                {"12+3", nullptr},  {"++1", nullptr},
                 {"12-3", nullptr}, {"*99#", nullptr},             {"12a", nullptr}};
    for (const Case &c : cases) {
        std::string number = "unchanged";
        EXPECT_EQ(CleanDataNumber(c.entry, number), c.dialled != nullptr) << '"' << c.entry << '"';
        EXPECT_EQ(number, c.dialled ? c.dialled : "unchanged");
    }
}

// Reuses DeviceTest, so VTX_PORT_DIR names the temporary directory where the COMn links are made.
class ComPorts : public DeviceTest {};

TEST_F(ComPorts, LinksAskBeforeReplacingAPresentDeviceAndNeverTouchOtherFiles) {
    const std::string first = dir.write("ttyUSB0", ""), second = dir.write("ttyUSB1", "");
    std::string error;
    EXPECT_EQ(LinkComPort(3, first, false, error), LinkOutcome::Linked);
    EXPECT_EQ(DescribeComPort(3).target, first);
    EXPECT_TRUE(DescribeComPort(3).linked);
    EXPECT_EQ(DescribeComPort(3).path, dir.file("COM3"));
    // Relinking to the same target changes nothing. A different target while the current one
    // exists needs the replace flag: without it the outcome asks, and the link stays.
    EXPECT_EQ(LinkComPort(3, first, false, error), LinkOutcome::Unchanged);
    EXPECT_EQ(LinkComPort(3, second, false, error), LinkOutcome::ReplaceLiveLink);
    EXPECT_EQ(DescribeComPort(3).target, first);
    EXPECT_EQ(LinkComPort(3, second, true, error), LinkOutcome::Linked);
    EXPECT_EQ(DescribeComPort(3).target, second);
    // A link to a device that is gone is replaced without asking.
    ASSERT_EQ(symlink("/nonexistent/tty", dir.file("COM4").c_str()), 0);
    EXPECT_EQ(LinkComPort(4, first, false, error), LinkOutcome::Linked);
    // A file that is not a link stays.
    dir.write("COM5", "mine");
    EXPECT_EQ(LinkComPort(5, first, true, error), LinkOutcome::Failed);
    EXPECT_NE(error.find("is not a link"), std::string::npos);
    EXPECT_EQ(read_file(dir.file("COM5")), "mine");
    // Ports 0 and 33 lie outside the range 1..32, so linking fails; 32 is the highest accepted.
    EXPECT_EQ(LinkComPort(33, first, true, error), LinkOutcome::Failed);
    EXPECT_EQ(LinkComPort(0, first, true, error), LinkOutcome::Failed);
    EXPECT_EQ(LinkComPort(32, first, true, error), LinkOutcome::Linked);   // the last port
    EXPECT_EQ(DescribeComPort(32).target, first);
    // Unlinked ports stand for the platform's serial devices.
    EXPECT_EQ(DescribeComPort(9).path, "/dev/ttyS8");
    EXPECT_FALSE(DescribeComPort(9).linked);
    EXPECT_EQ(DescribeComPort(9).shown(), "/dev/ttyS8");
}

TEST_F(ComPorts, SerialDevicesAreListedOncePerDevice) {
    const std::string usb = dir.write("ttyUSB0", ""), acm = dir.write("ttyACM0", "");
    ASSERT_EQ(mkdir(dir.file("by-id").c_str(), 0755), 0);
    ASSERT_EQ(symlink(usb.c_str(), dir.file("by-id/usb-Maker_Module-if00").c_str()), 0);
    // The by-id link points at ttyUSB0, so ttyUSB0 is not listed again. Results follow the pattern
    // order, and a pattern matching nothing adds no entry.
    const std::vector<std::string> found =
        SerialDevicesMatching({dir.file("by-id/*"), dir.file("ttyUSB*"), dir.file("ttyACM*"), dir.file("none*")});
    EXPECT_EQ(found, (std::vector<std::string>{dir.file("by-id/usb-Maker_Module-if00"), acm}));
}

TEST_F(ComPorts, TheStandInIsFoundBehindItsTerminalOnly) {
    auto modsim = start_modsim();
    const StandIn found = FindStandIn(kPort);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.pid, modsim->pid());
    EXPECT_EQ(found.terminal, DescribeComPort(kPort).target);
    EXPECT_TRUE(ComPortAvailable(kPort));
    // Probing opens and closes the channel, so the port is still available afterwards.
    EXPECT_TRUE(ProbeModule(kPort, "9600"));
    EXPECT_TRUE(ComPortAvailable(kPort));   // the probe closed the channel again
    // A terminal whose other end this process holds is not the stand-in.
    int master = -1, slave = -1;
    char name[64];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    ASSERT_EQ(symlink(name, dir.file("COM6").c_str()), 0);
    EXPECT_FALSE(FindStandIn(6).found);
    EXPECT_FALSE(ProbeModule(6, "9600"));   // nothing answers on it
    close(slave);
    close(master);
    ASSERT_EQ(symlink("/nonexistent/tty", dir.file("COM7").c_str()), 0);
    EXPECT_FALSE(FindStandIn(7).found);
    EXPECT_FALSE(ComPortAvailable(7));
}

} // namespace
} // namespace vtxtest
