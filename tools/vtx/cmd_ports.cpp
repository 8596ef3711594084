// cmd_ports.cpp - `vtx ports`: the COM ports 1..32, their devices, the serial devices present, and
// with --probe the ports where a module answers.
#include "command.h"
#include "device_options.h"
#include "json.h"

#include "ComPorts.h"
#include "DiagnosticLines.h"

#include <cstdio>
#include <string>

namespace vtxcli {
namespace {

// The help printed for `vtx ports --help`; the options it names are the ones run accepts, with -b
// coming through take_device_options.
const char kUsage[] =
    "Usage: vtx ports [--probe] [--all] [--json] [-b RATE]\n"
    "\n"
    "Lists the COM ports: for each, the device it stands for and whether it can be opened now. COM n\n"
    "is the link COMn in the port directory ($VTX_PORT_DIR, else $XDG_CONFIG_HOME/vtx/ports, else\n"
    "~/.config/vtx/ports) when it exists, otherwise /dev/ttyS(n-1). A link shows its target and is\n"
    "flagged when it points to nothing (dangling) or to something that is not a terminal; a port of\n"
    "the stand-in vtx-modsim says so. COM 1 to 16 are always listed, COM 17 to 32 when they are\n"
    "linked or can be opened (--all lists all 32). Then the serial devices present are listed\n"
    "(/dev/serial/by-id/*, /dev/ttyUSB*, /dev/ttyACM*): any of them can be given to -p as it is.\n"
    "\n"
    "Options:\n"
    "  --probe           send \"at\" on every port that can be opened (about a second each when\n"
    "                    nothing answers) and on every serial device present, and say where a\n"
    "                    module answered\n"
    "  --all             list COM 17 to 32 too\n"
    "  --json            print one JSON object instead: portDirectory; ports: [{com, device,\n"
    "                    linked, target (null when not linked), exists, terminal, available,\n"
    "                    standIn (the stand-in's process id, or null), answers (with --probe: true\n"
    "                    or false; else null)}]; serialDevices: [{path, available, answers}]\n"
    "  -b, --baud RATE   the rate of the probe (default 115200)\n";

// Declared ahead so kCommand, which must exist before the registration object below, can name it.
int run(const std::vector<std::string> &args);
const Command kCommand{"ports", "list the COM ports and serial devices; find the module", kUsage, run};
// Constructed during static initialisation, so the command is known to the dispatcher before main
// parses any arguments.
CommandRegistration registration(kCommand);

// One row of the COM listing, filled once in run and then printed either as text or as JSON.
struct PortRow {
    int com = 0;
    vtxhost::ComPortDevice device;
    bool available = false;
    int standIn = 0;
    // 1 means a module answered the probe and 0 means it did not; -1 stays for rows not probed (no
    // --probe, or the port could not be opened).
    int answers = -1;   // -1 not probed
};

// Builds the text column of a row from its flags. The dangling-link case is tested first because a
// missing target cannot also be judged as a terminal. For example, a linked port whose target is
// gone and which was not probed gives "not available, dangling link: the target does not exist".
std::string flags_of(const PortRow &row) {
    std::string text = row.available ? "available" : "not available";
    if (row.device.linked && !row.device.exists)
        text += ", dangling link: the target does not exist";
    else if (row.device.exists && !row.device.terminal)
        text += ", not a terminal";
    if (row.standIn)
        text += ", stand-in vtx-modsim (process " + std::to_string(row.standIn) + ")";
    if (row.answers == 1)
        text += ", a module answers";
    else if (row.answers == 0)
        text += ", no answer";
    return text;
}

// Maps the three-state answer to a JSON literal: -1 gives null, 1 gives true and 0 gives false.
// The literal is inserted with raw, so it is not quoted.
std::string answers_json(int answers) { return answers < 0 ? "null" : answers ? "true" : "false"; }

int run(const std::vector<std::string> &given) {
    std::vector<std::string> args = given;
    DeviceOptions options;
    std::string error;
    const bool probe = take_flag(args, "--probe");
    const bool all = take_flag(args, "--all");
    const bool json = take_flag(args, "--json");
    // Only -b matters to this command, but parsing the full device options lets the usual -p,
    // --port, -b and --baud forms be recognised and rejected here instead of surfacing as
    // unexpected arguments.
    if (!take_device_options(args, options, error))
        return usage_error(kCommand, error);
    // Only a device path fills options.device, whether it comes from -p or from $VTX_PORT. A
    // numeric -p passes and is simply unused.
    if (!options.device.empty())
        return usage_error(kCommand, "ports lists every port; -p takes no device here");
    // take_flag removes just the first copy of a flag, so a repeated --json or --probe ends up
    // here as an unexpected argument.
    if (!args.empty())
        return usage_error(kCommand, "unexpected argument '" + args.front() + "'");
    // The library's lines of the tests ("Error 2 opening COM port") say nothing the listing does not.
    vtxhost::DiagnosticCollector quiet([](const std::string &) {});
    std::vector<PortRow> rows;
    for (int port = vtxhost::kFirstComPort; port <= vtxhost::kLastComPort; ++port) {
        PortRow row;
        row.com = port;
        row.device = vtxhost::DescribeComPort(port);
        row.available = vtxhost::ComPortAvailable(port);
        // Ports above kListedComPorts are kept only with --all, or when they are linked or could
        // be opened; the first kListedComPorts ports are always listed.
        if (port > vtxhost::kListedComPorts && !all && !row.device.linked && !row.available)
            continue;
        if (row.device.pseudoTerminal)
            row.standIn = vtxhost::FindStandIn(port).pid;
        // Only ports that can be opened are probed, because a probe that gets no answer costs
        // about a second.
        if (probe && row.available)
            row.answers = vtxhost::ProbeModule(port, options.baud) ? 1 : 0;
        rows.push_back(row);
    }
    struct DeviceRow {
        std::string path;
        bool available;
        int answers;
    };
    std::vector<DeviceRow> devices;
    for (const std::string &path : vtxhost::SerialDevicesPresent()) {
        // A device counts as available when DeviceOpenProblem returns no text.
        DeviceRow row{path, vtxhost::DeviceOpenProblem(path).empty(), -1};
        if (probe && row.available) {
            // A path cannot be handed to ProbeModule directly. Parsing "-p PATH" into a fresh
            // DeviceOptions links the path as COM 1 in a private folder and points VTX_PORT_DIR
            // there while `one` lives, so probing one.port (1) reaches this device. The previous
            // directory is back in place by the next iteration.
            DeviceOptions one;
            std::vector<std::string> asPath{"-p", path};
            take_device_options(asPath, one, error);
            row.answers = vtxhost::ProbeModule(one.port, options.baud) ? 1 : 0;
        }
        devices.push_back(row);
    }
    if (json) {
        JsonArray ports, present;
        for (const PortRow &row : rows) {
            JsonObject item;
            // The key order of each object follows the layout the help text documents for --json.
            item.add("com", row.com).add("device", row.device.path).add("linked", row.device.linked);
            if (row.device.linked)
                item.add("target", row.device.target);
            else
                item.null("target");
            item.add("exists", row.device.exists).add("terminal", row.device.terminal).add("available", row.available);
            if (row.standIn)
                item.add("standIn", static_cast<int32_t>(row.standIn));
            else
                item.null("standIn");
            // raw is used because answers_json already returns a JSON literal.
            item.raw("answers", answers_json(row.answers));
            // The array takes the finished object text as one element.
            ports.raw(item.text());
        }
        for (const DeviceRow &row : devices)
            present.raw(JsonObject().add("path", row.path).add("available", row.available)
                            .raw("answers", answers_json(row.answers)).text());
        // No private port folder was made, since device paths were refused above, so this prints
        // the user's port directory.
        std::printf("%s\n", JsonObject()
                                .add("portDirectory", vtxhost::ComPortDirectory())
                                .raw("ports", ports.text())
                                .raw("serialDevices", present.text())
                                .text()
                                .c_str());
        return kExitOk;
    }
    std::printf("Port directory: %s\n", vtxhost::ComPortDirectory().c_str());
    for (const PortRow &row : rows) {
        // A linked port shows as its link and target, for example "/home/u/.config/vtx/ports/COM1
        // -> /dev/ttyUSB0"; an unlinked port shows only its device path.
        const std::string shown = row.device.linked ? row.device.path + " -> " + row.device.target : row.device.path;
        // %-40s pads the device column to 40 characters; a longer name pushes the flags column
        // further right.
        std::printf("COM%-3d %-40s %s\n", row.com, shown.c_str(), flags_of(row).c_str());
    }
    std::printf("\nSerial devices present (give one to -p, or link it as a COM port):\n");
    if (devices.empty())
        std::printf("  none (a USB serial adapter shows here as /dev/ttyUSB0 or /dev/ttyACM0 once plugged in)\n");
    for (const DeviceRow &row : devices)
        std::printf("  %-40s %s%s\n", row.path.c_str(), row.available ? "available" : "not available",
                    row.answers == 1 ? ", a module answers" : row.answers == 0 ? ", no answer" : "");
    if (probe) {
        bool any = false;
        for (const PortRow &row : rows)
            if (row.answers == 1) {
                // The blank line is printed once, before the first answer; COM ports are named
                // before device paths.
                std::printf("%sA module answers on COM %d: use -p %d\n", any ? "" : "\n", row.com, row.com);
                any = true;
            }
        for (const DeviceRow &row : devices)
            if (row.answers == 1) {
                std::printf("%sA module answers on %s: use -p %s\n", any ? "" : "\n", row.path.c_str(), row.path.c_str());
                any = true;
            }
        // This also covers the case where nothing could be opened, so no probe was sent at all.
        if (!any)
            std::printf("\nNo module answered \"at\" at %s baud.\n", options.baud.c_str());
    }
    // Flushes here because printf output to a file or pipe is block buffered.
    std::fflush(stdout);
    return kExitOk;
}

} // namespace
} // namespace vtxcli
