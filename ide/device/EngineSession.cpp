// EngineSession.cpp - the build and the engine's calling order for one command.
#include "EngineSession.h"

#include "LibraryBinding.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace vtxdevice {

namespace {

// The library writes its build messages to the process's standard output. This collects what it
// writes during one call, so that the message can be shown where the user looks: standard output
// goes to a pipe for the duration and is restored afterwards. Only the library writes to standard
// output while a build runs (one engine command at a time).
class LibraryLineCapture {
public:
    LibraryLineCapture() {
        std::fflush(stdout);
        if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        saved_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved_ < 0 || dup2(pipe_[1], STDOUT_FILENO) < 0) {
            closeAll();
            return;
        }
        active_ = true;
    }
    ~LibraryLineCapture() { finish(); }
    LibraryLineCapture(const LibraryLineCapture &) = delete;
    LibraryLineCapture &operator=(const LibraryLineCapture &) = delete;

    // Restores standard output and returns what was written meanwhile, without its line ends.
    std::string finish() {
        if (!active_)
            return {};
        active_ = false;
        std::fflush(stdout);
        std::clearerr(stdout);   // a full pipe makes the write fail: the message is cut, nothing blocks
        dup2(saved_, STDOUT_FILENO);
        closeFd(pipe_[1]);
        std::string text;
        char buffer[512];
        ssize_t n = 0;
        while ((n = read(pipe_[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        closeAll();
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }

private:
    static void closeFd(int &fd) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    void closeAll() {
        closeFd(pipe_[0]);
        closeFd(pipe_[1]);
        closeFd(saved_);
    }

    int pipe_[2] = {-1, -1};
    int saved_ = -1;
    bool active_ = false;
};

// "CreateFile error: 21" becomes "CreateFile error: 21 (Is a directory)".
std::string withSystemReason(const std::string &message) {
    const auto colon = message.rfind(": ");
    if (colon == std::string::npos)
        return message;
    const std::string number = message.substr(colon + 2);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 6)
        return message;
    return message + " (" + std::strerror(std::stoi(number)) + ")";
}

// A built file left by an earlier build; a folder of that name is not the IDE's to delete.
void removeStaleBuiltFile(const std::string &builtFile) {
    std::error_code ignored;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(builtFile, ignored)))
        std::filesystem::remove(builtFile, ignored);
}

// The session whose library call is in progress on this thread: the library's callbacks carry
// no context, and they arrive on the thread that made the call.
thread_local EngineSession *t_session = nullptr;

class CallScope {
public:
    explicit CallScope(EngineSession *session) : previous_(t_session) { t_session = session; }
    ~CallScope() { t_session = previous_; }
    CallScope(const CallScope &) = delete;
    CallScope &operator=(const CallScope &) = delete;

private:
    EngineSession *previous_;
};

constexpr int32_t kLargestBlock = 250000;
constexpr int32_t kFixedInterpreterRoom = 2000 + 20480;

} // namespace

// The two host callbacks: errorCB for script errors, IFLCB for script output.
struct SessionCallbacks {
    static void errorCB(const CallbackRecord *record) {
        if (t_session && record)
            t_session->reportError(record->number);
    }
    static void IFLCB(const CallbackRecord *record) {
        if (t_session && record)
            t_session->reportOutput(record);
    }
};

KeepFlags KeepFlagsFor(bool release, int settingA, int settingB, int settingC) {
    auto keep = [release](int setting, int disabling) { return release || setting == disabling ? 0 : 1; };
    return {keep(settingA, 4), keep(settingB, 2), keep(settingC, 1)};
}

std::string BuiltFileName(const std::string &scriptPath) { return scriptPath + "ir"; }

BuildResult BuildScript(std::string_view text, const std::string &builtFile, const KeepFlags &flags) {
    BuildResult result;
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
        removeStaleBuiltFile(builtFile);
        result.message = "the script is too large to build";
        return result;
    }
    LibraryLineCapture capture;
    const int32_t code = Library().DLL_SI_CreateBuildScript(text.data(), static_cast<int32_t>(text.size()),
                                                            builtFile.c_str(), flags.a, flags.b, flags.c);
    const std::string said = capture.finish();
    if (code == 0) {
        result.ok = true;
        return result;
    }
    removeStaleBuiltFile(builtFile);
    if (!said.empty())
        result.message = withSystemReason(said);
    else if (text.empty())
        result.message = "the script is empty; there is nothing to build";
    else
        result.message = "the library could not write the built file (code " + std::to_string(code) + ")";
    return result;
}

EngineSession::EngineSession(std::string builtFile) : file_(std::move(builtFile)) {}

EngineSession::~EngineSession() { release(); }

int32_t EngineSession::sourceLine(int32_t builtLine) {
    // Wire the build's line map here once the binding table carries it (BindingHasLineMap).
    return builtLine;
}

bool EngineSession::fail(std::string message) {
    failure_ = std::move(message);
    return false;
}

bool EngineSession::scriptFailed(const char *step) {
    if (error_)
        return false;   // the error says why
    return fail(std::string(step) + " " + file_ + " failed");
}

void EngineSession::reportError(int32_t number) {
    if (error_)
        return;   // the first error ends the operation; keep it
    ScriptError error;
    error.number = number;
    int32_t builtLine = 0;
    if (Library().VTX_GetErrorLine(&builtLine) == 0)
        error.line = sourceLine(builtLine);
    const char *meaning = nullptr;
    error.meaning = Library().VTX_GetErrorMeaning(number, &meaning) == 0 && meaning ? meaning : "unknown error";
    error_ = std::move(error);
}

void EngineSession::reportOutput(const CallbackRecord *record) {
    if (output_ && record->text && record->textLength > 0)
        output_(std::string_view(record->text, static_cast<std::size_t>(record->textLength)));
}

bool EngineSession::measure() {
    CallScope scope(this);
    error_.reset();
    failure_.clear();
    int16_t script = -1;
    if (Library().DLL_SI_CreateScript(&script, &SessionCallbacks::errorCB, 100, 1, file_.c_str()) != 0)
        return fail("cannot read " + file_ + " (missing, empty or unreadable)");
    const bool ok = Library().DLL_SI_GetScriptParameters(script, &params_) == 0 &&
                    Library().DLL_SI_GetScriptMemorySize(script, &params_, &memorySize_) == 0;
    Library().DLL_SI_DestroyScript(script);
    return (ok && !error_) || scriptFailed("measuring");
}

bool EngineSession::load() {
    CallScope scope(this);
    release();
    error_.reset();
    failure_.clear();
    int16_t script = -1;
    if (Library().DLL_SI_CreateScript(&script, &SessionCallbacks::errorCB, 100, 1, file_.c_str()) != 0)
        return fail("cannot read " + file_ + " (missing, empty or unreadable)");
    int16_t interpreter = -1;
    if (Library().DLL_SI_CreateInterpreter(&interpreter, memorySize_, &SessionCallbacks::errorCB,
                                           &SessionCallbacks::IFLCB) != 0) {
        Library().DLL_SI_DestroyScript(script);
        const long long needed = static_cast<long long>(memorySize_) + kFixedInterpreterRoom;
        if (needed > kLargestBlock)
            return fail("the script needs " + std::to_string(needed) + " bytes of interpreter memory; at most " +
                        std::to_string(kLargestBlock) + " are available");
        return fail("the engine cannot create an interpreter (no free slot or no memory)");
    }
    interpreter_ = interpreter;
    const int32_t loaded = Library().DLL_SI_Load(script, interpreter);
    Library().DLL_SI_DestroyScript(script);
    if (loaded == 0 && !error_)
        return true;
    release();
    return scriptFailed("loading");
}

bool EngineSession::interpret() {
    CallScope scope(this);
    error_.reset();
    failure_.clear();
    const int32_t interpreter = interpreter_;
    if (interpreter < 0)
        return fail("nothing is loaded");
    const int32_t result = Library().DLL_SI_Interpret(interpreter);
    return (result == 0 && !error_) || scriptFailed("running");
}

void EngineSession::stop() {
    const int32_t interpreter = interpreter_;
    if (interpreter >= 0)
        Library().DLL_SI_InterpretStop(interpreter);
}

bool EngineSession::statistics(MemoryStatistics &out) {
    CallScope scope(this);
    const int32_t interpreter = interpreter_;
    MemoryStatistics values;
    if (interpreter < 0 || Library().DLL_SI_GetScriptStatistics(interpreter, &values.total, &values.global,
                                                                &values.stack, &values.low, &values.token) != 0)
        return fail("the statistics of " + file_ + " cannot be read");
    out = values;
    return true;
}

bool EngineSession::tokenBuffer(std::vector<uint8_t> &out) {
    CallScope scope(this);
    const int32_t interpreter = interpreter_;
    uint8_t *buffer = nullptr;
    int32_t length = 0;
    if (interpreter < 0 || Library().DLL_SI_GetTokenBuffer(interpreter, &buffer, &length) != 0 || length < 0 ||
        (!buffer && length > 0))
        return fail("the token buffer of " + file_ + " cannot be read");
    out.assign(buffer, buffer + length);
    return true;
}

bool EngineSession::availableStackSize(int32_t &out) {
    CallScope scope(this);
    const int32_t interpreter = interpreter_;
    if (interpreter < 0 || Library().DLL_SI_GetAvailableStackSize(interpreter, &out) != 0)
        return fail("the stack size of " + file_ + " cannot be read");
    return true;
}

void EngineSession::release() {
    const int32_t interpreter = interpreter_.exchange(-1);
    if (interpreter >= 0)
        Library().DLL_SI_DestroyInterpreter(interpreter);
}

} // namespace vtxdevice
