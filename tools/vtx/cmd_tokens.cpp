// cmd_tokens.cpp - `vtx tokens FILE`: the token stream of a loaded script.
#include "command.h"
#include "device_options.h"
#include "script_input.h"

#include "TokenListing.h"

#include <cstdio>

namespace vtxcli {
namespace {

const char kUsage[] =
    "Usage: vtx tokens [--raw] [--release] [--disable A,B,C] [--built-lines] FILE\n"
    "\n"
    "Loads the script FILE (a .sc source is built first; - reads standard input) and prints its\n"
    "token stream, one token a line with the line of the source it came from; --raw prints the\n"
    "bytes of the token buffer instead (offset, hexadecimal, characters), padding included. The\n"
    "script is not run. With --built-lines the lines are those of the built file. A script error\n"
    "is reported at its place in the source (with --built-lines in the built file).\n"
    "Exit status: 0 success, 1 script error, 2 usage or file error.\n";

extern const Command kTokens;

// Prepares the session, copies out its token buffer, and prints it either as a hex dump or as a
// token list with each token's line.
int tokens(const std::vector<std::string> &argsIn) {
    std::vector<std::string> args = argsIn;
    // --raw is removed before script_argument, which takes the remaining arguments.
    const bool rawBytes = take_flag(args, "--raw");
    int exitCode = kExitOk;
    ScriptFile script = script_argument(kTokens, args, exitCode);
    if (script.engineFile.empty())
        return exitCode;
    vtxhost::EngineSession session(script.engineFile);
    std::vector<uint8_t> buffer;
    // prepare must succeed before tokenBuffer can fill the buffer; either failure is reported
    // against the script.
    if (!session.prepare() || !session.tokenBuffer(buffer))
        return report_session_failure(script, session);
    if (rawBytes) {
        // The buffer size is passed as int32_t, the width HexDump takes.
        std::fputs(vtxhost::HexDump(buffer.data(), static_cast<int32_t>(buffer.size())).c_str(), stdout);
        return kExitOk;
    }
    // Copied into a local so the lambda can capture it by value alongside the session.
    const bool builtLines = script.builtLines;
    // Each token's line in the built file is mapped back to its source line through the session,
    // unless --built-lines asked for built-file lines as they are.
    std::fputs(vtxhost::TokenList(buffer.data(), static_cast<int32_t>(buffer.size()),
                                  [&session, builtLines](int32_t line) { return builtLines ? line : session.sourceLine(line); })
                   .c_str(),
               stdout);
    return kExitOk;
}

// Registered at static initialisation under the name "tokens".
const Command kTokens{"tokens", "show a script's token stream", kUsage, tokens};
const CommandRegistration registration(kTokens);

} // namespace
} // namespace vtxcli
