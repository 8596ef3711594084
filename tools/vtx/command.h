// command.h - the subcommands of the `vtx` command-line tool.
//
// Each command lives in a file of its own and registers itself with a static CommandRegistration,
// so that adding a command never touches the dispatcher.
#pragma once

#include <string>
#include <vector>

namespace vtxcli {

struct Command {
    const char *name;
    const char *summary;   // one line for `vtx --help`
    const char *usage;     // full help text for `vtx NAME --help`
    int (*run)(const std::vector<std::string> &args);  // args after the command name
};

// Exit codes of the tool.
enum ExitCode { kExitOk = 0, kExitScriptError = 1, kExitUsage = 2, kExitInterrupted = 130 };

struct CommandRegistration {
    explicit CommandRegistration(const Command &command);
};

const std::vector<Command> &commands();

// True when args hold -h or --help.
bool wants_help(const std::vector<std::string> &args);

// Prints "vtx NAME: MESSAGE" and the usage hint to standard error; returns kExitUsage.
int usage_error(const Command &command, const std::string &message);

// Writes standard output out before a line goes to standard error, so that the two keep their
// order on a terminal.
void flush_output();

// Rewrites the option forms every command accepts into the separate form the commands parse:
// "--opt=value" becomes "--opt" "value" and "-pN" becomes "-p" "N" (for the short options that
// take a value: -p, -b, -t, -o). Arguments after "--" are left as they are.
std::vector<std::string> split_option_forms(const std::vector<std::string> &args);

} // namespace vtxcli
