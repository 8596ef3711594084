// cmd_ports.cpp - `vtx ports`: the COM ports 1..16, their devices and whether they can be opened.
#include "command.h"
#include "device_options.h"

#include "vtx.h"
#include "runtime/serial_port.h"

namespace vtxcli {
namespace {

const char kUsage[] =
    "Usage: vtx ports\n"
    "\n"
    "Lists COM 1 to 16 with the device each stands for and whether it can be opened now.\n"
    "COM n is the link COMn in $VTX_PORT_DIR (else $XDG_CONFIG_HOME/vtx/ports, else\n"
    "~/.config/vtx/ports) when it exists, otherwise /dev/ttyS(n-1). A port that another program\n"
    "holds open is listed as not available.\n";

int run(const std::vector<std::string> &args);
const Command kCommand{"ports", "list the COM ports and whether they can be opened", kUsage, run};
CommandRegistration registration(kCommand);

int run(const std::vector<std::string> &args) {
    if (!args.empty())
        return usage_error(kCommand, "unexpected argument '" + args.front() + "'");
    // The probe's own diagnostics ("Error 2 opening COM port") say nothing the listing does not.
    VTX_SetDiagnosticHandler([](const char *) {});
    for (int port = 1; port <= 16; ++port) {
        const bool available = DLL_SI_COMAvailable(port) == 0;
        std::printf("COM%-3d %-40s %s\n", port, vtx::serial::port_device_path(port).c_str(),
                    available ? "available" : "not available");
    }
    VTX_SetDiagnosticHandler(print_library_diagnostic);
    std::fflush(stdout);
    return kExitOk;
}

} // namespace
} // namespace vtxcli
