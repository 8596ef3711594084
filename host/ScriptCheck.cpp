// ScriptCheck.cpp - the engine's check of an editor's text.
#include "ScriptCheck.h"

#include "LibraryBinding.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include <unistd.h>

namespace vtxhost {

namespace {

// Every check writes and reads the same file in the one folder, so checks are made one at a time
// under this lock.
std::mutex g_checkLock;

// A folder only this process writes into, made at the first check and removed at exit.
class PrivateFolder {
public:
    PrivateFolder() {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vtx-check-XXXXXX";
        // mkdtemp replaces the X's in the pattern in place; when it fails, path_ stays empty and
        // CheckText gives no diagnostics.
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~PrivateFolder() {
        // Removal errors are ignored, since this runs at process exit.
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

const std::string &privateFolder() {
    // A function-local static, so the folder is made at the first check and destroyed at exit.
    static const PrivateFolder folder;
    return folder.path();
}

std::string meaningOf(int32_t number) {
    const char *text = nullptr;
    // Gives an empty meaning when the library lacks the call, when the call fails or when it gives
    // no text.
    if (Library().VTX_GetErrorMeaning && Library().VTX_GetErrorMeaning(number, &text) == 0 && text)
        return text;
    return {};
}

} // namespace

std::vector<Diagnostic> CheckText(std::string_view text, const KeepFlags &keep) {
    std::vector<Diagnostic> diagnostics;
    // Whitespace-only text returns before the lock and before any build.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return diagnostics;   // nothing to build: an empty script has no errors to show
    std::lock_guard<std::mutex> lock(g_checkLock);
    if (privateFolder().empty())
        return diagnostics;
    const std::string builtFile = privateFolder() + "/script.scir";
    // A failed build gives no diagnostics at all.
    if (!BuildScript(text, builtFile, keep).ok)
        return diagnostics;
    const CheckResult result = CheckScript(builtFile);
    for (const ScriptError &error : result.errors) {
        Diagnostic d;
        d.number = error.number;
        d.message = ErrorText(error);
        d.subject = error.subject;
        // The line is clamped to at least 1, so every error is placed inside the text.
        d.range.line = std::max(error.line, 1);
        d.range.column = error.column;
        diagnostics.push_back(std::move(d));
    }
    return diagnostics;
}

Diagnostic ScanDiagnostic(const SourceRange &range, int32_t number) {
    ScriptError error;
    error.number = number;
    error.meaning = meaningOf(number);
    Diagnostic d;
    d.range = range;
    d.number = number;
    d.message = ErrorText(error);
    return d;
}

} // namespace vtxhost
