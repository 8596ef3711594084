// cmd_tokens.cpp - `vtx tokens FILE`: the token stream of a loaded script.
#include "command.h"
#include "engine_session.h"
#include "script_input.h"
#include "token_listing.h"

#include <algorithm>
#include <cstdio>

namespace vtxcli {
namespace {

const char kUsage[] =
    "Usage: vtx tokens [--raw] [--release] [--disable A,B,C] [--built-lines] FILE\n"
    "\n"
    "Loads the script FILE (a .sc source is built first) and prints its token stream, one token a\n"
    "line with the source line it came from; --raw prints the bytes of the token buffer instead\n"
    "(offset, hexadecimal, characters), padding included. The script is not run. The lines listed\n"
    "are those of the built file; a script error is reported at the source's line (with\n"
    "--built-lines at the built file's).\n"
    "Exit status: 0 success, 1 script error, 2 usage or file error.\n";

extern const Command kTokens;

int tokens(const std::vector<std::string> &argsIn) {
    std::vector<std::string> args = argsIn;
    auto raw = std::find(args.begin(), args.end(), "--raw");
    const bool rawBytes = raw != args.end();
    if (rawBytes)
        args.erase(raw);
    int exitCode = kExitOk;
    ScriptFile script = script_argument(kTokens, args, exitCode);
    if (script.engineFile.empty())
        return exitCode;
    EngineSession session(std::move(script));
    if (!session.measure() || !session.load(nullptr))
        return session.failure_code();
    uint8_t *buffer = nullptr;
    int32_t length = 0;
    if (DLL_SI_GetTokenBuffer(session.interpreter(), &buffer, &length) != 0)
        return kExitScriptError;
    if (rawBytes)
        print_hex_dump(stdout, buffer, length);
    else
        print_token_list(stdout, buffer, length);
    return kExitOk;
}

const Command kTokens{"tokens", "show a script's token stream", kUsage, tokens};
const CommandRegistration registration(kTokens);

} // namespace
} // namespace vtxcli
