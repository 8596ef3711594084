// terminal_process.cpp - a program running on a pseudo-terminal of its own.
#include "terminal_process.h"

#include "process.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace vtxtest {

using Clock = std::chrono::steady_clock;

TerminalProcess::TerminalProcess(const std::string &program, const std::vector<std::string> &args,
                                 const std::vector<std::string> &env) {
    // The given settings first: a program reads the first of two entries of one name, so they
    // win over the test's own environment.
    std::vector<std::string> envStrings{"TERM=xterm"};
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    for (char **e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    // The pseudo-terminal reports 24 rows by 120 columns to the program.
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 120;
    // forkpty gives the child the terminal's other side as its standard streams and stores this
    // side in master_; on failure pid_ stays -1, so started() is false.
    const pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
    if (pid == 0) {
        exec_program(program, args, envStrings);
    }
    if (pid < 0)
        return;
    pid_ = pid;
    // Non-blocking, so the read loop in read_available stops once nothing is left instead of
    // waiting.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

TerminalProcess::~TerminalProcess() {
    // status_ -2 means wait_exit has not reaped the child, so it is killed and reaped here.
    if (status_ == -2 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0)
        close(master_);
}

void TerminalProcess::type(const std::string &keys) {
    for (char key : keys) {
        (void)!write(master_, &key, 1);
        // One key at a time, as typed: the program sees each byte on its own.
        read_available(5);
    }
}

void TerminalProcess::read_available(int waitMs) {
    pollfd fd{master_, POLLIN, 0};
    // Waits up to waitMs only for the first bytes, then takes everything already there.
    if (master_ < 0 || poll(&fd, 1, waitMs) <= 0)
        return;
    char buffer[4096];
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0)
        output_.append(buffer, static_cast<size_t>(n));
}

bool TerminalProcess::wait_for(const std::string &text, int timeoutMs, size_t from) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Output read before this call counts as well; pass output().size() as from to look only at
    // what comes next.
    while (output_.find(text, from) == std::string::npos) {
        if (Clock::now() >= until)
            return false;
        read_available(20);
    }
    return true;
}

int TerminalProcess::wait_exit(int timeoutMs) {
    if (status_ != -2)
        return status_;
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        // Reading while waiting keeps the program from stalling on a full terminal; the read after
        // the loop collects what it wrote just before ending.
        read_available(20);
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_)
            break;
        // A waitpid error or the deadline kills the child and records -1, which later calls
        // return.
        if (done < 0 || Clock::now() >= until) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            status_ = -1;
            return status_;
        }
    }
    read_available(20);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
}

} // namespace vtxtest
