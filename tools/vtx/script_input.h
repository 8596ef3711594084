// script_input.h - turning a script named on the command line into the file the engine reads.
//
// A source (.sc, or standard input given as "-") is built first, with the keep flags chosen by the
// build options, through the shared build (vtxhost::BuildScript), which keeps the map from the
// built file back to the source; a file of any other kind is taken to be built already. Shared by
// every command that reads a script.
#pragma once

#include "EngineSession.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vtxcli {

struct Command;

struct BuildOptions {
    bool release = false;                          // drop every debug statement
    bool disableA = false, disableB = false, disableC = false;  // drop these classes
    std::string output;                            // the built file; "" for the source name + "ir"
    bool builtLines = false;                       // report errors at the built file's lines
    bool noCheck = false;                          // --no-check: do not refuse a script that fails the check
};

// A folder of this run's own, removed with everything in it when the last holder goes.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string &prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;
    const std::string &path() const { return path_; }   // "" when it could not be made

private:
    std::string path_;
};

// The lines of a text, indexed once so that reporting many errors stays linear.
struct TextLines {
    std::string text;
    std::vector<size_t> starts;   // where each line begins; a text ending in a line end has no
                                  // line after it
    explicit TextLines(std::string content);
    int32_t count() const { return static_cast<int32_t>(starts.size()); }
    std::string line(int32_t number) const;   // 1-based, without its line end; "" past the end
};

// A script named on the command line, ready for the engine.
struct ScriptFile {
    std::string engineFile;             // the file the engine reads; "" when preparing it failed
    std::string name;                   // what messages call the script: the path given, or "<stdin>"
    std::string text;                   // the source as read (the built file's text for a built file)
    bool built = false;                 // built from a source here: errors are reported at its lines
    std::vector<int32_t> droppedLines;  // source lines whose characters from 0x80 up the build dropped
    bool builtLines = false;            // --built-lines: report at the built file's lines anyway
    std::shared_ptr<TemporaryFolder> temporary;   // holds a built file that could not go beside the source
    std::string deliverTo;              // -o named a device or a pipe: the built file is written into it
                                        // once checked (see deliver_built_file)
    // The lines errors are shown in (the text, or the built file with --built-lines), read once.
    mutable std::shared_ptr<const TextLines> shownLines;
};

// Sets the disable flags from a list of debug statement classes such as "A,c"; false when the list
// is empty or names something else.
bool parse_disable_classes(const std::string &list, BuildOptions &options);

// Removes the build options (--release, --disable X[,Y], -o OUT, --built-lines, --no-check) from
// args; false + message on a bad option.
bool take_build_options(std::vector<std::string> &args, BuildOptions &options, std::string &error);

// How a command wants the built file placed.
enum class BuiltFilePlace {
    BesideSource,     // beside the source (or -o); a failure to write it there is an error (`build`)
    AnyWritable,      // beside the source, else in a temporary folder of this run
};

// Reads PATH ("-": standard input) and makes the file the engine should read: a source is built
// (its warnings printed), anything else is taken as it stands. On failure the reason has been
// printed and engineFile is "", with `exitCode` the tool's exit code.
ScriptFile prepare_script(const std::string &path, const BuildOptions &options, BuiltFilePlace place, int &exitCode);

// Writes the built file into the device or pipe -o named (nothing when -o named a file); false
// after printing the system's reason.
bool deliver_built_file(const ScriptFile &script);

// For a command that takes build options and one script file: the script prepared for the engine
// (see prepare_script), after taking the build options out of args. Options the command handles
// itself are taken out of args before.
ScriptFile script_argument(const Command &command, std::vector<std::string> args, int &exitCode,
                           BuildOptions *optionsOut = nullptr);

// Prints a script error as compilers do: "NAME:LINE:COL: error N: meaning: detail", then the line
// of the source with a marker under the place (at the built file's lines with --built-lines or for
// a file that was not built here).
void print_script_error(const ScriptFile &script, const vtxhost::ScriptError &error);

// The line of an error as the tool reports it (the source's, or the built file's with --built-lines).
int32_t reported_line(const ScriptFile &script, const vtxhost::ScriptError &error);
int32_t reported_column(const ScriptFile &script, const vtxhost::ScriptError &error);

// Checks a prepared script (load, then every function body parsed without running it); prints the
// errors and returns true when there were none.
bool check_script(const ScriptFile &script, std::vector<vtxhost::ScriptError> *errorsOut = nullptr);

} // namespace vtxcli

namespace vtxcli {

// After a step of `session` failed: prints its script error (at its place) or its failure and
// returns the exit code (1 for the script, 2 when the file could not be read).
int report_session_failure(const ScriptFile &script, const vtxhost::EngineSession &session);

} // namespace vtxcli
