/*
 * Runs a project program as a child and collects what it prints. run_process forks, connects three
 * pipes to the child's standard streams and lets exec_program replace the child with the program.
 * The parent writes and closes standard input, then polls both output pipes every 20 ms. From that
 * same loop it sends the optional interrupt and the SIGKILL time limit, and it reaps the child
 * once both pipes reach end of file.
 */
#include "process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

extern char **environ;

namespace vtxtest {

std::string vtx_program() { return std::string(VTX_BINARY_DIR) + "/tools/vtx/vtx"; }
std::string modsim_program() { return std::string(VTX_BINARY_DIR) + "/tools/modsim/vtx-modsim"; }

// argv and envp point into the given strings. execve uses the path as given, and _exit(127) runs
// only when execve fails.
void exec_program(const std::string &program, const std::vector<std::string> &args, std::vector<std::string> &env) {
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
}

ProcessResult run_process(const std::string &program, const std::vector<std::string> &args,
                          const ProcessOptions &options) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
        return {};
    std::vector<std::string> envStrings;
    for (char **e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), options.env.begin(), options.env.end());

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // Only descriptors 0 to 2 stay open in the child, so the program sees end of file on its
        // input once the parent closes in[1].
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0)
            _exit(126);
        exec_program(program, args, envStrings);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // With SIGPIPE ignored, writing to a child that already ended returns an error instead of
    // ending the test process.
    signal(SIGPIPE, SIG_IGN);
    if (!options.input.empty())
        (void)!write(in[1], options.input.data(), options.input.size());
    close(in[1]);

    ProcessResult result;
    const auto start = std::chrono::steady_clock::now();
    bool interrupted = false, killed = false;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        const long elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (!interrupted && options.interruptAfterMs >= 0 && elapsed >= options.interruptAfterMs) {
            kill(pid, options.interruptSignal);
            interrupted = true;
        }
        // Each signal is sent at most once; after SIGKILL the loop keeps reading until both pipes
        // close.
        if (!killed && elapsed >= options.timeoutMs) {
            kill(pid, SIGKILL);
            killed = true;
        }
        if (poll(fds, 2, 20) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                // A negative fd makes poll skip that entry on later passes.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

} // namespace vtxtest
