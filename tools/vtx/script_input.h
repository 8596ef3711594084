// script_input.h - the file the engine reads for a script named on the command line.
#pragma once

#include <string>
#include <vector>

namespace vtxcli {

struct BuildOptions {
    bool release = false;
    bool disableA = false, disableB = false, disableC = false;
    std::string output;
};

// Removes the build options (--release, --disable X[,Y], -o OUT) from args; false + message on a bad option.
bool take_build_options(std::vector<std::string> &args, BuildOptions &options, std::string &error);

// The file the engine should read for PATH: a .sc source is built first with the options (into
// options.output or PATH + "ir"); any other file is returned as it stands. "" after printing an error.
std::string prepare_script(const std::string &path, const BuildOptions &options);

} // namespace vtxcli
