// main.cpp - dispatch of the `vtx` command-line tool.
#include "command.h"

#include "LinkedLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vtxcli {

static std::vector<Command> &registry() {
    static std::vector<Command> all;
    return all;
}

CommandRegistration::CommandRegistration(const Command &command) { registry().push_back(command); }

const std::vector<Command> &commands() {
    auto &all = registry();
    std::sort(all.begin(), all.end(), [](const Command &a, const Command &b) { return std::strcmp(a.name, b.name) < 0; });
    return all;
}

bool wants_help(const std::vector<std::string> &args) {
    return std::any_of(args.begin(), args.end(), [](const std::string &a) { return a == "-h" || a == "--help"; });
}

int usage_error(const Command &command, const std::string &message) {
    std::fprintf(stderr, "vtx %s: %s\nTry 'vtx %s --help'.\n", command.name, message.c_str(), command.name);
    return kExitUsage;
}

void print_library_diagnostic(const char *line) {
    std::fflush(stdout);
    std::fputs(line, stderr);
    std::fflush(stderr);
}

static void print_overview(FILE *out) {
    std::fprintf(out, "Usage: vtx COMMAND [OPTIONS] [ARGS]\n\n"
                      "Builds, runs and inspects VTX scripts, and talks to the GSM module.\n\nCommands:\n");
    for (const Command &c : commands())
        std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out, "\nRun 'vtx COMMAND --help' for the options of a command.\n");
}

} // namespace vtxcli

int main(int argc, char **argv) {
    using namespace vtxcli;
    vtxdevice::UseLinkedLibrary();
    VTX_SetDiagnosticHandler(print_library_diagnostic);
    if (argc < 2) {
        print_overview(stderr);
        return kExitUsage;
    }
    std::string name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") {
        print_overview(stdout);
        return kExitOk;
    }
    for (const Command &c : commands()) {
        if (name != c.name)
            continue;
        std::vector<std::string> args(argv + 2, argv + argc);
        if (wants_help(args)) {
            std::fputs(c.usage, stdout);
            return kExitOk;
        }
        return c.run(args);
    }
    std::fprintf(stderr, "vtx: unknown command '%s'\n", name.c_str());
    print_overview(stderr);
    return kExitUsage;
}
