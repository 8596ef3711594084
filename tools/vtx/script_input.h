// script_input.h - turning a script named on the command line into the file the engine reads.
//
// A source (.sc) is built first, with the keep flags chosen by the build options; a file of any
// other kind is taken to be built already. Shared by every command that reads a script.
#pragma once

#include <string>
#include <vector>

namespace vtxcli {

struct Command;

struct BuildOptions {
    bool release = false;                          // drop every debug statement
    bool disableA = false, disableB = false, disableC = false;  // drop these classes
    std::string output;                            // the built file; "" for the source name + "ir"
};

// Removes the build options (--release, --disable X[,Y], -o OUT) from args; false + message on a bad option.
bool take_build_options(std::vector<std::string> &args, BuildOptions &options, std::string &error);

// The file the engine should read for PATH: a .sc source is built first with the options (into
// options.output or PATH + "ir"); any other file is returned as it stands. "" after printing an error.
std::string prepare_script(const std::string &path, const BuildOptions &options);

// For a command that takes build options and one script file: the file the engine should read, or
// "" after reporting a usage or build error (exitCode then holds the tool's exit code). Options the
// command handles itself are taken out of args before.
std::string script_argument(const Command &command, std::vector<std::string> args, int &exitCode);

// The built file's name for the source PATH: options.output, or PATH followed by "ir".
std::string built_name(const std::string &path, const BuildOptions &options);

// Builds the source file SOURCE into BUILT with the options' keep flags; false after printing an error.
bool build_file(const std::string &source, const std::string &built, const BuildOptions &options);

} // namespace vtxcli
