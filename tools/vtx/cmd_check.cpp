// cmd_check.cpp - `vtx check FILE`: a script's errors, all of them, without running it.
#include "command.h"
#include "device_options.h"
#include "json.h"
#include "script_input.h"

#include <cstdio>

namespace vtxcli {
namespace {

const char kUsage[] =
    "Usage: vtx check [--json] [--release] [--disable A,B,C] [--built-lines] FILE\n"
    "\n"
    "Builds the script FILE (a .sc source; - reads standard input), loads it and parses the body\n"
    "of every function once without running anything, as a run passes over code it skips. Every\n"
    "error found is reported at its place, one for each function at most (the rest of a function\n"
    "after its first error is not read): syntax errors and names that are not declared, also in\n"
    "functions that are never called. What only a run can tell (values, memory ranges, the\n"
    "argument counts of intrinsics) is not checked. `vtx build` and `vtx download` run the same\n"
    "check and refuse a script that fails it.\n"
    "\n"
    "--json prints one JSON object instead of the messages:\n"
    "  script    the file named\n"
    "  ok        true when no error was found\n"
    "  errors    [{line, column, number, meaning, subject, message}]: in source order; column is\n"
    "            0 when the error has no place, subject is the undeclared name (error 6) or the\n"
    "            token found (error 16), else \"\"; message is the whole text after the place\n"
    "  warnings  [{line, message}]: source lines whose characters from 0x80 up the build dropped\n"
    "Exit status: 0 no error, 1 errors found, 2 usage or file error.\n";

// Declared so that check can name the command in usage errors; it is defined after check.
extern const Command kCheck;

int check(const std::vector<std::string> &argsIn) {
    std::vector<std::string> args = argsIn;
    // take_flag removes --json from the list, so script_argument sees only the remaining options
    // and the file.
    const bool json = take_flag(args, "--json");
    int exitCode = kExitOk;
    const ScriptFile script = script_argument(kCheck, args, exitCode);
    if (script.engineFile.empty())
        return exitCode;
    if (!json)
        return check_script(script) ? kExitOk : kExitScriptError;
    // The JSON path calls the library's check directly, to get the errors as data instead of
    // printed messages.
    const vtxhost::CheckResult result = vtxhost::CheckScript(script.engineFile);
    JsonArray errors;
    for (const vtxhost::ScriptError &error : result.errors)
        errors.raw(JsonObject()
                       .add("line", reported_line(script, error))
                       .add("column", reported_column(script, error))
                       .add("number", error.number)
                       .add("meaning", error.meaning)
                       .add("subject", error.subject)
                       .add("message", vtxhost::ErrorText(error))
                       .text());
    JsonArray warnings;
    // droppedLines are the source lines the build warned about, and each gets the same warning
    // text.
    for (int32_t line : script.droppedLines)
        warnings.raw(JsonObject().add("line", line).add("message", vtxhost::DroppedBytesWarning()).text());
    std::printf("%s\n", JsonObject()
                            .add("script", script.name)
                            .add("ok", result.ok)
                            .raw("errors", errors.text())
                            .raw("warnings", warnings.text())
                            .text()
                            .c_str());
    // A failure of the check itself goes to standard error after the JSON, so standard output
    // holds only the one object.
    if (!result.failure.empty()) {
        flush_output();
        std::fprintf(stderr, "vtx: %s\n", result.failure.c_str());
    }
    // ok alone decides the status: a failure message printed with ok true still exits 0.
    return result.ok ? kExitOk : kExitScriptError;
}

const Command kCheck{"check", "find a script's errors without running it", kUsage, check};
const CommandRegistration registration(kCheck);

} // namespace
} // namespace vtxcli
