// modsim_process.cpp - the module stand-in vtx-modsim running beside a test.
#include "modsim_process.h"

#include "process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace vtxtest {

namespace {

std::vector<char *> argv_of(const std::string &path, const std::vector<std::string> &args) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

int wait_status(pid_t pid, int limitMs) {
    int status = 0;
    for (int waited = 0;; waited += 10) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0)
            return -1;
        if (waited >= limitMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

static std::string link_target(const std::string &link) {
    char target[4096];
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    return n < 0 ? std::string() : std::string(target, static_cast<size_t>(n));
}

Modsim::Modsim(int port, const std::vector<std::string> &options, const std::string &outputFile, bool keepOldLink) {
    std::vector<std::string> args = {"--port", std::to_string(port)};
    args.insert(args.end(), options.begin(), options.end());
    const char *dir = std::getenv("VTX_PORT_DIR");
    const std::string link = std::string(dir ? dir : "") + "/COM" + std::to_string(port);
    const std::string oldTarget = keepOldLink ? link_target(link) : std::string();
    struct stat info;
    // A terminal that is gone may come back under its number: then the link lives again.
    const bool oldAlive = !oldTarget.empty() && stat(oldTarget.c_str(), &info) == 0;
    if (!keepOldLink)
        unlink(link.c_str());

    const std::string program = modsim_program();
    std::vector<char *> argv = argv_of(program, args);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // A test that dies (a crash, a sanitizer's abort) takes its stand-in with it: the
        // stand-in's standard error is the test runner's pipe, which it would hold open until
        // the runner's timeout. Only calls that are safe after a fork, up to the exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0)
            _exit(127);
        if (in > STDERR_FILENO)
            close(in);
        if (out > STDERR_FILENO)
            close(out);
        execve(program.c_str(), argv.data(), environ);
        _exit(127);
    }
    if (pid < 0)
        return;
    pid_ = pid;
    // Up to 20 s for the link (the stand-in starts slowly under sanitizers on a busy machine).
    for (int i = 0; i < 2000; ++i) {
        const std::string target = link_target(link);
        if (!target.empty() && (target != oldTarget || (!oldAlive && stat(link.c_str(), &info) == 0)))
            return;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
}

Modsim::~Modsim() { stop(); }

int Modsim::stop() {
    if (pid_ <= 0)
        return -1;
    kill(pid_, SIGTERM);
    int status = wait_status(pid_, 10000);
    pid_ = -1;
    return status;
}

} // namespace vtxtest
