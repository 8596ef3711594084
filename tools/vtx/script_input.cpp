// script_input.cpp - build options on the command line, building a source before use, and
// reporting script errors at their place.
#include "script_input.h"

#include "command.h"

#include "engine/memory_limits.h"
#include "runtime/file_replace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtxcli {
namespace {

namespace fs = std::filesystem;

bool ends_with(const std::string &text, const std::string &tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The flag handed to the library: exactly 1 keeps the class, 0 drops it.
int32_t keep_flag(bool release, bool disabled) { return release || disabled ? 0 : 1; }

void say_error(const std::string &message) {
    flush_output();
    std::fprintf(stderr, "vtx: %s\n", message.c_str());
}

std::string too_large(const std::string &name) {
    return name + " is larger than any script can be (" + std::to_string(vtx::kMaxScriptFileBytes) + " bytes)";
}

// Reads fd to its end, or until it has given more than any script can hold; false with errno set
// (EFBIG for too much).
bool read_bounded(int fd, std::string &text) {
    const auto limit = static_cast<std::size_t>(vtx::kMaxScriptFileBytes);
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (text.size() + static_cast<std::size_t>(n) > limit) {
            errno = EFBIG;
            return false;
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
}

// Reads a whole script file or standard input; false with the reason. Only a regular file is read:
// a device or a pipe named as a script could block the tool or feed it without end.
bool read_input(const std::string &path, std::string &text, std::string &why) {
    const std::string name = path == "-" ? "<stdin>" : path;
    if (path != "-") {
        struct stat info;
        if (stat(path.c_str(), &info) != 0) {
            why = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        if (S_ISDIR(info.st_mode)) {
            why = path + " is a folder, not a script file";
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            why = path + " is not a regular file";
            return false;
        }
        if (info.st_size > vtx::kMaxScriptFileBytes) {
            why = too_large(path);
            return false;
        }
    }
    // O_NONBLOCK: should a pipe have been put in the file's place since, the open does not wait for it.
    const int fd = path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat opened;
    bool ok = fd >= 0 && fstat(fd, &opened) == 0;
    if (ok && path != "-" && !S_ISREG(opened.st_mode)) {
        errno = EINVAL;
        ok = false;
    }
    // The text is kept for the run's error reports: room for exactly the file, not the doubling
    // that growing by chunks would leave.
    if (ok && S_ISREG(opened.st_mode) && opened.st_size > 0 && opened.st_size <= vtx::kMaxScriptFileBytes)
        text.reserve(static_cast<std::size_t>(opened.st_size));
    ok = ok && read_bounded(fd, text);
    const int error = errno;
    if (fd >= 0 && path != "-")
        close(fd);
    if (!ok)
        why = error == EFBIG ? too_large(name) : "cannot read " + name + ": " + std::strerror(error);
    return ok;
}

// Script files are text: a zero byte means a program, a picture or an archive was named.
bool looks_binary(const std::string &text) { return text.find('\0') != std::string::npos; }

// The folder a built file goes into, for a message: "." for a bare name.
std::string folder_of(const std::string &file) {
    const fs::path parent = fs::path(file).parent_path();
    return parent.empty() ? "." : parent.string();
}

// Builds `text` into `built`; false with the build's reason.
bool build_into(const std::string &text, const std::string &built, const BuildOptions &options,
                vtxhost::BuildResult &result) {
    const vtxhost::KeepFlags flags{keep_flag(options.release, options.disableA),
                                     keep_flag(options.release, options.disableB),
                                     keep_flag(options.release, options.disableC)};
    result = vtxhost::BuildScript(text, built, flags);
    return result.ok;
}

// The lines errors of `script` are shown in, read on first use.
const TextLines &shown_lines(const ScriptFile &script) {
    if (!script.shownLines) {
        if (script.built && script.builtLines) {
            std::ifstream in(script.engineFile, std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            script.shownLines = std::make_shared<const TextLines>(content.str());
        } else {
            script.shownLines = std::make_shared<const TextLines>(script.text);
        }
    }
    return *script.shownLines;
}

} // namespace

TextLines::TextLines(std::string content) : text(std::move(content)) {
    for (size_t at = 0; at < text.size();) {
        starts.push_back(at);
        const size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
}

std::string TextLines::line(int32_t number) const {
    if (number < 1 || number > count())
        return "";
    const size_t start = starts[static_cast<size_t>(number - 1)];
    size_t end = number < count() ? starts[static_cast<size_t>(number)] - 1 : text.size();
    if (end > start && text[end - 1] == '\r')
        --end;
    return text.substr(start, end - start);
}

TemporaryFolder::TemporaryFolder(const std::string &prefix) {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()))
        path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty())
        fs::remove_all(path_, ignored);
}

bool parse_disable_classes(const std::string &list, BuildOptions &options) {
    std::stringstream items(list);
    std::string item;
    bool any = false;
    while (std::getline(items, item, ',')) {
        if (item == "A" || item == "a")
            options.disableA = true;
        else if (item == "B" || item == "b")
            options.disableB = true;
        else if (item == "C" || item == "c")
            options.disableC = true;
        else
            return false;
        any = true;
    }
    return any && list.back() != ',';
}

bool take_build_options(std::vector<std::string> &args, BuildOptions &options, std::string &error) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--release") {
            options.release = true;
        } else if (arg == "--disable") {
            if (i + 1 >= args.size()) {
                error = "--disable needs a list of classes (A, B, C)";
                return false;
            }
            if (!parse_disable_classes(args[++i], options)) {
                error = "--disable takes the classes A, B and C separated by commas, not '" + args[i] + "'";
                return false;
            }
        } else if (arg == "--built-lines") {
            options.builtLines = true;
        } else if (arg == "--no-check") {
            options.noCheck = true;
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "-o needs the name of the built file";
                return false;
            }
            options.output = args[++i];
        } else {
            rest.push_back(arg);
        }
    }
    args = std::move(rest);
    return true;
}

ScriptFile prepare_script(const std::string &path, const BuildOptions &options, BuiltFilePlace place, int &exitCode) {
    ScriptFile script;
    script.name = path == "-" ? "<stdin>" : path;
    script.builtLines = options.builtLines;
    exitCode = kExitUsage;
    std::string why;
    if (!read_input(path, script.text, why)) {
        say_error(why);
        return script;
    }
    if (looks_binary(script.text)) {
        say_error(script.name + " is a binary file, not a script (it holds zero bytes)");
        return script;
    }
    const bool source = path == "-" || ends_with(path, ".sc");
    if (!source) {
        if (script.text.empty()) {
            say_error(script.name + " is empty; there is no script in it");
            return script;
        }
        script.engineFile = path;
        exitCode = kExitOk;
        return script;
    }
    if (script.text.empty()) {
        say_error(script.name + " is empty; there is nothing to build");
        return script;
    }
    std::string built = !options.output.empty() ? options.output : path == "-" ? "" : path + "ir";
    if (!options.output.empty()) {
        std::error_code ignored;
        const std::string folder = folder_of(built);
        if (!fs::is_directory(folder, ignored)) {
            say_error("cannot write the built file " + built + ": the folder " + folder + " does not exist");
            return script;
        }
        const auto sourcePath = fs::weakly_canonical(path, ignored);
        if (path != "-" && !sourcePath.empty() && sourcePath == fs::weakly_canonical(built, ignored)) {
            say_error("the built file would replace its source " + path);
            return script;
        }
    }
    // A device or a pipe is no file to build into, check and read back: the build goes to a folder
    // of this run and its bytes into the device once checked.
    struct stat target;
    if (!built.empty() && lstat(built.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode) &&
        !S_ISDIR(target.st_mode)) {
        script.deliverTo = built;
        built.clear();
    }
    vtxhost::BuildResult result;
    if (built.empty() || !build_into(script.text, built, options, result)) {
        // Standard input, or a source folder that cannot be written: the built file goes to a
        // folder of this run (not for `build`, whose point is the file beside the source).
        if (built.empty() && script.deliverTo.empty() && place == BuiltFilePlace::BesideSource) {
            say_error("a script from standard input needs -o OUT for its built file");
            return script;
        }
        if (!built.empty() && (place == BuiltFilePlace::BesideSource || !options.output.empty())) {
            say_error("cannot build " + script.name + " into " + built + ": " + result.message);
            return script;
        }
        script.temporary = std::make_shared<TemporaryFolder>("vtx-build-");
        const std::string name = path == "-" ? "stdin.scir" : fs::path(path).filename().string() + "ir";
        const std::string elsewhere = script.temporary->path() + "/" + name;
        if (!built.empty()) {
            flush_output();
            std::fprintf(stderr, "vtx: note: cannot write %s (%s); built into %s for this run\n", built.c_str(),
                         result.message.c_str(), elsewhere.c_str());
        }
        if (script.temporary->path().empty() || !build_into(script.text, elsewhere, options, result)) {
            say_error("cannot build " + script.name + ": " + result.message);
            return script;
        }
        built = elsewhere;
    }
    for (int32_t line : result.droppedLines) {
        flush_output();
        std::fprintf(stderr, "%s:%d: warning: %s\n", script.name.c_str(), line, vtxhost::DroppedBytesWarning().c_str());
    }
    script.engineFile = built;
    script.built = true;
    script.droppedLines = result.droppedLines;
    // `build` delivers after its check; the other commands use the built file at once.
    if (place != BuiltFilePlace::BesideSource && !deliver_built_file(script)) {
        script.engineFile.clear();
        return script;
    }
    exitCode = kExitOk;
    return script;
}

bool deliver_built_file(const ScriptFile &script) {
    if (script.deliverTo.empty())
        return true;
    std::ifstream in(script.engineFile, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    const std::string bytes = content.str();
    const vtx::ReplaceResult result =
        vtx::replace_file(script.deliverTo.c_str(), reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    if (!in || result.stage != vtx::ReplaceResult::ok) {
        say_error("cannot write the built file " + script.deliverTo + ": " + std::strerror(in ? result.error : errno));
        return false;
    }
    return true;
}

ScriptFile script_argument(const Command &command, std::vector<std::string> args, int &exitCode,
                           BuildOptions *optionsOut) {
    BuildOptions build;
    std::string error;
    if (!take_build_options(args, build, error)) {
        exitCode = usage_error(command, error);
        return {};
    }
    if (args.size() != 1 || args[0].empty() || (args[0][0] == '-' && args[0] != "-")) {
        exitCode = usage_error(command, args.empty()            ? "a script file is required"
                                        : args[0][0] == '-'     ? "unknown option '" + args[0] + "'"
                                                                : "expected one script file");
        return {};
    }
    if (optionsOut)
        *optionsOut = build;
    return prepare_script(args[0], build, BuiltFilePlace::AnyWritable, exitCode);
}

int32_t reported_line(const ScriptFile &script, const vtxhost::ScriptError &error) {
    const int32_t line = script.built && script.builtLines ? error.builtLine : error.line;
    // An error found at the end of the script (a missing main) stands after the last line end:
    // it is reported at the last line there is.
    const int32_t lines = shown_lines(script).count();
    return lines > 0 ? std::min(line, lines) : line;
}

int32_t reported_column(const ScriptFile &script, const vtxhost::ScriptError &error) {
    return script.built && script.builtLines ? error.builtColumn : error.column;
}

void print_script_error(const ScriptFile &script, const vtxhost::ScriptError &error) {
    const bool atBuiltFile = script.built && script.builtLines;
    vtxhost::ScriptError shown = error;
    shown.line = reported_line(script, error);
    shown.column = reported_column(script, error);
    flush_output();
    std::fprintf(stderr, "%s\n", vtxhost::DescribeScriptError(atBuiltFile ? script.engineFile : script.name, shown).c_str());
    const TextLines &lines = shown_lines(script);
    if (shown.column <= 0 || shown.line < 1 || shown.line > lines.count())
        return;
    const std::string line = lines.line(shown.line);
    // The marker under the place: tabs as tabs, every other character (a UTF-8 sequence counts
    // once) as a blank, so that it lines up on a terminal.
    std::string marker;
    for (size_t i = 0; i + 1 < static_cast<size_t>(shown.column) && i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == '\t')
            marker += '\t';
        else if ((c & 0xC0) != 0x80)
            marker += ' ';
    }
    const std::string number = std::to_string(shown.line);
    std::fprintf(stderr, " %s | %s\n %s | %s^\n", number.c_str(), line.c_str(), std::string(number.size(), ' ').c_str(),
                 marker.c_str());
}

bool check_script(const ScriptFile &script, std::vector<vtxhost::ScriptError> *errorsOut) {
    const vtxhost::CheckResult result = vtxhost::CheckScript(script.engineFile);
    for (const vtxhost::ScriptError &error : result.errors)
        print_script_error(script, error);
    if (!result.failure.empty()) {
        flush_output();
        std::fprintf(stderr, "vtx: %s\n", result.failure.c_str());
    }
    if (errorsOut)
        *errorsOut = result.errors;
    return result.ok;
}

} // namespace vtxcli

namespace vtxcli {

int report_session_failure(const ScriptFile &script, const vtxhost::EngineSession &session) {
    if (session.error()) {
        print_script_error(script, *session.error());
        return kExitScriptError;
    }
    flush_output();
    std::fprintf(stderr, "vtx: %s: %s\n", script.name.c_str(), session.failure().c_str());
    return session.failure().rfind("cannot read", 0) == 0 ? kExitUsage : kExitScriptError;
}

} // namespace vtxcli
