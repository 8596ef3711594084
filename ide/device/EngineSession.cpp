// EngineSession.cpp - the build and the engine's calling order for one command.
#include "EngineSession.h"

#include "DiagnosticLines.h"
#include "LibraryBinding.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>


namespace vtxdevice {

namespace {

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

// The line map of each built file's last build (built line k comes from source line map[k - 1]),
// for the sessions that run it, on whichever thread.
std::mutex g_lineMapsLock;
std::map<std::string, std::vector<int32_t>> g_lineMaps;

void rememberLineMap(const std::string &builtFile, std::vector<int32_t> map) {
    std::lock_guard<std::mutex> lock(g_lineMapsLock);
    if (map.empty())
        g_lineMaps.erase(builtFile);
    else
        g_lineMaps[builtFile] = std::move(map);
}

std::vector<int32_t> lineMapOf(const std::string &builtFile) {
    std::lock_guard<std::mutex> lock(g_lineMapsLock);
    const auto found = g_lineMaps.find(builtFile);
    return found == g_lineMaps.end() ? std::vector<int32_t>() : found->second;
}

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
    // The built file never has more lines than the text has line feeds plus one.
    std::vector<int32_t> map(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    int32_t lines = 0;
    std::string said;
    int32_t code = 0;
    {
        DiagnosticCollector collect([&said](const std::string &line) { said += line; });
        code = Library().VTX_CreateBuildScriptLines(text.data(), static_cast<int32_t>(text.size()), builtFile.c_str(),
                                                    flags.a, flags.b, flags.c, map.data(),
                                                    static_cast<int32_t>(map.size()), &lines);
    }
    if (code == 0) {
        map.resize(static_cast<std::size_t>(std::clamp<int32_t>(lines, 0, static_cast<int32_t>(map.size()))));
        rememberLineMap(builtFile, std::move(map));
        result.ok = true;
        return result;
    }
    rememberLineMap(builtFile, {});
    removeStaleBuiltFile(builtFile);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r'))
        said.pop_back();
    while (!said.empty() && (said.front() == '\n' || said.front() == '\r'))
        said.erase(0, 1);
    if (!said.empty())
        result.message = withSystemReason(said);
    else if (text.empty())
        result.message = "the script is empty; there is nothing to build";
    else
        result.message = "the library could not write the built file (code " + std::to_string(code) + ")";
    return result;
}

EngineSession::EngineSession(std::string builtFile) : file_(std::move(builtFile)), lineMap_(lineMapOf(file_)) {}

EngineSession::~EngineSession() { release(); }

int32_t EngineSession::sourceLine(int32_t builtLine) const {
    if (builtLine >= 1 && static_cast<std::size_t>(builtLine) <= lineMap_.size())
        return lineMap_[static_cast<std::size_t>(builtLine) - 1];
    return builtLine;   // a file built elsewhere: its own lines are all there is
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
