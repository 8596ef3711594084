// options.h - the command line of vtx-modsim.
#pragma once

#include <string>
#include <vector>

namespace modsim {

// Faults the stand-in can show on request, so that every failure of the host's side can be seen.
struct Faults {
    bool silent = false;             // answers nothing at all
    int ignoreProbes = 0;            // the first K "AT" probes get no answer
    int nakFirst = 0;                // the first K transmissions of every packet are answered with NAK
    int cancelAt = -1;               // packet I is answered with CAN
    int muteAt = -1;                 // packet I gets no answer
    bool muteEot = false;            // EOT gets no answer
    bool cancelEot = false;          // EOT is answered with CAN, and the transfer then ends as usual
    int nakEot = 0;                  // the first K EOTs are answered with NAK
    bool noFinalOk = false;          // no final "OK" after the transfer
    std::vector<std::string> errorOn;  // commands (upper case, prefix match) answered with ERROR
    std::vector<std::string> bareOn;   // commands answered with a bare OK, without their information
};

struct Options {
    int port = 1;
    std::string model = "VTX-SIM";  // AT+GMM answer; "TB61"/"TB62" select the one-byte download start
    std::string stateFile;           // slots persist here when given
    std::string logFile;             // every received command line and transfer event, one a line
    bool pace = false;               // deliver and take bytes at the baud rate
    bool lineOutput = true;          // the script's output is also sent over the serial line
    int baud = 115200;
    int unsolicitedEveryMs = 0;      // send `unsolicited` as a line this often (0: never)
    std::string unsolicited;
    Faults faults;
};

// Parses argv. Returns 0 to go on, 1 after printing an error, 2 after printing the help or the
// version.
int parse_options(int argc, char **argv, Options &options);

} // namespace modsim
