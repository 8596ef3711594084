// `vtx console` run as a user meets it: typed on a terminal, with line editing and history, text
// that arrives without a command, a log; and fed from a pipe.
#include "modsim_process.h"
#include "process.h"
#include "temp_dir.h"
#include "terminal_process.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vtxtest {
namespace {

class Console : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VTX_PORT_DIR", dir.path().c_str(), 1);
        setenv("VTX_PORT", "3", 1);
    }
    // The history file and the libedit settings (~/.editrc) of the test's own, not the user's.
    std::vector<std::string> own_home() const { return {"XDG_STATE_HOME=" + dir.path(), "HOME=" + dir.path()}; }
    TempDir dir;
};

const char kLeft[] = "\x1b[D", kUp[] = "\x1b[A", kHome[] = "\x1b[H", kDelete[] = "\x1b[3~";

TEST_F(Console, LinesAreEditedAndRecalledOnATerminal) {
    Modsim modsim(3, {"--log", dir.file("modsim.log")});
    ASSERT_TRUE(modsim.running());
    TerminalProcess console(vtx_program(), {"console", "--log", dir.file("session.log")}, own_home());
    ASSERT_TRUE(console.wait_for("AT> ")) << console.output();
    struct Case {
        std::string keys;   // typed, Enter included
        std::string reply;  // what is shown after it
    } cases[] = {
        {"AT+GXX\x7f\x7fMM\r", "VTX-SIM\r\nOK\r\n"},             // Backspace
        {"ATE?\r", "E: 1\r\nOK\r\n"},
        {std::string(kUp) + kUp + "\r", "VTX-SIM\r\nOK\r\n"},     // the command before the last
        {std::string("AT+GM") + kLeft + "G" + "\x05" + "M\r", "ERROR\r\n"},   // inserted: AT+GGMM
        {std::string("XAT") + kHome + kDelete + "\x05" + "*E2APD?\r", "*E2APD: 255,0\r\nOK\r\n"},
        {"ATX\x15" "AT\r", "OK\r\n"},                              // Ctrl-U clears the line
    };
    for (const Case &c : cases) {
        const size_t from = console.output().size();
        console.type(c.keys);
        EXPECT_TRUE(console.wait_for(c.reply, 20000, from)) << c.keys << "\n" << console.output().substr(from);
    }
    console.type("\x04");   // Ctrl-D ends it
    EXPECT_EQ(console.wait_exit(), 0) << console.output();
    EXPECT_EQ(read_file(dir.file("modsim.log")), "AT+GMM\nATE?\nAT+GMM\nAT+GGMM\nAT*E2APD?\nAT\n");
    const std::string log = read_file(dir.file("session.log"));
    EXPECT_NE(log.find("> AT+GMM\nVTX-SIM\nOK\n> ATE?\nE: 1\nOK\n"), std::string::npos) << log;
    // The commands are kept for the next session.
    EXPECT_NE(read_file(dir.file("vtx/console_history")).find("AT+GGMM\nAT*E2APD?\nAT\n"), std::string::npos);
}

TEST_F(Console, ShowsTextThatArrivesWithoutACommandAndEndsWithCtrlC) {
    Modsim modsim(3, {"--unsolicited", "300:+CMTI: \"SM\",3"});
    ASSERT_TRUE(modsim.running());
    TerminalProcess console(vtx_program(), {"monitor"}, own_home());
    ASSERT_TRUE(console.wait_for("AT> ")) << console.output();
    console.type("AT+G");
    EXPECT_TRUE(console.wait_for("+CMTI: \"SM\",3\r\n")) << console.output();
    // The line being typed is drawn again below the text that arrived.
    const size_t from = console.output().find("+CMTI");
    EXPECT_TRUE(console.wait_for("AT> AT+G", 5000, from)) << console.output();
    console.type("MM\r");
    EXPECT_TRUE(console.wait_for("VTX-SIM", 20000, from)) << console.output();
    console.type("\x03");
    EXPECT_EQ(console.wait_exit(), 130);
}

// The module frames a result code of its own with empty lines: the code is shown and logged, the
// empty lines are not.
TEST_F(Console, ResultCodesArriveWithoutTheirEmptyLines) {
    Modsim modsim(3, {"--unsolicited", "200:RING"});
    ASSERT_TRUE(modsim.running());
    TerminalProcess console(vtx_program(), {"console", "--log", dir.file("session.log")}, own_home());
    ASSERT_TRUE(console.wait_for("AT> ")) << console.output();
    ASSERT_TRUE(console.wait_for("RING\r\n")) << console.output();
    ASSERT_TRUE(console.wait_for("RING\r\n", 20000, console.output().find("RING") + 4)) << console.output();
    console.type("\x04");
    EXPECT_EQ(console.wait_exit(), 0) << console.output();
    const std::string log = read_file(dir.file("session.log"));
    const std::string lines = log.substr(log.find('\n') + 1);   // after the log's heading
    EXPECT_EQ(lines.rfind("RING\nRING\n", 0), 0u) << log;
    EXPECT_EQ(lines.find("\n\n"), std::string::npos) << log;
}

TEST_F(Console, LinesFromAPipeAreSentOneByOne) {
    Modsim modsim(3);
    ASSERT_TRUE(modsim.running());
    ProcessResult r = run_process(vtx_program(), {"console", "--log", dir.file("log")},
                                  with_input("AT+GMM\n\nATX\nATE?"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "VTX-SIM\nOK\nERROR\nE: 1\nOK\n");
    EXPECT_EQ(read_file(dir.file("log")).substr(read_file(dir.file("log")).find('\n') + 1),
              "> AT+GMM\nVTX-SIM\nOK\n> ATX\nERROR\n> ATE?\nE: 1\nOK\n");
    modsim.stop();
    r = run_process(vtx_program(), {"console"}, with_input("AT\n"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Error COM 3 Not Responding"), std::string::npos) << r.err;
    EXPECT_EQ(run_process(vtx_program(), {"console", "--log", dir.file("no/such/folder/log")}).exitCode, 2);
}

} // namespace
} // namespace vtxtest
