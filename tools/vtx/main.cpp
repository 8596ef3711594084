// main.cpp - dispatch of the `vtx` command-line tool.
#include "command.h"

#include "DiagnosticLines.h"
#include "LinkedLibrary.h"
#include "vtx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vtxcli {

// Built on first call, so a CommandRegistration constructed during static initialization in any
// file finds the vector already constructed.
static std::vector<Command> &registry() {
    static std::vector<Command> all;
    return all;
}

CommandRegistration::CommandRegistration(const Command &command) { registry().push_back(command); }

const std::vector<Command> &commands() {
    auto &all = registry();
    // Sorted by name on every call, so the overview always lists the commands alphabetically,
    // however the registrations were ordered.
    std::sort(all.begin(), all.end(), [](const Command &a, const Command &b) { return std::strcmp(a.name, b.name) < 0; });
    return all;
}

bool wants_help(const std::vector<std::string> &args) {
    // A help flag in any position counts, whatever other arguments stand around it.
    return std::any_of(args.begin(), args.end(), [](const std::string &a) { return a == "-h" || a == "--help"; });
}

int usage_error(const Command &command, const std::string &message) {
    // stdout is flushed first so that output already printed appears before the error when both
    // streams share a terminal.
    flush_output();
    std::fprintf(stderr, "vtx %s: %s\nTry 'vtx %s --help'.\n", command.name, message.c_str(), command.name);
    return kExitUsage;
}

void flush_output() { std::fflush(stdout); }

// Expands "--name=value" into "--name" and "value", split at the first '=', so "--a=b=c" gives
// "--a" and "b=c"; expands "-pVALUE" into "-p" and "VALUE". A bare "-p" is passed on unchanged.
std::vector<std::string> split_option_forms(const std::vector<std::string> &args) {
    std::vector<std::string> split;
    bool options = true;
    for (const std::string &arg : args) {
        // The "--" itself is kept in the output; only the arguments after it are no longer split.
        if (arg == "--")
            options = false;
        const size_t equals = arg.find('=');
        if (options && arg.size() > 2 && arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            split.push_back(arg.substr(0, equals));
            split.push_back(arg.substr(equals + 1));
        } else if (options && arg.size() > 2 && arg[0] == '-' && std::strchr("pbto", arg[1])) {
            split.push_back(arg.substr(0, 2));
            split.push_back(arg.substr(2));
        } else {
            split.push_back(arg);
        }
    }
    return split;
}

static void print_overview(FILE *out) {
    std::fprintf(out, "Usage: vtx COMMAND [OPTIONS] [ARGS]\n\n"
                      "Builds, checks, runs and inspects VTX scripts, and talks to the GSM module.\n\nCommands:\n");
    for (const Command &c : commands())
        std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out, "\nRun 'vtx COMMAND --help' or 'vtx help COMMAND' for the options of a command. Every\n"
                      "option also takes the forms --option=value and, for -p, -b, -t and -o, -pVALUE.\n"
                      "'vtx --version' shows the version.\n");
}

static const Command *find_command(const std::string &name) {
    for (const Command &c : commands())
        if (name == c.name)
            return &c;
    return nullptr;
}

} // namespace vtxcli

int main(int argc, char **argv) {
    using namespace vtxcli;
    vtxhost::UseLinkedLibrary();
    // The library's diagnostic lines go to standard error, so that standard output carries only
    // what a command produces; a command that explains them collects them itself.
    vtxhost::InstallDiagnosticRouting();
    vtxhost::SetDefaultDiagnosticSink([](const std::string &line) {
        // stdout is flushed before each diagnostic line so the two streams keep their order on a
        // shared terminal.
        flush_output();
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    });
    if (argc < 2) {
        // With no command given, the overview goes to stderr and the tool exits with the usage
        // code.
        print_overview(stderr);
        return kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "-h" || name == "--help") {
        print_overview(stdout);
        return kExitOk;
    }
    if (name == "--version") {
        std::printf("vtx %s\n", VTX_VERSION);
        return kExitOk;
    }
    if (name == "help") {
        if (argc == 2) {
            print_overview(stdout);
            return kExitOk;
        }
        if (const Command *c = find_command(argv[2])) {
            std::fputs(c->usage, stdout);
            return kExitOk;
        }
        std::fprintf(stderr, "vtx help: unknown command '%s'\n", argv[2]);
        print_overview(stderr);
        return kExitUsage;
    }
    const Command *c = find_command(name);
    if (!c) {
        std::fprintf(stderr, "vtx: unknown command '%s'\n", name.c_str());
        print_overview(stderr);
        return kExitUsage;
    }
    // Option forms are split before the help check and before the command runs, so every command
    // sees "--opt=v" as two arguments.
    const std::vector<std::string> args = split_option_forms(std::vector<std::string>(argv + 2, argv + argc));
    if (wants_help(args)) {
        std::fputs(c->usage, stdout);
        return kExitOk;
    }
    // The library is set up only once a command is certain to run, after the help and usage paths
    // have returned, and it is torn down before stdout is flushed and the command's status is
    // returned.
    DLL_SI_InitVTX(10, 10, 10, 10, 10);
    const int status = c->run(args);
    DLL_SI_DestroyVTX();
    std::fflush(stdout);
    return status;
}
