// main.cpp - vtx-modsim: a stand-in for the GSM module on a pseudo-terminal.
#include "line_pacer.h"
#include "module_dialogue.h"
#include "module_state.h"
#include "options.h"
#include "pty_link.h"
#include "script_runner.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {

int g_signalPipe[2] = {-1, -1};

void on_signal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(g_signalPipe[1], &byte, 1);
}

bool install_signals() {
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    using namespace modsim;
    Options options;
    if (int parsed = parse_options(argc, argv, options))
        return parsed == 2 ? 0 : 2;
    if (!install_signals())
        return 1;

    FILE *logFile = nullptr;
    if (!options.logFile.empty() && !(logFile = std::fopen(options.logFile.c_str(), "a"))) {
        std::fprintf(stderr, "vtx-modsim: cannot open log %s\n", options.logFile.c_str());
        return 1;
    }
    auto log = [logFile](const std::string &line) {
        if (logFile) {
            std::fprintf(logFile, "%s\n", line.c_str());
            std::fflush(logFile);
        }
    };

    ModuleState state;
    if (!options.stateFile.empty() && access(options.stateFile.c_str(), F_OK) == 0 && !state.load(options.stateFile))
        std::fprintf(stderr, "vtx-modsim: %s is not a state file; starting with empty slots\n", options.stateFile.c_str());
    auto save = [&] {
        if (!options.stateFile.empty() && !state.save(options.stateFile))
            std::fprintf(stderr, "vtx-modsim: cannot write %s\n", options.stateFile.c_str());
    };

    PtyLink pty;
    if (!pty.open(options.port))
        return 1;
    ScriptRunner runner;
    ModuleDialogue dialogue(options, state, runner, log, save);
    LinePacer pacer(options.pace ? options.baud : 0);
    std::fprintf(stderr, "vtx-modsim: COM%d is %s (model %s)\n", options.port, pty.terminal().c_str(),
                 options.model.c_str());
    dialogue.start_up();

    uint8_t buffer[4096];
    std::string out;
    std::string printed;        // the script's output not yet taken by the line
    bool outputOnLine = false;  // script output was written since the last command came
    const auto every = std::chrono::milliseconds(options.unsolicitedEveryMs);
    auto nextUnsolicited = ModuleDialogue::Clock::now() + every;
    for (;;) {
        pollfd fds[2] = {{pty.master(), POLLIN, 0}, {g_signalPipe[0], POLLIN, 0}};
        int ready = poll(fds, 2, 100);
        if (ready > 0 && fds[1].revents)
            break;
        // The script's output goes out as the line takes it, as a module's serial port sends it: a
        // script that prints while nobody reads never holds up the dialogue. It is not mixed into a
        // transfer's packets, and only the newest output is kept while it waits. It goes before a
        // command that came meanwhile is read, so that it counts as printed before that command.
        if (options.lineOutput && !dialogue.receiving()) {
            printed += runner.take_output();
            if (printed.size() > ScriptRunner::kOutputLimit)
                printed.erase(0, printed.size() - ScriptRunner::kOutputLimit);
            const ssize_t sent = printed.empty() ? 0 : write(pty.master(), printed.data(), printed.size());
            if (sent > 0) {
                printed.erase(0, static_cast<size_t>(sent));
                outputOnLine = true;
            }
        } else if (!options.lineOutput) {
            runner.take_output();
        }
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            ssize_t got = read(pty.master(), buffer, sizeof buffer);
            if (got > 0) {
                // Script output nobody read before this command is lost, as on a real line: the
                // program that sends the command (perhaps one that just opened the port) reads its
                // reply, not what was printed while no one listened.
                if (std::exchange(outputOnLine, false))
                    tcflush(pty.slave(), TCIFLUSH);
                pacer.receive(static_cast<size_t>(got));
                dialogue.feed(buffer, static_cast<size_t>(got), out, ModuleDialogue::Clock::now());
            }
        } else if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR))) {
            usleep(10000);
        }
        const auto now = ModuleDialogue::Clock::now();
        dialogue.tick(out, now);
        if (options.unsolicitedEveryMs > 0 && now >= nextUnsolicited) {
            nextUnsolicited = now + every;
            if (!dialogue.receiving())
                out += "\r\n" + options.unsolicited + "\r\n";
        }
        if (!out.empty()) {
            pacer.send(pty.master(), out);
            out.clear();
        }
    }
    runner.stop();
    pty.remove_link();
    if (logFile)
        std::fclose(logFile);
    return 0;
}
