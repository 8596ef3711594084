// cmd_console.cpp - `vtx console` (also `vtx monitor`): an interactive AT terminal on the port.
#include "command.h"
#include "device_options.h"
#include "line_input.h"

#include "ATCommands.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace vtxcli {
namespace {

using Clock = std::chrono::steady_clock;

// A std::string so that the shared port help can be spliced in. Both commands point into it, which
// works because it is initialized before them in this file.
const std::string kUsage = std::string(
    "Usage: vtx console [-p N|PATH] [-b RATE] [-t SECONDS] [--log FILE]\n"
    "       vtx monitor ...   (the same)\n"
    "\n"
    "An interactive AT terminal on the port: each line typed is sent to the module with a carriage\n"
    "return, and its reply is shown line by line without the echo. Whatever the module sends by\n"
    "itself (RING, +CMTI: ..., the output of a script that writes to the line) is shown as it\n"
    "arrives. The line can be edited (Left, Right, Home, End, Backspace, Delete, Ctrl-A, Ctrl-E,\n"
    "Ctrl-K, Ctrl-U and the other Emacs keys) and earlier lines recalled with Up and Down, those of\n"
    "earlier sessions too ($XDG_STATE_HOME/vtx/console_history, by default\n"
    "~/.local/state/vtx/console_history). Ctrl-D on an empty line ends the console, Ctrl-C too.\n"
    "When standard input is not a terminal, its lines are sent one by one.\n"
    "The library keeps the first 32 bytes of a reply; a longer reply is shown cut, with a note.\n"
    "\n"
    "Options:\n") + kDevicePortHelp +
    "  -t, --timeout S   seconds to wait for each reply's final line (default 0: one second)\n"
    "  --log FILE        append the session to FILE: each command after \"> \", then what came\n"
    "\n"
    "Exit status: 0 ended with Ctrl-D or at the end of the input, 1 the port could not be opened,\n"
    "2 usage error, 130 ended with Ctrl-C.\n";

int run(const std::vector<std::string> &args);
// console and monitor share one usage text and one run function, so usage errors in run always
// name console.
const Command kConsole{"console", "an interactive AT terminal on the port (line editing, history)", kUsage.c_str(), run};
const Command kMonitor{"monitor", "the same as console", kUsage.c_str(), run};
CommandRegistration registerConsole(kConsole);
CommandRegistration registerMonitor(kMonitor);

// Set by the SIGINT handler and read by the main loop. volatile sig_atomic_t is the type a handler
// may write.
volatile std::sig_atomic_t g_interrupted = 0;
void on_interrupt(int) { g_interrupted = 1; }

// Ties the line editor to the output: every text shown goes above the prompt and, with --log, into
// the log.
class Session {
public:
    Session(LineInput &input, FILE *log) : input_(input), log_(log) {}

    // Shows lines above the prompt line, and logs them.
    void show(const std::string &text) {
        // Hides the prompt line first, so module output and the line being edited do not mix on
        // screen.
        input_.hide();
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
        if (log_) {
            std::fputs(text.c_str(), log_);
            std::fflush(log_);
        }
        input_.show();
    }

    void command(const std::string &line, int timeout) {
        // The command is logged before the exchange, so the log shows it ahead of its reply.
        if (log_)
            std::fprintf(log_, "> %s\n", line.c_str());
        const vtxhost::ATReply reply = vtxhost::ATCommandExchange(line, timeout);
        std::string text;
        for (const std::string &l : reply.lines)
            text += l + "\n";
        // A cut reply gets only the cut note, even when its result also marks a missing final
        // line.
        if (reply.cut)
            text += "(the reply was cut at 32 bytes: the library keeps no more of a reply)\n";
        else if (reply.result == 19)
            text += reply.lines.empty() ? "(no reply)\n" : "(no final line OK or ERROR)\n";
        show(text);
    }

    // Takes what the module sent by itself; whole lines are shown at once, a line's start after a
    // short quiet time.
    void poll_unsolicited() {
        // Carriage returns are dropped and the rest is kept in pending_ across calls, because a
        // line may arrive in pieces.
        const std::string got = vtxhost::ATChannelTake(0);
        const auto now = Clock::now();
        for (char c : got)
            if (c != '\r')
                pending_ += c;
        if (!got.empty())
            lastByte_ = now;
        // Everything up to the last line feed is complete and is shown now; the tail stays
        // pending.
        const size_t end = pending_.rfind('\n');
        std::string text;
        if (end != std::string::npos) {
            text = pending_.substr(0, end + 1);
            pending_.erase(0, end + 1);
        }
        // An unfinished line is shown, with a line feed added, once 300 ms have passed since the
        // last byte. lastByte_ moves only when bytes arrive, so such a line is not held back
        // forever.
        if (!pending_.empty() && now - lastByte_ > std::chrono::milliseconds(300)) {
            text += pending_ + "\n";
            pending_.clear();
        }
        // The blank line before each unsolicited result code says nothing.
        std::string shown;
        // Every line in text ends with a line feed, so find never returns npos here. Empty lines
        // are dropped: for "RING\n\n+CMTI: 1\n" two lines are shown.
        size_t start = 0;
        while (start < text.size()) {
            const size_t newline = text.find('\n', start);
            const std::string line = text.substr(start, newline - start);
            if (!line.empty())
                shown += line + "\n";
            start = newline + 1;
        }
        if (!shown.empty())
            show(shown);
    }

private:
    LineInput &input_;
    FILE *log_;
    std::string pending_;
    // Starts at construction, so a partial line is timed from the session's start until bytes
    // arrive.
    Clock::time_point lastByte_ = Clock::now();
};

int run(const std::vector<std::string> &given) {
    std::vector<std::string> args = given;
    DeviceOptions options;
    std::string error, logName;
    bool logGiven = false;
    // take_value removes --log and its value; an error from either parser is reported as a usage
    // error.
    if (!take_device_options(args, options, error, true) || !take_value(args, "--log", logName, logGiven, error))
        return usage_error(kConsole, error);
    if (!args.empty())
        return usage_error(kConsole, "unexpected argument '" + args.front() + "'");
    FILE *log = nullptr;
    // The log is opened in append mode before the port, so a bad log name fails without touching
    // the device.
    if (logGiven && !(log = std::fopen(logName.c_str(), "a"))) {
        std::fprintf(stderr, "vtx console: cannot open the log %s: %s\n", logName.c_str(), std::strerror(errno));
        return kExitUsage;
    }
    // No probe: the console shows whatever the module does, also when it does not answer "at".
    if (!open_device(options, false)) {
        if (log)
            std::fclose(log);
        return kExitDeviceFailure;
    }
    if (log) {
        const std::time_t now = std::time(nullptr);
        char when[64];
        // One header line per session records the port, the rate and the local time, so appended
        // sessions can be told apart.
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
        std::fprintf(log, "# vtx console on %s at %s baud, %s\n", options.label().c_str(), options.baud.c_str(), when);
    }
    // The handler only sets the flag. The 50 ms poll below bounds how long the loop takes to see
    // it.
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    int status = kExitOk;
    {
        // The history file name and the prompt. It sits inside this scope, so the editor and the
        // session are gone before the channel is destroyed and the log is closed.
        LineInput input("console_history", "AT> ");
        Session session(input, log);
        // Only a terminal gets the greeting and line editing; piped input is read as plain bytes
        // below.
        if (input.interactive()) {
            std::fprintf(stderr, "Connected to %s at %s baud. Type AT commands; Ctrl-D ends.\r\n",
                         options.label().c_str(), options.baud.c_str());
            input.start();
        }
        std::string piped;   // the start of a line from a pipe
        for (bool open = true; open && !g_interrupted;) {
            pollfd ready{STDIN_FILENO, POLLIN, 0};
            // A timeout, an interrupted poll or no input event means it is time to collect
            // unsolicited output. So module output is shown between keys, not while a key is
            // waiting.
            if (poll(&ready, 1, 50) <= 0 || !(ready.revents & (POLLIN | POLLHUP | POLLERR))) {
                session.poll_unsolicited();
                continue;
            }
            if (input.interactive()) {
                if (ready.revents & (POLLHUP | POLLERR))
                    break;   // the terminal is gone: its reads would fail at once, forever
                std::string line;
                // Takes one key at a time. A line comes back only when Enter completes it, and
                // empty lines are not sent.
                switch (input.take_key(line)) {
                case LineInput::Event::Line:
                    if (!line.empty())
                        session.command(line, options.timeout);
                    break;
                case LineInput::Event::EndOfInput: open = false; break;
                case LineInput::Event::None: break;
                }
                continue;
            }
            char bytes[256];
            const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
            // End of input or a read error ends the loop, after any last unterminated line is
            // sent.
            if (n <= 0) {
                if (!piped.empty())
                    session.command(piped, options.timeout);   // a last line without its line feed
                break;
            }
            for (ssize_t i = 0; i < n; ++i) {
                // CR and LF both end a line, and empty pieces are skipped. So "AT\r\nATI\n" sends
                // AT and ATI: two commands, no empty one.
                if (bytes[i] != '\r' && bytes[i] != '\n') {
                    piped += bytes[i];
                } else if (!piped.empty()) {
                    session.command(piped, options.timeout);
                    piped.clear();
                }
            }
        }
        // Clears the prompt line before the console ends.
        input.hide();
        // Ctrl-C takes precedence over a normal end; kExitInterrupted is the 130 of the usage.
        if (g_interrupted)
            status = kExitInterrupted;
    }
    vtxhost::ATCommandDestroy();
    if (log)
        std::fclose(log);
    return status;
}

} // namespace
} // namespace vtxcli
