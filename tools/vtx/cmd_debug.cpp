// cmd_debug.cpp - `vtx debug FILE`: a line debugger that reads its commands from standard input.
//
// The script runs on the debug session's worker; this thread reads a command only while the script
// is stopped, ended or not yet started, so the script's output and the debugger's lines keep
// their order on standard output.
#include "DebugSession.h"
#include "command.h"
#include "line_input.h"
#include "script_input.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace vtxcli {
namespace {

// Printed by debug() for --help and handed to kDebug as the command's usage text, so the command
// list here has to match the words that command() accepts.
const char kUsage[] =
    "Usage: vtx debug [--release] [--disable A,B,C] FILE\n"
    "\n"
    "Runs the script FILE under the debugger, reading commands from standard input (one a line;\n"
    "the end of the input quits). The script's output goes to standard output as with vtx run.\n"
    "Lines are lines of FILE. When the script stops, FILE:LINE and the line's text are printed.\n"
    "At a terminal the command line can be edited (Emacs keys) and Up and Down recall earlier\n"
    "commands, also those of earlier sessions ($XDG_STATE_HOME/vtx/debug_history, by default\n"
    "~/.local/state/vtx/debug_history).\n"
    "\n"
    "  break LINE, b LINE    stop at LINE (the next line with code)\n"
    "  delete LINE           remove the breakpoint at LINE\n"
    "  run, r                start the script\n"
    "  continue, c           run on to the next breakpoint\n"
    "  next, n               run to the next line, stepping over calls\n"
    "  step, s               run to the next line, stepping into calls\n"
    "  finish                run until the function returns\n"
    "  print EXPR, p EXPR    show NAME = VALUE (a char array also as quoted text)\n"
    "  set EXPR              evaluate an assignment, e.g. set x = 5\n"
    "  info locals           the parameters and locals of the current function\n"
    "  info globals          the global variables\n"
    "  backtrace, bt         the call stack\n"
    "  list                  the lines around the current line\n"
    "  quit, q               end the script and the debugger\n"
    "\n"
    "Exit status: 0, or 1 when the script ended with an error, 2 usage or file error.\n";

// Declared ahead so that debug() can pass it to script_argument before its definition further
// down.
extern const Command kDebug;

// Drives one DebugSession from lines typed on standard input. Every command that lets the script
// run calls settle() before returning, so the next prompt appears only after the script has
// stopped or ended.
class LineDebugger {
public:
    // The output handler writes the script's text straight to stdout and flushes it, so it keeps
    // its place among the lines from say(). The end handler only records the error and the failure
    // text, and settle() turns them into a message and an exit code.
    explicit LineDebugger(const ScriptFile &script)
        : script_(script), lines_(script.text),
          session_(script.engineFile, vtxhost::DebugSession::Handlers{
                                          [](std::string_view text) {
                                              std::fwrite(text.data(), 1, text.size(), stdout);
                                              std::fflush(stdout);
                                          },
                                          nullptr,
                                          [this](const std::optional<vtxhost::ScriptError> &error,
                                                 const std::string &failure) {
                                              // Only stored here: settle() reports them once
                                              // waitWhileRunning returns Ended.
                                              endError_ = error;
                                              endFailure_ = failure;
                                          }}) {}

    // The loop ends at the end of the input or when command() returns false for quit. stop() and
    // settle() then report a run that is still going exactly once, and ended_ suppresses a second
    // message if it had already ended.
    int run() {
        // History is kept under the name "debug_history" and each command is prompted with "(vtx)
        // ".
        LineInput input("debug_history", "(vtx) ");
        std::string line;
        while (input.read(line) && command(line)) {
        }
        session_.stop();
        settle();
        return exitCode_;
    }

private:
    // False when the debugger should end.
    bool command(const std::string &text) {
        // The first word is the command and rest is the remainder with its leading blanks removed.
        // For example, "p   x + 1" gives word "p" and rest "x + 1". Trailing blanks stay, so "info
        // locals " with a trailing space is not matched.
        std::istringstream in(text);
        std::string word;
        in >> word;
        std::string rest;
        std::getline(in, rest);
        rest.erase(0, rest.find_first_not_of(" \t"));
        // A blank or all-whitespace line does nothing and keeps the debugger running.
        if (word.empty())
            return true;
        if (word == "quit" || word == "q")
            return false;
        if (word == "break" || word == "b" || word == "delete") {
            // break, b and delete share the line-number check, and only "delete" removes.
            breakpoint(word == "delete", rest);
        } else if (word == "run" || word == "r") {
            // start() returns false once the script has been started, and only a successful start
            // waits for the first stop or the end.
            if (!session_.start())
                say("The script has already been started.");
            else
                settle();
        } else if (word == "continue" || word == "c") {
            resume(vtxhost::Resume::Continue);
        } else if (word == "next" || word == "n") {
            resume(vtxhost::Resume::StepOver);
        } else if (word == "step" || word == "s") {
            resume(vtxhost::Resume::StepInto);
        } else if (word == "finish") {
            resume(vtxhost::Resume::StepOut);
        } else if (word == "print" || word == "p" || word == "set") {
            print(rest, word == "set");
        } else if (word == "info" && (rest == "locals" || rest == "globals")) {
            // Frame 0 gives the current function's variables and -1 the globals, the same mapping
            // print() searches.
            if (stopped())
                for (const vtxhost::DebugVariableInfo &v : session_.variables(rest == "locals" ? 0 : -1))
                    say(v.name + " = " + v.shown);
        } else if (word == "backtrace" || word == "bt") {
            if (stopped()) {
                const std::vector<vtxhost::DebugFrameInfo> frames = session_.frames();
                // Frames are numbered from 0 in the order frames() returns them, each printed as
                // "#K FUNCTION at FILE:LINE".
                for (size_t k = 0; k < frames.size(); ++k) {
                    // Appended piece by piece: GCC 12 misreads a literal plus a temporary (-Wrestrict).
                    std::string text = "#";
                    text += std::to_string(k);
                    text += ' ';
                    text += frames[k].function;
                    text += " at ";
                    text += script_.name;
                    text += ':';
                    text += std::to_string(frames[k].line);
                    say(text);
                }
            }
        } else if (word == "list") {
            list();
        } else {
            say("Unknown command \"" + word + "\"; vtx debug --help lists the commands.");
        }
        return true;
    }

    // strtol must consume the whole argument. The empty check is needed because strtol on ""
    // leaves end at the start, where *end is already '\0'. With a 40-line file, "41", "0" and
    // "12x" are all rejected.
    void breakpoint(bool remove, const std::string &arg) {
        char *end = nullptr;
        const long line = std::strtol(arg.c_str(), &end, 10);
        if (arg.empty() || *end != '\0' || line < 1 || line > lines_.count()) {
            say("A line number from 1 to " + std::to_string(lines_.count()) + " is expected.");
            return;
        }
        // The set holds every requested line, and erasing a line that is not there changes
        // nothing. The whole set is sent afterwards, so the session always receives the complete
        // list.
        if (remove)
            lines.erase(static_cast<int32_t>(line));
        else
            lines.insert(static_cast<int32_t>(line));
        // Copied from the std::set, so wanted is ascending and has no duplicates.
        const std::vector<int32_t> wanted(lines.begin(), lines.end());
        // The result is read position by position against wanted. An entry is the line where that
        // breakpoint was placed, or 0 when no code follows.
        const std::vector<int32_t> placed = session_.setBreakpoints(wanted);
        if (remove)
            return;
        // The line is always found because it was just inserted. For example, with breakpoints {3,
        // 10, 20}, "break 10" gives at = 1, and placed[1] = 11 prints "Breakpoint at FILE:11".
        const auto at = std::find(wanted.begin(), wanted.end(), static_cast<int32_t>(line)) - wanted.begin();
        const int32_t where = placed[static_cast<size_t>(at)];
        if (where == 0)
            say("No code at or after line " + std::to_string(line) + ".");
        else
            say("Breakpoint at " + script_.name + ":" + std::to_string(where));
    }

    // The message is printed here, so callers simply return when this is false.
    bool stopped() {
        if (session_.state() == vtxhost::DebugSession::State::Stopped)
            return true;
        say("The script is not stopped.");
        return false;
    }

    // Resuming is only allowed from Stopped. Before run or after the end, the command only prints
    // the not-stopped message.
    void resume(vtxhost::Resume how) {
        if (!stopped())
            return;
        session_.resume(how);
        settle();
    }

    // Waits until the script stops or ends and says where it stands.
    void settle() {
        // Blocks until the worker stops or ends. The flush makes the script's output written
        // before the stop appear ahead of the location lines.
        const vtxhost::DebugSession::State state = session_.waitWhileRunning();
        std::fflush(stdout);
        if (state == vtxhost::DebugSession::State::Stopped) {
            const vtxhost::DebugStop &stop = session_.lastStop();
            // Kept for list(), which centres on it and marks it with "=>".
            current_ = stop.line;
            if (stop.error) {
                // A stop caused by a script error shows the error text after FILE:LINE.
                say(script_.name + ":" + std::to_string(stop.line) + ": " + vtxhost::ErrorText(*stop.error));
            } else {
                say(script_.name + ":" + std::to_string(stop.line));
            }
            say(std::to_string(stop.line) + "\t" + lines_.line(stop.line));
        } else if (state == vtxhost::DebugSession::State::Ended && !ended_) {
            ended_ = true;
            current_ = 0;
            // A failure text without a script error means the script could not run at all, which
            // gives exit status 2. An end error numbered 25 is reported as a stop and leaves the
            // exit status as it was, while any other end error gives 1.
            if (!endFailure_.empty() && !endError_) {
                say("The script could not run: " + endFailure_);
                exitCode_ = kExitUsage;
            } else if (endError_ && endError_->number != 25) {
                say("The script ended with " + vtxhost::ErrorText(*endError_) + ".");
                exitCode_ = kExitScriptError;
            } else {
                say(endError_ ? "The script was stopped." : "The script ended.");
            }
        }
    }

    void print(const std::string &expression, bool write) {
        if (expression.empty()) {
            say("An expression is expected.");
            return;
        }
        // An empty expression is reported before the state check, so it gets its own message even
        // when the script is not stopped.
        if (!stopped())
            return;
        // A variable by its name shows as info shows it (arrays with their elements).
        for (const int32_t frame : {0, -1})
            for (const vtxhost::DebugVariableInfo &v : session_.variables(frame))
                if (!write && v.name == expression) {
                    say(v.name + " = " + v.shown);
                    return;
                }
        // Otherwise the text is evaluated in frame 0, and with write set it may assign.
        const vtxhost::EvaluationResult r = session_.evaluate(0, expression, write);
        // An assignment shows what it stored, under the name it stored into.
        std::string name = expression;
        // For set, the shown name is the text before the first '=' with its trailing blanks
        // trimmed. For example, "set x = 5" shows "x = " followed by the stored value. On failure
        // only the session's message is printed.
        if (const size_t equals = name.find('='); write && equals != std::string::npos)
            name.erase(name.find_last_not_of(" \t", equals - 1) + 1);
        say(r.ok ? name + " = " + r.shown : r.shown);
    }

    void list() {
        const int32_t centre = current_ > 0 ? current_ : 1;
        const int32_t first = std::max(1, centre - 5), last = std::min(lines_.count(), centre + 5);
        for (int32_t n = first; n <= last; ++n)
            say((n == current_ ? "=> " : "   ") + std::to_string(n) + "\t" + lines_.line(n));
    }

    // Each message is one line flushed at once, like the script's output in the handler.
    static void say(const std::string &text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

    const ScriptFile &script_;
    TextLines lines_;
    // The lines as the user asked for them, not where the session placed them, and always sent
    // whole to setBreakpoints.
    std::set<int32_t> lines;
    std::optional<vtxhost::ScriptError> endError_;
    std::string endFailure_;
    bool ended_ = false;
    int32_t current_ = 0;
    int exitCode_ = kExitOk;
    vtxhost::DebugSession session_;   // last: its worker ends before the rest goes
};

int debug(const std::vector<std::string> &argsIn) {
    if (wants_help(argsIn)) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    int exitCode = kExitOk;
    // script_argument sets exitCode and returns an empty engineFile on a usage or file error.
    ScriptFile script = script_argument(kDebug, argsIn, exitCode);
    if (script.engineFile.empty())
        return exitCode;
    LineDebugger debugger(script);
    return debugger.run();
}

// Registered during static initialisation through CommandRegistration.
const Command kDebug{"debug", "run a script under the line debugger (commands on standard input)", kUsage, debug};
const CommandRegistration registration(kDebug);

} // namespace
} // namespace vtxcli
