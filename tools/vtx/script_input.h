// script_input.h - turning a script named on the command line into the file the engine reads.
//
// A source (.sc) is built first, with the keep flags chosen by the build options; a file of any
// other kind is taken to be built already. Shared by every command that reads a script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vtxcli {

struct Command;

struct BuildOptions {
    bool release = false;                          // drop every debug statement
    bool disableA = false, disableB = false, disableC = false;  // drop these classes
    std::string output;                            // the built file; "" for the source name + "ir"
    bool builtLines = false;                       // report errors at the built file's lines
};

// A script named on the command line, ready for the engine.
struct ScriptFile {
    std::string engineFile;             // the file the engine reads; "" when preparing it failed
    std::string source;                 // the file named on the command line
    std::vector<int32_t> sourceLines;   // the build's line map; empty when errors are reported as read

    // Where an error on line `line` of the engine's file is reported: the source and its line for a
    // built source, else the engine's file and the line itself.
    std::string location(int32_t line) const;
};

// Removes the build options (--release, --disable X[,Y], -o OUT, --built-lines) from args; false +
// message on a bad option.
bool take_build_options(std::vector<std::string> &args, BuildOptions &options, std::string &error);

// The file the engine should read for PATH: a .sc source is built first with the options (into
// options.output or PATH + "ir"), and errors are then reported at the source's lines unless
// options.builtLines is set; any other file is taken as it stands. engineFile is "" after an error
// was printed.
ScriptFile prepare_script(const std::string &path, const BuildOptions &options);

// For a command that takes build options and one script file: the script prepared for the engine,
// with engineFile "" after reporting a usage or build error (exitCode then holds the tool's exit
// code). Options the command handles itself are taken out of args before.
ScriptFile script_argument(const Command &command, std::vector<std::string> args, int &exitCode);

// The built file's name for the source PATH: options.output, or PATH followed by "ir".
std::string built_name(const std::string &path, const BuildOptions &options);

// Builds the source file SOURCE into BUILT with the options' keep flags; false after printing an
// error. With `sourceLines` it also receives the build's line map.
bool build_file(const std::string &source, const std::string &built, const BuildOptions &options,
                std::vector<int32_t> *sourceLines = nullptr);

} // namespace vtxcli
