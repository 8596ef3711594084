// cmd_build.cpp - `vtx build`: run the build preprocessor over a script source.
#include "command.h"
#include "script_input.h"

namespace vtxcli {
namespace {

int run_build(const std::vector<std::string> &arguments);

const Command kBuild = {
    "build",
    "build a script source into its built file (debug statements filtered)",
    "Usage: vtx build FILE.sc [-o OUT] [--release] [--disable A,B,C]\n"
    "\n"
    "Removes comments, carriage returns, control characters and bytes from 0x80 up, and keeps or\n"
    "removes the debug statements A_(...), B_(...) and C_(...) that begin a line. The built file is\n"
    "written next to the source, named after it followed by \"ir\" (test.sc builds into test.scir).\n"
    "\n"
    "Options:\n"
    "  -o OUT             write the built file to OUT\n"
    "  --release          remove the debug statements of every class\n"
    "  --disable A,B,C    remove the debug statements of the named classes (debug keeps all)\n",
    run_build,
};

const CommandRegistration registration(kBuild);

int run_build(const std::vector<std::string> &arguments) {
    std::vector<std::string> args = arguments;
    BuildOptions options;
    std::string error;
    if (!take_build_options(args, options, error))
        return usage_error(kBuild, error);
    if (options.builtLines)
        return usage_error(kBuild, "--built-lines is an option of run, tokens, stats and download");
    for (const std::string &arg : args) {
        if (arg.size() > 1 && arg[0] == '-')
            return usage_error(kBuild, "unknown option '" + arg + "'");
    }
    if (args.size() != 1)
        return usage_error(kBuild, args.empty() ? "no script named" : "one script at a time");
    return build_file(args[0], built_name(args[0], options), options) ? kExitOk : kExitUsage;
}

} // namespace
} // namespace vtxcli
