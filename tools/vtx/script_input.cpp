// script_input.cpp - build options on the command line and building a source before use.
#include "script_input.h"

#include "command.h"

#include "vtx.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vtxcli {
namespace {

bool ends_with(const std::string &text, const std::string &tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Parses "A,B" into the disable flags; false + message for an empty or unknown class.
bool parse_classes(const std::string &list, BuildOptions &options, std::string &error) {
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
        else {
            error = "--disable takes the classes A, B and C separated by commas, not '" + list + "'";
            return false;
        }
        any = true;
    }
    if (!any || list.back() == ',') {
        error = "--disable takes the classes A, B and C separated by commas, not '" + list + "'";
        return false;
    }
    return true;
}

// The flag handed to the library: exactly 1 keeps the class, 0 drops it.
int32_t keep_flag(bool release, bool disabled) { return release || disabled ? 0 : 1; }

} // namespace

bool take_build_options(std::vector<std::string> &args, BuildOptions &options, std::string &error) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--release") {
            options.release = true;
        } else if (arg == "--disable" || arg.rfind("--disable=", 0) == 0) {
            std::string list;
            if (arg == "--disable") {
                if (i + 1 >= args.size()) {
                    error = "--disable needs a list of classes (A, B, C)";
                    return false;
                }
                list = args[++i];
            } else {
                list = arg.substr(std::strlen("--disable="));
            }
            if (!parse_classes(list, options, error))
                return false;
        } else if (arg == "--built-lines") {
            options.builtLines = true;
        } else if (arg == "-o") {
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

std::string built_name(const std::string &path, const BuildOptions &options) {
    return options.output.empty() ? path + "ir" : options.output;
}

std::string ScriptFile::location(int32_t line) const {
    if (line >= 1 && static_cast<size_t>(line) <= sourceLines.size())
        return source + ":" + std::to_string(sourceLines[static_cast<size_t>(line) - 1]);
    return engineFile + ":" + std::to_string(line);
}

bool build_file(const std::string &source, const std::string &built, const BuildOptions &options,
                std::vector<int32_t> *sourceLines) {
    std::error_code ignored;
    const auto sourcePath = std::filesystem::weakly_canonical(source, ignored);
    if (!sourcePath.empty() && sourcePath == std::filesystem::weakly_canonical(built, ignored)) {
        std::fprintf(stderr, "vtx: the built file would replace its source %s\n", source.c_str());
        return false;
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vtx: cannot read %s: %s\n", source.c_str(), std::strerror(errno));
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    if (in.bad()) {
        std::fprintf(stderr, "vtx: cannot read %s\n", source.c_str());
        return false;
    }
    if (text.empty()) {
        std::fprintf(stderr, "vtx: %s is empty; there is nothing to build\n", source.c_str());
        return false;
    }
    if (text.size() > INT_MAX) {
        std::fprintf(stderr, "vtx: %s is too large to build\n", source.c_str());
        return false;
    }
    // The built file never has more lines than the source: one map entry per line feed, plus one.
    std::vector<int32_t> lines(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    int32_t lineCount = 0;
    const int32_t result = VTX_CreateBuildScriptLines(
        text.data(), static_cast<int32_t>(text.size()), built.c_str(), keep_flag(options.release, options.disableA),
        keep_flag(options.release, options.disableB), keep_flag(options.release, options.disableC), lines.data(),
        static_cast<int32_t>(lines.size()), &lineCount);
    if (result == 0 && sourceLines) {
        lines.resize(static_cast<size_t>(lineCount));
        *sourceLines = std::move(lines);
    }
    if (result != 0) {
        std::fprintf(stderr, "vtx: cannot build %s into %s\n", source.c_str(), built.c_str());
        return false;
    }
    return true;
}

ScriptFile prepare_script(const std::string &path, const BuildOptions &options) {
    ScriptFile script;
    script.source = path;
    if (!ends_with(path, ".sc")) {
        script.engineFile = path;
        return script;
    }
    const std::string built = built_name(path, options);
    if (build_file(path, built, options, options.builtLines ? nullptr : &script.sourceLines))
        script.engineFile = built;
    return script;
}

ScriptFile script_argument(const Command &command, std::vector<std::string> args, int &exitCode) {
    BuildOptions build;
    std::string error;
    if (!take_build_options(args, build, error)) {
        exitCode = usage_error(command, error);
        return {};
    }
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        exitCode = usage_error(command, args.empty() ? "a script file is required" : "expected one script file");
        return {};
    }
    ScriptFile script = prepare_script(args[0], build);
    if (script.engineFile.empty())
        exitCode = kExitUsage;
    return script;
}

} // namespace vtxcli
