// EngineSession.cpp - the build and the engine's calling order for one command.
#include "EngineSession.h"

#include "DiagnosticLines.h"
#include "LibraryBinding.h"
#include "RunMap.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <sstream>
#include <tuple>


namespace vtxhost {

namespace {

// "CreateFile error: 21" becomes "CreateFile error: 21 (Is a directory)".
std::string withSystemReason(const std::string &message) {
    // The last ": " is the one taken, so in "open: CreateFile error: 21" only "21" is looked at.
    const auto colon = message.rfind(": ");
    if (colon == std::string::npos)
        return message;
    const std::string number = message.substr(colon + 2);
    // Only a tail of one to six digits counts as an error number, which keeps std::stoi in range;
    // any other tail leaves the message unchanged.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 6)
        return message;
    return message + " (" + std::strerror(std::stoi(number)) + ")";
}

// A built file left by an earlier build. Only a regular file is one: a folder, a device or a pipe
// of that name (vtx build -o /dev/full) is not ours to delete.
void removeStaleBuiltFile(const std::string &builtFile) {
    std::error_code ignored;
    // symlink_status does not follow a link, so a symbolic link of that name is left alone; a
    // missing file is not a regular file, and the errors are ignored.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(builtFile, ignored)))
        std::filesystem::remove(builtFile, ignored);
}

// The session whose library call is in progress on this thread: the library's callbacks carry
// no context, and they arrive on the thread that made the call.
thread_local EngineSession *t_session = nullptr;

// Makes a session the one the callbacks reach for the time of one library call, then puts back the
// session that was there before. A call made inside another session's call on the same thread
// therefore hands the outer session back. Copying is deleted so the restore happens exactly once.
class CallScope {
public:
    explicit CallScope(EngineSession *session) : previous_(t_session) { t_session = session; }
    ~CallScope() { t_session = previous_; }
    CallScope(const CallScope &) = delete;
    CallScope &operator=(const CallScope &) = delete;

private:
    EngineSession *previous_;
};

} // namespace

// The map of a build: built line k comes from source line lineMap.at(k - 1); built byte i from source
// offset origins.at(i); source line n starts at sourceLineStarts[n - 1].
struct EngineSession::BuildInfo {
    RunMap lineMap;
    RunMap origins;
    std::vector<uint32_t> sourceLineStarts;
    // Used as the source offset of a byte past the last built byte.
    uint32_t sourceSize = 0;
    // The built file as the build left it: a file written over since (by hand, or by another
    // tool) is not what the map describes, and its errors are given at its own lines.
    std::uintmax_t builtSize = 0;
    std::filesystem::file_time_type builtTime;
};

namespace {

// The map of each built file's last build, for the sessions that run it, on whichever thread.
std::mutex g_buildsLock;
// Keyed by the built file's path. The maps are shared and const, so a session keeps its map while
// a later build replaces the entry.
std::map<std::string, std::shared_ptr<const EngineSession::BuildInfo>> g_builds;

// A null map erases the entry, so a failed build forgets the map of the one before it.
void rememberBuild(const std::string &builtFile, std::shared_ptr<const EngineSession::BuildInfo> info) {
    std::lock_guard<std::mutex> lock(g_buildsLock);
    if (!info)
        g_builds.erase(builtFile);
    else
        g_builds[builtFile] = std::move(info);
}

// Hands out the remembered map only while the file on disk still has the size and write time
// recorded right after its build. A changed file, or one whose size or time cannot be read, gives
// null, and the session then uses the file's own lines.
std::shared_ptr<const EngineSession::BuildInfo> buildOf(const std::string &builtFile) {
    std::shared_ptr<const EngineSession::BuildInfo> info;
    {
        std::lock_guard<std::mutex> lock(g_buildsLock);
        const auto found = g_builds.find(builtFile);
        if (found == g_builds.end())
            return nullptr;
        info = found->second;
    }
    std::error_code sizeUnknown, timeUnknown;
    const std::uintmax_t size = std::filesystem::file_size(builtFile, sizeUnknown);
    const auto time = std::filesystem::last_write_time(builtFile, timeUnknown);
    if (sizeUnknown || timeUnknown || size != info->builtSize || time != info->builtTime)
        return nullptr;
    return info;
}

// Offsets where each line of `text` starts.
std::vector<uint32_t> lineStarts(std::string_view text) {
    // Entry 0 is always 0, and each line feed adds the offset after it. "a\nb\n" gives {0, 2, 4},
    // so a final line feed adds a start at the text's end.
    std::vector<uint32_t> starts;
    starts.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    starts.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            starts.push_back(static_cast<uint32_t>(i + 1));
    return starts;
}

// The line (1-based) and the byte column (1-based) of `offset`.
std::pair<int32_t, int32_t> lineAndColumn(const std::vector<uint32_t> &starts, uint32_t offset) {
    const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
    const auto line = static_cast<int32_t>(after - starts.begin());
    return {line, static_cast<int32_t>(offset - *std::prev(after)) + 1};
}

// load compares the measured memory size plus kFixedInterpreterRoom against this bound to explain
// a failed interpreter creation.
constexpr int32_t kLargestBlock = 250000;
constexpr int32_t kFixedInterpreterRoom = 2000 + 20480;

} // namespace

// The two host callbacks: errorCB for script errors, IFLCB for script output.
struct SessionCallbacks {
    // A record is passed on only while some session's call is in scope on this thread; otherwise
    // it is dropped.
    static void errorCB(const CallbackRecord *record) {
        if (t_session && record)
            t_session->reportError(record->number);
    }
    static void IFLCB(const CallbackRecord *record) {
        if (t_session && record)
            t_session->reportOutput(record);
    }
};

// A flag is 0 when building for release or when its setting equals its disabling value (4 for A, 2
// for B, 1 for C); otherwise it is 1. With release false, settingA 4 and settingB 3, a is 0 and b
// is 1.
KeepFlags KeepFlagsFor(bool release, int settingA, int settingB, int settingC) {
    auto keep = [release](int setting, int disabling) { return release || setting == disabling ? 0 : 1; };
    return {keep(settingA, 4), keep(settingB, 2), keep(settingC, 1)};
}

// "x.sc" becomes "x.scir"; ScriptNameOf turns it back.
std::string BuiltFileName(const std::string &scriptPath) { return scriptPath + "ir"; }

BuildResult BuildScript(std::string_view text, const std::string &builtFile, const KeepFlags &flags) {
    BuildResult result;
    // A longer text cannot be passed as an int32_t length. The stale built file is removed so that
    // an old build is not taken for this text.
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
        removeStaleBuiltFile(builtFile);
        result.message = "the script is too large to build";
        return result;
    }
    // The built file never has more lines than the text has line feeds plus one, nor more bytes.
    auto info = std::make_shared<EngineSession::BuildInfo>();
    info->sourceLineStarts = lineStarts(text);
    info->sourceSize = static_cast<uint32_t>(text.size());
    // One entry per source line. The library fills them up to the capacities passed and reports
    // the counts in the map.
    std::vector<int32_t> lineMap(info->sourceLineStarts.size());
    std::vector<int32_t> dropped(info->sourceLineStarts.size());
    // The origins come as runs: an array of one entry per byte would hold four times the text.
    struct OriginRuns {
        RunMap map;
        bool failed = false;
        // noexcept because the library calls it and no exception may cross that call. A failed
        // append is recorded, and all later runs are ignored.
        static void add(void *context, int32_t builtOffset, int32_t textOffset) noexcept {
            auto *self = static_cast<OriginRuns *>(context);
            try {
                if (!self->failed)
                    self->map.appendRun(static_cast<std::size_t>(builtOffset), textOffset);
            } catch (...) {
                self->failed = true;
            }
        }
    } origins;
    VtxBuildMap map{nullptr, lineMap.data(), static_cast<int32_t>(lineMap.size()), dropped.data(),
                    static_cast<int32_t>(dropped.size()), 0, 0, 0, &OriginRuns::add, &origins};
    std::string said;
    int32_t code = 0;
    {
        // The lines the library says during the build are gathered into `said`; the collector's
        // scope covers the call alone.
        DiagnosticCollector collect([&said](const std::string &line) { said += line; });
        code = Library().VTX_CreateBuildScriptMap(text.data(), static_cast<int32_t>(text.size()), builtFile.c_str(),
                                                  flags.a, flags.b, flags.c, &map);
    }
    // The build succeeded, but its origins could not all be kept, so a partial map is not
    // remembered.
    if (code == 0 && origins.failed)
        throw std::bad_alloc();
    if (code == 0) {
        // The counts are clamped to 0 and the capacity so that a bad count cannot read past the
        // arrays; the built length is clamped to the text's size.
        info->lineMap = RunMap(lineMap.data(), static_cast<std::size_t>(std::clamp<int32_t>(map.lineCount, 0,
                                                                                            map.lineCapacity)));
        origins.map.finish(static_cast<std::size_t>(std::clamp<int32_t>(map.builtLength, 0,
                                                                        static_cast<int32_t>(text.size()))));
        info->origins = std::move(origins.map);
        dropped.resize(static_cast<std::size_t>(std::clamp<int32_t>(map.droppedCount, 0, map.droppedCapacity)));
        std::error_code ignored;
        // Read after the build so buildOf can tell a file written over since.
        info->builtSize = std::filesystem::file_size(builtFile, ignored);
        info->builtTime = std::filesystem::last_write_time(builtFile, ignored);
        rememberBuild(builtFile, std::move(info));
        result.ok = true;
        result.droppedLines = std::move(dropped);
        return result;
    }
    // A failed build forgets any earlier map and removes the file it would describe.
    rememberBuild(builtFile, nullptr);
    removeStaleBuiltFile(builtFile);
    // Line ends are trimmed from both ends of the library's words.
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r'))
        said.pop_back();
    while (!said.empty() && (said.front() == '\n' || said.front() == '\r'))
        said.erase(0, 1);
    // The library's own words come first, with the system's reason added. After that comes the
    // empty text, and last the bare return code.
    if (!said.empty())
        result.message = withSystemReason(said);
    else if (text.empty())
        result.message = "the script is empty; there is nothing to build";
    else
        result.message = "the library could not write the built file (code " + std::to_string(code) + ")";
    return result;
}

std::string DroppedBytesWarning() {
    return "characters from 0x80 up (such as umlauts) were dropped from this line: the module's scripts are "
           "7-bit ASCII";
}

// Number 6 with a subject gives "error 6: MEANING: 'x'". For 16, the end of the script wins over a
// subject. A shortfall is appended only for 4 and 5.
std::string ErrorText(const ScriptError &error) {
    std::string text = "error " + std::to_string(error.number) + ": " + error.meaning;
    if (error.number == 6 && !error.subject.empty())
        text += ": '" + error.subject + "'";
    else if (error.number == 16 && error.foundEnd)
        text += ": found the end of the script";
    else if (error.number == 16 && !error.subject.empty())
        text += ": found '" + error.subject + "'";
    return text + ShortfallText(error);
}

// Empty unless the error is number 4 or 5 and reports a positive shortfall.
std::string ShortfallText(const ScriptError &error) {
    if (error.shortfall <= 0 || (error.number != 4 && error.number != 5))
        return {};
    return "; the script is too large for its measured memory size: the load needs at least " +
           std::to_string(error.shortfall) + " more bytes";
}

// For example "a.sc:12:3: error 6: ..."; the column is left out when it is 0 or less.
std::string DescribeScriptError(const std::string &scriptName, const ScriptError &error) {
    std::string where = scriptName + ":" + std::to_string(error.line);
    if (error.column > 0)
        where.append(1, ':').append(std::to_string(error.column));
    return where + ": " + ErrorText(error);
}

std::string ScriptNameOf(const std::string &builtFile) {
    const std::string name = std::filesystem::path(builtFile).filename().string();
    // The name must be longer than ".scir" itself. "x.scir" loses its last two characters and
    // becomes "x.sc".
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".scir") == 0)
        return name.substr(0, name.size() - 2);
    return name;
}

// The map is taken once, at construction, so a later build does not change this session's lines.
EngineSession::EngineSession(std::string builtFile) : file_(std::move(builtFile)), build_(buildOf(file_)) {}

EngineSession::~EngineSession() { release(); }

// Built line k maps to lineMap[k - 1]. A line outside the map, or no map at all, stays as it is.
int32_t EngineSession::sourceLine(int32_t builtLine) const {
    if (build_ && builtLine >= 1 && static_cast<std::size_t>(builtLine) <= build_->lineMap.size())
        return build_->lineMap.at(static_cast<std::size_t>(builtLine) - 1);
    return builtLine;   // a file built elsewhere: its own lines are all there is
}

// Without a map, a source line is its own built line, and a line below 1 gives 0.
int32_t EngineSession::builtLine(int32_t sourceLine) const {
    if (!build_)
        return sourceLine >= 1 ? sourceLine : 0;
    // The map rises with the built lines, so the first built line at or after the source line is
    // found by bisection.
    const std::size_t at = build_->lineMap.firstAtLeast(sourceLine);
    return at == build_->lineMap.size() ? 0 : static_cast<int32_t>(at) + 1;
}

// Places an error marked at `offset` of the built file: in the built file, and through the build's
// map in the source. Marked after its line, it stands just after the line's last non-blank byte.
void EngineSession::place(ScriptError &error, int64_t offset, bool afterLine) {
    // The built file is read once per session, together with its line starts; later changes to the
    // file are not seen.
    if (!builtText_) {
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        builtText_ = text.str();
        builtLineStarts_ = lineStarts(*builtText_);
    }
    const std::string &text = *builtText_;
    // An offset equal to the size is allowed: it marks the file's end.
    if (offset < 0 || static_cast<uint64_t>(offset) > text.size())
        return;
    auto at = static_cast<std::size_t>(offset);
    if (afterLine) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        // Spaces and carriage returns are stepped back over, but never to a point before `at`.
        while (end > at && (text[end - 1] == ' ' || text[end - 1] == '\r'))
            --end;
        at = end;
    }
    std::tie(error.builtLine, error.builtColumn) = lineAndColumn(builtLineStarts_, static_cast<uint32_t>(at));
    if (!build_) {
        error.line = error.builtLine;
        error.column = error.builtColumn;
        return;
    }
    // The source byte the built byte came from; after the last built byte, the source's end.
    uint32_t source = build_->sourceSize;
    // After a line, the error is placed one past the source of the byte before it; otherwise it
    // takes the byte's own source. For example, at 10 with origins(9) 40 gives source 41.
    if (afterLine && at > 0 && at - 1 < build_->origins.size())
        source = static_cast<uint32_t>(build_->origins.at(at - 1)) + 1;
    else if (!afterLine && at < build_->origins.size())
        source = static_cast<uint32_t>(build_->origins.at(at));
    std::tie(error.line, error.column) = lineAndColumn(build_->sourceLineStarts, source);
}

// Stores the reason and returns false, so callers can write return fail(...).
bool EngineSession::fail(std::string message) {
    failure_ = std::move(message);
    return false;
}

// When a script error was reported, failure_ stays empty, because the error carries the reason.
bool EngineSession::scriptFailed(const char *step) {
    if (error_)
        return false;   // the error says why
    return fail(std::string(step) + " " + file_ + " failed");
}

void EngineSession::reportError(int32_t number) {
    // Outside a check only the first error is kept; during a check every error is collected.
    if (error_ && !checking_)
        return;   // the first error ends the operation; keep it
    ScriptError error;
    error.number = number;
    int32_t builtLine = 0;
    if (Library().VTX_GetErrorLine(&builtLine) == 0) {
        error.line = sourceLine(builtLine);
        error.builtLine = builtLine;
    }
    const char *meaning = nullptr;
    error.meaning = Library().VTX_GetErrorMeaning(number, &meaning) == 0 && meaning ? meaning : "unknown error";
    VtxErrorDetail detail{};
    // The detail is used only when it belongs to this error's number, so a detail left from
    // another error is not attached. The token is cut at its last byte so it always ends.
    if (Library().VTX_GetErrorDetail(&detail) == 0 && detail.number == number) {
        detail.token[sizeof detail.token - 1] = '\0';
        error.subject = detail.token;
        error.foundEnd = (detail.flags & VTX_DETAIL_AT_END) != 0;
        error.shortfall = detail.shortfall;
        if (detail.offset >= 0)
            place(error, detail.offset, (detail.flags & VTX_DETAIL_AFTER_LINE) != 0);
    }
    if (checking_)
        checkErrors_.push_back(std::move(error));
    else
        error_ = std::move(error);
}

void EngineSession::reportOutput(const CallbackRecord *record) {
    if (output_ && record->text && record->textLength > 0)
        output_(std::string_view(record->text, static_cast<std::size_t>(record->textLength)));
}

// Fills params_ and memorySize_ from a script that is made and destroyed here; load sizes its
// interpreter from memorySize_.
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
    // Any interpreter from an earlier load is destroyed first.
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
        // When the request was too large, the failure gives the sizes; otherwise it names the
        // other causes.
        const long long needed = static_cast<long long>(memorySize_) + kFixedInterpreterRoom;
        if (needed > kLargestBlock)
            return fail("the script needs " + std::to_string(needed) + " bytes of interpreter memory; at most " +
                        std::to_string(kLargestBlock) + " are available");
        return fail("the engine cannot create an interpreter (no free slot or no memory)");
    }
    interpreter_ = interpreter;
    // The hook runs with the new interpreter before the script is loaded into it.
    if (beforeLoad_)
        beforeLoad_(interpreter);
    const int32_t loaded = Library().DLL_SI_Load(script, interpreter);
    Library().DLL_SI_DestroyScript(script);
    if (loaded == 0 && !error_)
        return true;
    // A failed load leaves nothing loaded.
    release();
    return scriptFailed("loading");
}

bool EngineSession::interpret() {
    CallScope scope(this);
    error_.reset();
    failure_.clear();
    // interpreter_ is read once into a local. release exchanges it, so another thread may clear it
    // meanwhile.
    const int32_t interpreter = interpreter_;
    if (interpreter < 0)
        return fail("nothing is loaded");
    const int32_t result = Library().DLL_SI_Interpret(interpreter);
    return (result == 0 && !error_) || scriptFailed("running");
}

bool EngineSession::check() {
    CallScope scope(this);
    checkErrors_.clear();
    failure_.clear();
    const int32_t interpreter = interpreter_;
    if (interpreter < 0)
        return fail("nothing is loaded");
    int32_t errors = 0;
    // Set around the call so that reportError collects every error instead of keeping the first.
    checking_ = true;
    const int32_t result = Library().VTX_CheckScript(interpreter, &errors);
    checking_ = false;
    if (result == 0)
        return true;
    // A failure text is set only when the check gave no errors to explain it.
    if (checkErrors_.empty())
        fail("the check of " + file_ + " failed (code " + std::to_string(result) + ")");
    return false;
}

CheckResult CheckScript(const std::string &builtFile) {
    CheckResult result;
    EngineSession session(builtFile);
    // A failed preparation yields either its one error or its failure text, never both.
    if (!session.prepare()) {
        if (session.error())
            result.errors.push_back(*session.error());
        else
            result.failure = session.failure();
        return result;
    }
    result.ok = session.check();
    result.errors = session.checkErrors();
    if (!result.ok && result.errors.empty())
        result.failure = session.failure();
    return result;
}

// No CallScope here: the stop sets no session for the callbacks.
void EngineSession::stop() {
    const int32_t interpreter = interpreter_;
    if (interpreter >= 0)
        Library().DLL_SI_InterpretStop(interpreter);
}

bool EngineSession::statistics(MemoryStatistics &out) {
    CallScope scope(this);
    const int32_t interpreter = interpreter_;
    MemoryStatistics values;
    // The values go into a local and reach `out` only on success, so `out` is unchanged on
    // failure.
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
    // A negative length, or a null buffer with a positive length, is refused; a null buffer with
    // length 0 gives an empty vector.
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
    // The exchange leaves -1 behind, so each interpreter is destroyed once even when release runs
    // again, from load or from the destructor.
    const int32_t interpreter = interpreter_.exchange(-1);
    if (interpreter >= 0)
        Library().DLL_SI_DestroyInterpreter(interpreter);
}

} // namespace vtxhost
