// terminal_process.h - a program of the project running on a pseudo-terminal of its own, as a user
// at a terminal runs it: keys typed, the screen's bytes read, Ctrl-C delivered by the terminal.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace vtxtest {

class TerminalProcess {
public:
    TerminalProcess(const std::string &program, const std::vector<std::string> &args,
                    const std::vector<std::string> &env = {});
    ~TerminalProcess();
    TerminalProcess(const TerminalProcess &) = delete;
    TerminalProcess &operator=(const TerminalProcess &) = delete;

    bool started() const { return pid_ > 0; }
    // Types the bytes, as keys on the terminal.
    void type(const std::string &keys);
    // Reads what the program writes until `text` has appeared after `from` (an offset into
    // output()) or `timeoutMs` passed; true when it appeared.
    bool wait_for(const std::string &text, int timeoutMs = 20000, size_t from = 0);
    // Waits for the program's end: its exit status, or -1 (killed after `timeoutMs`, or a signal).
    int wait_exit(int timeoutMs = 20000);
    // Everything the program wrote to the terminal so far.
    const std::string &output() const { return output_; }

private:
    void read_available(int waitMs);

    pid_t pid_ = -1;
    int master_ = -1;
    std::string output_;
    int status_ = -2;
};

} // namespace vtxtest
