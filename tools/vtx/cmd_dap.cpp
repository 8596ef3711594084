// cmd_dap.cpp - `vtx dap`: a Debug Adapter Protocol server on standard input and output.
//
// A thin translation: requests become calls of the debug session (DebugSession.h), its stops,
// output and end become events. Requests are answered in order on this thread; events come from
// the session's worker as they happen, through the one writer of the message stream.
#include "DebugSession.h"
#include "command.h"
#include "message_stream.h"
#include "script_input.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>

namespace vtxcli {
namespace {

using nlohmann::json;

// An optional member: absent or null (as some clients send what they leave out) gives the fallback.
template <typename T>
T optional(const json &object, const char *name, T fallback) {
    // A member present with the wrong type makes get throw json::exception, which handle turns
    // into a failed response.
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? fallback : it->template get<T>();
}

const char kUsage[] =
    "Usage: vtx dap\n"
    "\n"
    "A Debug Adapter Protocol server on standard input and output, for editors that debug with\n"
    "their own windows (VS Code, Neovim, Emacs). One session per process: \"launch\" takes\n"
    "  program   the script (.sc, built first; or a built file)\n"
    "  release   true: drop every debug statement (default false)\n"
    "  disable   the debug statement classes to drop, e.g. \"A,C\"\n"
    "Lines are lines of the program's source. Script output arrives as output events, a script\n"
    "error as a stop with reason \"exception\".\n";

// Declared ahead so that dap can name it in its usage error; it is defined at the end of the file.
extern const Command kDap;

// Holds the process's one launch and debug session. It turns each request into a response and the
// session's callbacks into events, all through the one MessageStream.
class Adapter {
public:
    explicit Adapter(MessageStream &stream) : stream_(stream) {}

    // False after the request that ends the session.
    bool handle(const json &request) {
        // A request without a command gets an empty name and is refused as not supported.
        // Arguments that are missing or not an object become an empty object, so every handler can
        // look up members.
        const std::string command = request.value("command", "");
        const json args = request.contains("arguments") && request["arguments"].is_object() ? request["arguments"] : json::object();
        // A wrong-typed member inside any handler fails only that request, and the adapter keeps
        // serving.
        try {
            return dispatch(request, command, args);
        } catch (const json::exception &e) {
            fail(request, std::string("bad arguments: ") + e.what());
            return true;
        }
    }

    // dap calls this before closing the protocol descriptor, so the session goes while the stream
    // its handlers write to is still open.
    void end() { session_.reset(); }

private:
    bool dispatch(const json &request, const std::string &command, const json &args) {
        if (command == "initialize") {
            reply(request, {{"supportsConfigurationDoneRequest", true},
                            {"supportsSetVariable", true},
                            {"supportsEvaluateForHovers", true},
                            {"supportsTerminateRequest", true}});
            // The response goes out before the initialized event.
            event("initialized");
        } else if (command == "launch") {
            launch(request, args);
        } else if (command == "setBreakpoints") {
            setBreakpoints(request, args);
        } else if (command == "setExceptionBreakpoints") {
            reply(request, {{"breakpoints", json::array()}});
        } else if (command == "configurationDone") {
            // The session built by launch starts only here, so breakpoints sent between launch and
            // this request are in place before the script runs.
            reply(request);
            if (session_)
                session_->start();
        } else if (command == "threads") {
            reply(request, {{"threads", json::array({{{"id", 1}, {"name", "main"}}})}});
        } else if (command == "stackTrace") {
            stackTrace(request);
        } else if (command == "scopes") {
            scopes(request, args);
        } else if (command == "variables") {
            variables(request, args);
        } else if (command == "evaluate") {
            evaluate(request, args);
        } else if (command == "setVariable") {
            setVariable(request, args);
        } else if (command == "continue" || command == "next" || command == "stepIn" || command == "stepOut") {
            // The comma operator sends the failure and still returns true, so the adapter keeps
            // serving.
            if (!session_)
                return fail(request, "no program is running"), true;
            // Variable references hold only for one stop; they are numbered afresh after it.
            references_.clear();
            const vtxhost::Resume how = command == "continue" ? vtxhost::Resume::Continue
                                          : command == "next"   ? vtxhost::Resume::StepOver
                                          : command == "stepIn" ? vtxhost::Resume::StepInto
                                                                : vtxhost::Resume::StepOut;
            // Answered before resuming, so the response precedes any stopped event the session's
            // worker sends next.
            reply(request, command == "continue" ? json{{"allThreadsContinued", true}} : json());
            session_->resume(how);
        } else if (command == "pause") {
            if (session_)
                session_->pause();
            reply(request);
        } else if (command == "terminate") {
            if (session_)
                session_->stop();
            reply(request);
        } else if (command == "disconnect") {
            if (session_)
                session_->stop();
            reply(request);
            // The only request that ends the read loop in dap.
            return false;
        } else {
            fail(request, "\"" + command + "\" is not supported");
        }
        return true;
    }

    void launch(const json &request, const json &args) {
        // One session per process: a second launch is refused.
        if (session_)
            return fail(request, "a program was launched already");
        const std::string program = optional(args, "program", std::string());
        if (program.empty())
            return fail(request, "launch needs \"program\": the script to debug");
        BuildOptions options;
        options.release = optional(args, "release", false);
        const std::string disable = optional(args, "disable", std::string());
        // An empty disable leaves every class enabled. A bad list is refused before anything is
        // built.
        if (!disable.empty() && !parse_disable_classes(disable, options))
            return fail(request, "\"disable\" takes the classes A, B and C separated by commas, not '" + disable + "'");
        int exitCode = 0;
        // Kept for the whole session because the ended handler reads its name later. exitCode is
        // not used; the failure message points to standard error instead.
        script_ = std::make_unique<ScriptFile>(prepare_script(program, options, BuiltFilePlace::AnyWritable, exitCode));
        if (script_->engineFile.empty())
            return fail(request, "cannot build " + program + " (see the adapter's standard error)");
        // With noDebug the session is still made, but it gets no breakpoints, neither here nor in
        // later setBreakpoints requests.
        noDebug_ = optional(args, "noDebug", false);
        vtxhost::DebugSession::Handlers handlers;
        // These handlers run on the session's worker, so all they send goes through event and the
        // atomic seq_.
        handlers.output = [this](std::string_view text) {
            event("output", {{"category", "stdout"}, {"output", std::string(text)}});
        };
        handlers.stopped = [this](const vtxhost::DebugStop &stop) { stopped(stop); };
        // Sets the exit code: 2 for a failure without a script error, 1 for a script error other
        // than number 25, and otherwise 0. Number 25 is included in the 0 case and gets no
        // message.
        handlers.ended = [this](const std::optional<vtxhost::ScriptError> &error, const std::string &failure) {
            int code = 0;
            if (!failure.empty() && !error) {
                event("output", {{"category", "stderr"}, {"output", failure + "\n"}});
                code = 2;
            } else if (error && error->number != 25) {
                event("output", {{"category", "stderr"},
                                 {"output", vtxhost::DescribeScriptError(script_->name, *error) + "\n"}});
                code = 1;
            }
            event("exited", {{"exitCode", code}});
            event("terminated");
        };
        session_ = std::make_unique<vtxhost::DebugSession>(script_->engineFile, std::move(handlers));
        // Lines requested before the launch are handed to the session now.
        if (!noDebug_)
            session_->setBreakpoints(requestedLines_);
        reply(request);
    }

    void setBreakpoints(const json &request, const json &args) {
        std::vector<int32_t> lines;
        for (const json &b : optional(args, "breakpoints", json::array()))
            lines.push_back(optional(b, "line", 0));
        // Remembered so that launch applies the latest list.
        requestedLines_ = lines;
        // Before the launch the lines are taken as they are; the build maps them at the launch.
        std::vector<int32_t> placed = lines;
        if (session_ && !noDebug_)
            placed = session_->setBreakpoints(lines);
        json out = json::array();
        for (const int32_t line : placed) {
            json b = {{"verified", line > 0}};
            if (line > 0)
                b["line"] = line;
            out.push_back(b);
        }
        reply(request, {{"breakpoints", out}});
    }

    void stopped(const vtxhost::DebugStop &stop) {
        // Indexed by the stop reason, so the reason's values must run from 0 to 3 in this order.
        static const char *const kReasons[] = {"breakpoint", "step", "pause", "exception"};
        json body = {{"reason", kReasons[static_cast<int>(stop.reason)]}, {"threadId", 1}, {"allThreadsStopped", true}};
        // For a script error the client gets the full error text and the error's meaning.
        if (stop.error) {
            body["description"] = vtxhost::ErrorText(*stop.error);
            body["text"] = stop.error->meaning;
        }
        event("stopped", body);
    }

    void stackTrace(const json &request) {
        json frames = json::array();
        if (session_) {
            const std::vector<vtxhost::DebugFrameInfo> list = session_->frames();
            // Frame ids start at 1 so that scopes can subtract one to get the index. The source
            // name is the part after the last '/': "dir/test.sc" gives "test.sc". With no '/',
            // npos plus one wraps to 0 and the whole name is used.
            for (size_t k = 0; k < list.size(); ++k)
                frames.push_back({{"id", k + 1},
                                  {"name", list[k].function},
                                  {"line", list[k].line},
                                  {"column", 1},
                                  {"source", {{"name", script_->name.substr(script_->name.find_last_of('/') + 1)},
                                              {"path", script_->name}}}});
        }
        const size_t total = frames.size();
        reply(request, {{"stackFrames", frames}, {"totalFrames", total}});
    }

    // Variables references: one per scope and per array shown since the last resume.
    struct Reference {
        int32_t frame;      // -1: globals
        int32_t variable;   // an array's index among the scope's variables; -1: the scope itself
    };
    // Returns the position plus one, so references start at 1 and 0 can mean no children. The list
    // grows with each scopes and variables request until a resume clears it.
    int32_t reference(int32_t frame, int32_t variable) {
        references_.push_back({frame, variable});
        return static_cast<int32_t>(references_.size());
    }
    const Reference *lookup(const json &args) const {
        const int64_t ref = optional(args, "variablesReference", int64_t{0});
        // Rejects 0, negatives, and numbers beyond the current list, such as ones from before the
        // last resume.
        if (ref < 1 || static_cast<size_t>(ref) > references_.size())
            return nullptr;
        return &references_[static_cast<size_t>(ref) - 1];
    }

    void scopes(const json &request, const json &args) {
        // frameId defaults to 1, the top frame. Each request adds two references: Locals for the
        // frame, and Globals as frame -1.
        const int32_t frame = optional(args, "frameId", 1) - 1;
        reply(request, {{"scopes", json::array({{{"name", "Locals"}, {"variablesReference", reference(frame, -1)}, {"expensive", false}},
                                                {{"name", "Globals"}, {"variablesReference", reference(-1, -1)}, {"expensive", false}}})}});
    }

    void variables(const json &request, const json &args) {
        const Reference *r = lookup(args);
        if (!r || !session_)
            return fail(request, "no such variables");
        // Copied because reference() below may grow references_ and move its elements, leaving r
        // dangling.
        const Reference at = *r;
        const std::vector<vtxhost::DebugVariableInfo> list = session_->variables(at.frame);
        json out = json::array();
        // A scope lists its variables and gives each array its own reference; an array's reference
        // lists its elements.
        if (at.variable < 0) {
            for (size_t k = 0; k < list.size(); ++k) {
                const vtxhost::DebugVariableInfo &v = list[k];
                out.push_back({{"name", v.name},
                               {"value", v.shown},
                               {"type", v.typeName()},
                               {"variablesReference", v.arrayLength > 0 ? reference(at.frame, static_cast<int32_t>(k)) : 0}});
            }
        } else if (static_cast<size_t>(at.variable) < list.size()) {
            const vtxhost::DebugVariableInfo &v = list[static_cast<size_t>(at.variable)];
            // Elements are named "[k]", the form that setVariable appends to the array's name.
            for (size_t k = 0; k < v.elements.size(); ++k)
                out.push_back({{"name", std::string("[").append(std::to_string(k)).append("]")},
                               {"value", vtxhost::ShowValue(v.type, v.level - 1, v.elements[k])},
                               {"variablesReference", 0}});
        }
        reply(request, {{"variables", out}});
    }

    void evaluate(const json &request, const json &args) {
        if (!session_)
            return fail(request, "no program is running");
        // An absent frameId means the top frame. A frameId of the wrong type throws and fails the
        // request.
        const int32_t frame = args.contains("frameId") ? args["frameId"].get<int32_t>() - 1 : 0;
        const vtxhost::EvaluationResult r = session_->evaluate(frame, optional(args, "expression", std::string()), false);
        if (!r.ok)
            return fail(request, r.shown);
        reply(request, {{"result", r.shown}, {"variablesReference", 0}});
    }

    void setVariable(const json &request, const json &args) {
        const Reference *r = lookup(args);
        if (!r || !session_)
            return fail(request, "no such variable");
        const Reference at = *r;
        std::string target = optional(args, "name", std::string());
        // For an array element the client sends a name like "[2]". Prefixed with the array's name
        // it becomes "arr[2]", and the assignment evaluated is "arr[2] = (value)".
        if (at.variable >= 0) {
            const std::vector<vtxhost::DebugVariableInfo> list = session_->variables(at.frame);
            if (static_cast<size_t>(at.variable) >= list.size())
                return fail(request, "no such variable");
            target = list[static_cast<size_t>(at.variable)].name + target;   // "[k]" after the array's name
        }
        const vtxhost::EvaluationResult result =
            session_->evaluate(at.frame, target + " = (" + optional(args, "value", std::string()) + ")", true);
        if (!result.ok)
            return fail(request, result.shown);
        reply(request, {{"value", result.shown}});
    }

    void reply(const json &request, const json &body = json()) {
        // seq_ is atomic because the worker's events and this thread's responses draw numbers from
        // it concurrently.
        json response = {{"seq", seq_++}, {"type", "response"}, {"request_seq", request.value("seq", 0)},
                         {"success", true}, {"command", request.value("command", "")}};
        if (!body.is_null())
            response["body"] = body;
        stream_.write(response.dump());
    }

    void fail(const json &request, const std::string &message) {
        json response = {{"seq", seq_++}, {"type", "response"}, {"request_seq", request.value("seq", 0)},
                         {"success", false}, {"command", request.value("command", "")}, {"message", message},
                         {"body", {{"error", {{"id", 1}, {"format", message}}}}}};
        stream_.write(response.dump());
    }

    void event(const std::string &name, const json &body = json()) {
        json e = {{"seq", seq_++}, {"type", "event"}, {"event", name}};
        if (!body.is_null())
            e["body"] = body;
        // The replace handler turns invalid UTF-8 in script output into replacement characters
        // instead of throwing on the worker thread.
        stream_.write(e.dump(-1, ' ', false, json::error_handler_t::replace));
    }

    MessageStream &stream_;
    std::atomic<int64_t> seq_{1};
    std::unique_ptr<ScriptFile> script_;
    std::vector<int32_t> requestedLines_;
    bool noDebug_ = false;
    std::vector<Reference> references_;
    std::unique_ptr<vtxhost::DebugSession> session_;   // last: its worker ends before the rest goes
};

int dap(const std::vector<std::string> &args) {
    // Help is printed before the protocol takes over standard output.
    if (wants_help(args)) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (!args.empty())
        return usage_error(kDap, "takes no arguments");
    // The protocol owns standard output: whatever else would print there goes to standard error.
    std::fflush(stdout);
    // The protocol keeps a duplicate of the real standard output. Descriptor 1 then points at
    // standard error, so the message stream has its descriptor to itself.
    const int protocol = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    std::signal(SIGPIPE, SIG_IGN);   // a client that went away ends the reading, not the process
    MessageStream stream(STDIN_FILENO, protocol);
    Adapter adapter(stream);
    while (const std::optional<std::string> content = stream.read()) {
        // Parsed without exceptions: bad JSON comes back discarded. It is skipped, like anything
        // from the client that is not a request.
        const json request = json::parse(*content, nullptr, false);
        if (request.is_discarded() || !request.is_object() || request.value("type", "") != "request")
            continue;
        if (!adapter.handle(request))
            break;
    }
    // Reached at the end of input as well as after disconnect; the session goes before the
    // protocol descriptor is closed.
    adapter.end();
    close(protocol);
    return kExitOk;
}

// Defined after dap, to match the extern declaration above.
const Command kDap{"dap", "serve the Debug Adapter Protocol on standard input and output", kUsage, dap};
const CommandRegistration registration(kDap);

} // namespace
} // namespace vtxcli
