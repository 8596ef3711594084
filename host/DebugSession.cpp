// DebugSession.cpp - a run under the engine's debugger on a worker thread, driven by commands.
#include "DebugSession.h"

#include "LibraryBinding.h"

#include <cstdio>

namespace vtxhost {

namespace {

int32_t actionOf(Resume how) {
    switch (how) {
    case Resume::StepInto: return VTX_DEBUG_STEP_INTO;
    case Resume::StepOver: return VTX_DEBUG_STEP_OVER;
    case Resume::StepOut: return VTX_DEBUG_STEP_OUT;
    case Resume::Stop: return VTX_DEBUG_STOP;
    case Resume::Continue: break;
    }
    // Continue, and any value outside the listed cases, maps to VTX_DEBUG_CONTINUE.
    return VTX_DEBUG_CONTINUE;
}

StopReason reasonOf(int32_t reason) {
    switch (reason) {
    case VTX_DEBUG_STEP: return StopReason::Step;
    case VTX_DEBUG_PAUSE: return StopReason::Pause;
    case VTX_DEBUG_ERROR: return StopReason::Error;
    // Any reason other than step, pause and error is reported as a breakpoint.
    default: return StopReason::Breakpoint;
    }
}

// A text between double quotes, with the bytes a terminal would not show escaped.
std::string quoted(const std::string &text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        // Quote and backslash get a backslash, and newline becomes \n. Other control bytes, and
        // bytes from 0x7F up, become \xHH: a tab gives "\x09" and 0xE9 gives "\xE9".
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The zero-terminated text at a script address, at most `limit` bytes; nullopt when unreadable.
std::optional<std::string> textAt(int32_t interpreter, int32_t address, int32_t limit) {
    std::string text;
    // Memory is read one byte at a time, so a text that runs into unreadable memory still yields
    // the bytes before that point.
    for (int32_t k = 0; k < limit; ++k) {
        uint8_t byte = 0;
        if (Library().VTX_DebugReadMemory(interpreter, static_cast<int32_t>(static_cast<uint32_t>(address) + static_cast<uint32_t>(k)), 1, &byte) != 0)
            return k == 0 ? std::nullopt : std::optional<std::string>(text);
        if (byte == 0)
            break;
        text += static_cast<char>(byte);
    }
    // If `limit` bytes are read with no zero byte among them, those bytes are the text.
    return text;
}

} // namespace

std::string ShowValue(int32_t type, int32_t level, int32_t value) {
    // Level-0 values and type-0 values print in decimal; anything else prints as eight hex digits,
    // so type 1 at level 1 with value 4096 gives "0x00001000".
    if (level == 0 || type == 0)
        return std::to_string(value);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(value));
    return hex;
}

std::string DebugVariableInfo::typeName() const {
    std::string name = type == 1 ? "char" : "int";
    // An array takes one level for itself. A char array of 10 at level 1 shows as "char[10]", and
    // an int array of 10 at level 2 shows as "int *[10]".
    const int32_t pointers = arrayLength > 0 ? level - 1 : level;
    if (pointers > 0)
        name.append(" ").append(static_cast<size_t>(pointers), '*');
    if (arrayLength > 0)
        name.append("[").append(std::to_string(arrayLength)).append("]");
    return name;
}

DebugSession::DebugSession(std::string builtFile, Handlers handlers)
    : engine_(std::move(builtFile)), handlers_(std::move(handlers)) {}

DebugSession::~DebugSession() {
    // stop() ends a running or stopped script, and the join waits for run() to return, so no
    // handler runs after the session is gone.
    stop();
    if (worker_.joinable())
        worker_.join();
}

std::vector<int32_t> DebugSession::setBreakpoints(const std::vector<int32_t> &sourceLines) {
    std::vector<int32_t> built, placed;
    for (const int32_t line : sourceLines) {
        // Each source line maps to a built line, where 0 or less means no code there: nothing is
        // set and the caller gets 0 in that slot. Otherwise the slot holds the source line the
        // built line maps back to, which may differ from the line asked for.
        const int32_t b = engine_.builtLine(line);
        if (b > 0)
            built.push_back(b);
        placed.push_back(b > 0 ? engine_.sourceLine(b) : 0);
    }
    // The list is only stored here; the library calls are left to the worker, in applyBreakpoints.
    std::lock_guard<std::mutex> lock(lock_);
    builtBreakpoints_ = std::move(built);
    breakpointsChanged_ = true;
    // A running script takes them at a pause it does not see.
    if (state_ == State::Running && interpreter_ >= 0) {
        // silentPause_ makes stoppedAt continue at once after the list is applied, without
        // reporting a stop.
        silentPause_ = true;
        Library().VTX_DebugPause(interpreter_);
    }
    return placed;
}

// Runs on the worker. It clears every breakpoint set last time, then sets the current list, so
// lines dropped from the list are removed. It returns at once when nothing has changed since the
// last apply.
void DebugSession::applyBreakpoints() {
    std::vector<int32_t> lines;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (!breakpointsChanged_)
            return;
        breakpointsChanged_ = false;
        // The list is copied under the lock, and the library calls are made after the lock is
        // released, so setBreakpoints never waits on them.
        lines = builtBreakpoints_;
    }
    for (const int32_t line : appliedBreakpoints_)
        Library().VTX_DebugSetBreakpoint(interpreter_, line, 0);
    for (const int32_t line : lines)
        Library().VTX_DebugSetBreakpoint(interpreter_, line, 1);
    appliedBreakpoints_ = std::move(lines);
}

bool DebugSession::start() {
    std::lock_guard<std::mutex> lock(lock_);
    // A session runs only once: after the run the state stays Ended, so a second start returns
    // false.
    if (state_ != State::Idle)
        return false;
    // Set before the thread starts, so a pause or stop issued right after start sees a running
    // session.
    state_ = State::Running;
    worker_ = std::thread([this] { run(); });
    return true;
}

void DebugSession::run() {
    engine_.setOutputHandler(handlers_.output);
    // The before-load callback is where the interpreter number becomes known. Until then
    // interpreter_ is -1, and pause and stop only record a request.
    engine_.setBeforeLoad([this](int32_t interpreter) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            interpreter_ = interpreter;
            // Forces the next apply to set the whole list on the new interpreter, even if it was
            // already applied.
            breakpointsChanged_ = true;
        }
        // Registers hook with this session as its context, so every debug event reaches stoppedAt
        // on this worker thread.
        Library().VTX_DebugBegin(interpreter, &DebugSession::hook, this);
        applyBreakpoints();
        // A stop asked for before the load: the first statement ends the run.
        std::lock_guard<std::mutex> lock(lock_);
        if (stopWanted_ || pauseWanted_)
            Library().VTX_DebugPause(interpreter);
        // The pause request is consumed here. stopWanted_ stays set, so stoppedAt answers the
        // first event with VTX_DEBUG_STOP.
        pauseWanted_ = false;
    });
    // interpret runs only when prepare succeeded. This thread stays inside the call until the
    // script ends, and stops are handled within it through hook.
    const bool ran = engine_.prepare() && engine_.interpret();
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Cleared before the results are read, so pause and stop no longer call the library for
        // this interpreter.
        interpreter_ = -1;
    }
    const std::optional<ScriptError> error = engine_.error();
    // The failure text is read only when the run failed, and both reads come before release.
    const std::string failure = ran ? std::string() : engine_.failure();
    engine_.release();
    // The ended handler runs before the state becomes Ended, so waitWhileRunning returns only
    // after the handler has finished.
    if (handlers_.ended)
        handlers_.ended(error, failure);
    std::lock_guard<std::mutex> lock(lock_);
    state_ = State::Ended;
    changed_.notify_all();
}

// The interpreter argument is ignored; the session keeps its own number in interpreter_.
int32_t DebugSession::hook(void *context, int32_t, const VtxDebugEvent *event) {
    return static_cast<DebugSession *>(context)->stoppedAt(*event);
}

int32_t DebugSession::stoppedAt(const VtxDebugEvent &event) {
    // Applied before the checks below, so a silent pause from setBreakpoints delivers its list
    // even when it is then swallowed.
    applyBreakpoints();
    {
        std::lock_guard<std::mutex> lock(lock_);
        // A stop request ends the script at the next event, whatever kind it is, without reporting
        // a stop.
        if (stopWanted_)
            return VTX_DEBUG_STOP;
        // A pause made only to deliver breakpoints resumes at once. Any other event clears the
        // flag, so it cannot swallow a later pause.
        if (event.reason == VTX_DEBUG_PAUSE && silentPause_) {
            silentPause_ = false;
            return VTX_DEBUG_CONTINUE;
        }
        silentPause_ = false;
    }
    DebugStop stop;
    stop.reason = reasonOf(event.reason);
    // The event's built line is mapped back to a source line for the report.
    stop.line = engine_.sourceLine(event.line);
    if (event.reason == VTX_DEBUG_ERROR)
        stop.error = engine_.error();
    lastStop_ = stop;
    {
        std::lock_guard<std::mutex> lock(lock_);
        state_ = State::Stopped;
        // A resume left over from an earlier stop is dropped, so only a request made while this
        // stop is reported will resume it.
        resume_.reset();
        changed_.notify_all();
    }
    // The handler runs without the lock, so it may call resume, frames or variables from this same
    // thread.
    if (handlers_.stopped)
        handlers_.stopped(stop);
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
        // While stopped, the worker waits here, running the tasks queued by onWorker (frame,
        // variable and evaluation queries) without the lock, until a resume arrives.
        changed_.wait(lock, [this] { return !tasks_.empty() || resume_; });
        if (!tasks_.empty()) {
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        const Resume how = *resume_;
        resume_.reset();
        state_ = State::Running;
        lock.unlock();
        // Breakpoints changed while the script was stopped are applied before it goes on.
        applyBreakpoints();
        // The requested resume becomes the hook's return value, which tells the library how to
        // continue.
        return actionOf(how);
    }
}

bool DebugSession::onWorker(std::function<void()> task) {
    // On the worker itself, for example from the stopped handler, the task runs directly, because
    // the wait loop that would run a queued task has not been entered yet.
    if (std::this_thread::get_id() == worker_.get_id()) {
        if (state() != State::Stopped)
            return false;
        task();
        return true;
    }
    std::unique_lock<std::mutex> lock(lock_);
    // Refused when not stopped or once a resume is pending, since the worker may leave its loop
    // without running the task; the query's result then stays empty.
    if (state_ != State::Stopped || resume_)
        return false;
    bool done = false;
    // `done` and `task` are captured by reference, and both live until the wait below ends;
    // completion is signalled under the lock.
    tasks_.push_back([&] {
        task();
        std::lock_guard<std::mutex> inner(lock_);
        done = true;
        changed_.notify_all();
    });
    changed_.notify_all();
    // The calling thread blocks until the worker has run the task.
    changed_.wait(lock, [&] { return done; });
    return true;
}

void DebugSession::resume(Resume how) {
    std::lock_guard<std::mutex> lock(lock_);
    // One resume per stop: a call made while running, or a second call before the worker takes the
    // first, is ignored.
    if (state_ != State::Stopped || resume_)
        return;
    resume_ = how;
    // Running from now on: a wait that follows does not see the stop just left.
    state_ = State::Running;
    changed_.notify_all();
}

void DebugSession::pause() {
    std::lock_guard<std::mutex> lock(lock_);
    if (state_ != State::Running)
        return;
    // A pause asked for by the caller cancels any pending silent pause, so this pause is reported.
    silentPause_ = false;
    // Before the load the request waits for the session to begin.
    if (interpreter_ >= 0)
        Library().VTX_DebugPause(interpreter_);
    else
        pauseWanted_ = true;
}

void DebugSession::stop() {
    std::lock_guard<std::mutex> lock(lock_);
    // stopWanted_ stays set for the rest of the session, so every later hook call returns
    // VTX_DEBUG_STOP.
    stopWanted_ = true;
    // Stopped with no resume pending: the waiting worker is released with a Stop resume.
    if (state_ == State::Stopped && !resume_) {
        resume_ = Resume::Stop;
        state_ = State::Running;
        changed_.notify_all();
    } else if (state_ == State::Running) {
        // The stop request ends a running script; one that is still loading ends at its first
        // statement, through a pause (a load clears the stop request).
        engine_.stop();
        // The pause makes the hook run, where stopWanted_ gives VTX_DEBUG_STOP. Before the load,
        // interpreter_ is -1 and the before-load callback pauses instead.
        if (interpreter_ >= 0)
            Library().VTX_DebugPause(interpreter_);
    }
}

DebugSession::State DebugSession::state() const {
    std::lock_guard<std::mutex> lock(lock_);
    return state_;
}

DebugSession::State DebugSession::waitWhileRunning() {
    std::unique_lock<std::mutex> lock(lock_);
    // Returns on Stopped, Ended or Idle, so a session that was never started returns at once.
    changed_.wait(lock, [this] { return state_ == State::Stopped || state_ == State::Ended || state_ == State::Idle; });
    return state_;
}

std::vector<DebugFrameInfo> DebugSession::frames() {
    std::vector<DebugFrameInfo> out;
    // The list is empty unless the script is stopped; a frame the library cannot read is skipped.
    onWorker([&] {
        int32_t count = 0;
        Library().VTX_DebugGetFrameCount(interpreter_, &count);
        for (int32_t k = 0; k < count; ++k) {
            VtxDebugFrame f{};
            if (Library().VTX_DebugGetFrame(interpreter_, k, &f) == 0)
                out.push_back(DebugFrameInfo{f.function, engine_.sourceLine(f.line)});
        }
    });
    return out;
}

DebugVariableInfo DebugSession::describe(const VtxDebugVariable &v) {
    DebugVariableInfo info;
    info.name = v.name;
    info.kind = v.kind;
    info.type = v.type;
    info.level = v.level;
    info.arrayLength = v.arrayLength;
    info.value = v.value;
    // Scalars and pointers show through ShowValue; an array's elements are read from script memory
    // at the address held in `value`.
    if (v.arrayLength <= 0) {
        info.shown = ShowValue(v.type, v.level, v.value);
        return info;
    }
    // A char array (type 1, level 1) is read as bytes; any other array is read as 4-byte elements.
    const bool bytes = v.type == 1 && v.level == 1;
    const int32_t shown = std::min(v.arrayLength, kShownElements);
    std::vector<uint8_t> raw(static_cast<size_t>(shown) * (bytes ? 1 : 4));
    // If the memory cannot be read, the array shows as a plain value of its address.
    if (Library().VTX_DebugReadMemory(interpreter_, v.value, static_cast<int32_t>(raw.size()), raw.data()) != 0) {
        info.shown = ShowValue(v.type, v.level, v.value);
        return info;
    }
    std::string list = "{";
    for (int32_t k = 0; k < shown; ++k) {
        const size_t at = static_cast<size_t>(k) * (bytes ? 1 : 4);
        // Elements are assembled little-endian: the bytes 01 00 00 00 give 1.
        const int32_t element = bytes ? raw[at]
                                      : static_cast<int32_t>(raw[at] | raw[at + 1] << 8 | raw[at + 2] << 16 |
                                                             static_cast<uint32_t>(raw[at + 3]) << 24);
        info.elements.push_back(element);
        // Only the first 16 elements go into the text, although every element read goes into
        // `elements`.
        if (k < 16)
            list += (k ? ", " : "") + (v.level > 1 ? ShowValue(v.type, v.level - 1, element) : std::to_string(element));
    }
    // "..." is added when the array has more than 16 elements, whatever number was read.
    list += v.arrayLength > 16 ? ", ...}" : "}";
    if (bytes) {
        std::string text(reinterpret_cast<const char *>(raw.data()), raw.size());
        // The text stops at the first zero byte, so 'h','i',0,'x' give "hi"; with no zero byte,
        // all the bytes read are used.
        text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
        // For example, this gives "\"hi\" {104, 105, 0, 120}".
        info.shown = quoted(text) + " " + list;
    } else {
        info.shown = list;
    }
    return info;
}

std::vector<DebugVariableInfo> DebugSession::variables(int32_t frame) {
    std::vector<DebugVariableInfo> out;
    onWorker([&] {
        int32_t count = 0;
        // A failing count leaves the list empty; a variable that cannot be read is skipped.
        if (Library().VTX_DebugGetVariableCount(interpreter_, frame, &count) != 0)
            return;
        for (int32_t k = 0; k < count; ++k) {
            VtxDebugVariable v{};
            if (Library().VTX_DebugGetVariable(interpreter_, frame, k, &v) == 0)
                out.push_back(describe(v));
        }
    });
    return out;
}

EvaluationResult DebugSession::evaluate(int32_t frame, const std::string &expression, bool allowWrite) {
    EvaluationResult result;
    // This text stays as the answer when onWorker refuses because the script is not stopped.
    result.shown = "the script is not stopped";
    onWorker([&] {
        VtxDebugValue v{};
        const int32_t r = Library().VTX_DebugEvaluate(interpreter_, frame, expression.c_str(), allowWrite ? 1 : 0, &v);
        // Result 21 is shown as a refusal, worded according to allowWrite; result 22 is shown as
        // the error number from v.error with the library's meaning for it.
        if (r == 21) {
            result.shown = allowWrite ? "refused: a call would run script code while stopped"
                                      : "refused: the expression would change the script (assignment, ++, -- or a call)";
            return;
        }
        if (r == 22) {
            const char *meaning = nullptr;
            Library().VTX_GetErrorMeaning(v.error, &meaning);
            result.shown = "error " + std::to_string(v.error) + ": " + (meaning ? meaning : "unknown error");
            return;
        }
        if (r != 0)
            return;
        result.ok = true;
        result.value = v.value;
        result.shown = ShowValue(v.type, v.level, v.value);
        // A char pointer also shows the text it points at, up to 200 bytes, when its first byte
        // can be read.
        if (v.type == 1 && v.level == 1)
            if (const std::optional<std::string> text = textAt(interpreter_, v.value, 200))
                result.shown.append(" ").append(quoted(*text));
    });
    return result;
}

} // namespace vtxhost
