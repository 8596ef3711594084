// cmd_build.cpp - `vtx build`: run the build preprocessor over a script source, then check it.
#include "command.h"
#include "script_input.h"

#include <cstdio>
#include <filesystem>

namespace vtxcli {
namespace {

// Declared ahead so that kBuild can name it before its definition below.
int run_build(const std::vector<std::string> &arguments);

const Command kBuild = {
    "build",
    "build a script source into its built file and check it",
    "Usage: vtx build FILE.sc [-o OUT] [--release] [--disable A,B,C] [--no-check]\n"
    "\n"
    "Removes comments, carriage returns, control characters and bytes from 0x80 up (with a warning\n"
    "for each line that loses such characters), and keeps or removes the debug statements A_(...),\n"
    "B_(...) and C_(...) that begin a line. The built file is written next to the source, named\n"
    "after it followed by \"ir\" (test.sc builds into test.scir); FILE - with -o OUT reads standard\n"
    "input. Then the built script is checked as `vtx check` does; a script with errors is refused:\n"
    "the errors are reported and the built file is removed again.\n"
    "\n"
    "Options:\n"
    "  -o OUT             write the built file to OUT (its folder must exist)\n"
    "  --release          remove the debug statements of every class\n"
    "  --disable A,B,C    remove the debug statements of the named classes (debug keeps all)\n"
    "  --no-check         build only: do not check the built script\n"
    "Exit status: 0 success, 1 the check found errors, 2 usage or file error.\n",
    run_build,
};

const CommandRegistration registration(kBuild);

int run_build(const std::vector<std::string> &arguments) {
    // A working copy: take_build_options removes the options it knows and leaves the script name
    // and anything unknown.
    std::vector<std::string> args = arguments;
    BuildOptions options;
    std::string error;
    if (!take_build_options(args, options, error))
        return usage_error(kBuild, error);
    // The shared parser accepts --built-lines, which build has no use for, so it is refused here.
    if (options.builtLines)
        return usage_error(kBuild, "--built-lines is an option of run, tokens, stats, check and download");
    for (const std::string &arg : args) {
        // A lone "-" names standard input, so only longer arguments starting with '-' count as
        // unknown options.
        if (arg.size() > 1 && arg[0] == '-')
            return usage_error(kBuild, "unknown option '" + arg + "'");
    }
    if (args.size() != 1)
        return usage_error(kBuild, args.empty() ? "no script named" : "one script at a time");
    int exitCode = kExitOk;
    // An empty engineFile means the build failed, and exitCode then holds the status to return.
    const ScriptFile script = prepare_script(args[0], options, BuiltFilePlace::BesideSource, exitCode);
    if (script.engineFile.empty())
        return exitCode;
    // --no-check skips the check entirely. Otherwise the built file is delivered only when the
    // check passes, and a failed delivery is a file error.
    if (options.noCheck || check_script(script))
        return deliver_built_file(script) ? kExitOk : kExitUsage;
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing; the message below is printed
    // either way.
    std::filesystem::remove(script.engineFile, ignored);
    flush_output();
    std::fprintf(stderr, "vtx: %s has errors; %s was not kept (--no-check skips the check)\n", script.name.c_str(),
                 script.engineFile.c_str());
    return kExitScriptError;
}

} // namespace
} // namespace vtxcli
