/*
 * Runs a program with posix_spawn, its standard input opened on /dev/null and its output and error
 * redirected into files of a temporary directory. It then polls waitpid every 5 ms until the
 * program ends or the time limit passes, in which case it is killed with SIGKILL. The two files
 * are read only after the child has ended, and the directory is removed when run_program returns.
 */
#include "run_program.h"
#include "temp_dir.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace vtxtest {

ProgramResult run_program(const std::string &program, const std::vector<std::string> &args, int timeoutSeconds) {
    TempDir dir;
    const std::string outPath = dir.file("stdout");
    const std::string errPath = dir.file("stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A start failure throws instead of returning a result.
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    ProgramResult result;
    // A signal, including the SIGKILL at the time limit, gives -1; output written before the kill
    // is still returned.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(outPath);
    result.err = read_file(errPath);
    return result;
}

std::string vtx_program() { return std::string(VTX_BINARY_DIR) + "/tools/vtx/vtx"; }

} // namespace vtxtest
