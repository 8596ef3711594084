// options.cpp - the command line of vtx-modsim.
#include "options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace modsim {

// This text is printed for -h and --help. Its option list has to be kept in step with
// parse_options and parse_fault by hand.
static const char kHelp[] =
    "Usage: vtx-modsim [OPTIONS]\n"
    "\n"
    "Stands in for the GSM module on a pseudo-terminal. The terminal is linked as COMn in the port\n"
    "directory ($VTX_PORT_DIR, else $XDG_CONFIG_HOME/vtx/ports, else ~/.config/vtx/ports), where the\n"
    "vtx library and tools find it. The stand-in answers the module's AT dialogue, receives XModem\n"
    "downloads into its two script slots and runs the active script with the engine. The script's\n"
    "output goes to standard output and, as the module's own output, over the serial line (not\n"
    "during a transfer; what no program read before the next command is lost, as on a real\n"
    "line). SIGINT or SIGTERM ends it and removes the link.\n"
    "\n"
    "Options:\n"
    "  --port N          link the terminal as COMN (1..32; default 1)\n"
    "  --model NAME      the AT+GMM answer (default VTX-SIM); TB61 and TB62 use the one-byte\n"
    "                    download start (only \"C\" instead of CONNECT and \"C\")\n"
    "  --state FILE      keep the slots, the active script and the start-up setting in FILE;\n"
    "                    a script set to run at start-up is started when the stand-in starts\n"
    "  --log FILE        append every received command line and transfer event to FILE\n"
    "  --pace            send and take bytes no faster than the baud rate\n"
    "  --no-line-output  keep the script's output off the serial line (standard output only)\n"
    "  --baud RATE       the rate for --pace (default 115200)\n"
    "  --unsolicited MS:TEXT  send TEXT as a line of its own every MS milliseconds, as a module\n"
    "                    sends its unsolicited result codes (RING, +CMTI: ...), but not during a\n"
    "                    transfer\n"
    "  --fault KIND      show a fault; may be repeated. KIND is one of:\n"
    "                      silent          answer nothing at all\n"
    "                      ignore-probes=K give no answer to the first K \"AT\" probes\n"
    "                      nak=K           answer the first K transmissions of every packet with NAK\n"
    "                      can-at=I        answer packet I with CAN\n"
    "                      mute-at=I       give no answer to packet I\n"
    "                      nak-eot=K       answer the first K EOTs with NAK\n"
    "                      mute-eot        give no answer to EOT\n"
    "                      can-eot         answer EOT with CAN, then end with OK as usual\n"
    "                      no-final-ok     leave out the final OK after a transfer\n"
    "                      error=CMD       answer ERROR to commands starting with CMD\n"
    "                      bare=CMD        answer a bare OK, without information, to CMD\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n"
    "\n"
    "A COM link left behind by a stand-in that was killed (its pseudo-terminal gone, or no longer a\n"
    "stand-in's) is replaced; a link to a live device or to a running stand-in is left alone and\n"
    "the stand-in ends with status 1.\n";

// Only a decimal string that strtol consumes entirely and that lies in low..high is accepted.
// Because strtol skips leading spaces and takes a sign, " 5" and "+5" pass. A value too large for
// long is clamped by strtol and then fails the range check.
static bool to_int(const char *text, int low, int high, int &out) {
    if (!text || !*text)
        return false;
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end || value < low || value > high)
        return false;
    out = static_cast<int>(value);
    return true;
}

// Fault prefixes are upper-cased just as the dialogue upper-cases command lines, so error=at+gmm
// matches "AT+GMM".
static std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

static bool parse_fault(const std::string &fault, Faults &f) {
    // KIND is split at the first '=': "nak=3" gives the name "nak" and the value "3".
    const size_t eq = fault.find('=');
    const std::string name = fault.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : fault.substr(eq + 1);
    const bool hasValue = eq != std::string::npos;
    // Flag kinds must come without a value, so "silent=1" is refused. Assigning true inside the
    // return makes the call succeed.
    if (name == "silent" && !hasValue)
        return f.silent = true;
    if (name == "mute-eot" && !hasValue)
        return f.muteEot = true;
    if (name == "can-eot" && !hasValue)
        return f.cancelEot = true;
    if (name == "no-final-ok" && !hasValue)
        return f.noFinalOk = true;
    // hasValue is tested first, so "nak" alone fails. "nak=" fails inside to_int because its value
    // is empty.
    if (name == "ignore-probes")
        return hasValue && to_int(value.c_str(), 0, 1000000, f.ignoreProbes);
    if (name == "nak")
        return hasValue && to_int(value.c_str(), 0, 1000000, f.nakFirst);
    if (name == "can-at")
        return hasValue && to_int(value.c_str(), 0, 1000000, f.cancelAt);
    if (name == "mute-at")
        return hasValue && to_int(value.c_str(), 0, 1000000, f.muteAt);
    if (name == "nak-eot")
        return hasValue && to_int(value.c_str(), 0, 1000000, f.nakEot);
    // error= and bare= need non-empty text. Each repetition adds one more prefix, while repeating
    // a counted kind overwrites its number.
    if ((name == "error" || name == "bare") && hasValue && !value.empty()) {
        (name == "error" ? f.errorOn : f.bareOn).push_back(upper(value));
        return true;
    }
    return false;
}

// Arguments are read left to right, and reading stops at the first error, help or version. A later
// value of the same option overwrites an earlier one.
int parse_options(int argc, char **argv, Options &o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The next argument is taken as the value before it is known whether the option needs one;
        // it is consumed only for options that take a value.
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto fail = [&](const char *what) {
            std::fprintf(stderr, "vtx-modsim: %s '%s'\nTry 'vtx-modsim --help'.\n", what, arg.c_str());
            return 1;
        };
        // Help and version return at once, even if later arguments are bad; main turns the 2 into
        // exit status 0.
        if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return 2;
        }
        if (arg == "--version") {
            std::printf("vtx-modsim %s\n", VTX_VERSION);
            return 2;
        }
        if (arg == "--pace") {
            o.pace = true;
            continue;
        }
        if (arg == "--no-line-output") {
            o.lineOutput = false;
            continue;
        }
        // Any other argument, including a bare word, is an unknown option; positional arguments
        // are not taken.
        if (arg != "--port" && arg != "--model" && arg != "--state" && arg != "--log" && arg != "--baud" &&
            arg != "--fault" && arg != "--unsolicited")
            return fail("unknown option");
        if (!value)
            return fail("missing value for");
        // The value is consumed here, so a value such as "--pace" given after --model is taken as
        // the model name.
        ++i;
        if (arg == "--port" && !to_int(value, 1, 32, o.port))
            return fail("port must be 1..32:");
        // A rate outside 50..4000000 is refused. The rate is used only with --pace.
        if (arg == "--baud" && !to_int(value, 50, 4000000, o.baud))
            return fail("bad baud rate for");
        if (arg == "--model")
            o.model = value;
        if (arg == "--state")
            o.stateFile = value;
        if (arg == "--log")
            o.logFile = value;
        if (arg == "--fault" && !parse_fault(value, o.faults))
            return fail("unknown fault for");
        // With "500:RING", RING is sent every 500 ms. The split is at the first colon, so the text
        // may itself contain colons. The text must not be empty, and MS must be 10..3600000.
        if (arg == "--unsolicited") {
            const std::string text = value;
            const size_t colon = text.find(':');
            if (colon == std::string::npos || colon + 1 >= text.size() ||
                !to_int(text.substr(0, colon).c_str(), 10, 3600000, o.unsolicitedEveryMs))
                return fail("--unsolicited takes MS:TEXT (MS from 10), not");
            o.unsolicited = text.substr(colon + 1);
        }
    }
    // Options that are never given keep their defaults from Options.
    return 0;
}

} // namespace modsim
