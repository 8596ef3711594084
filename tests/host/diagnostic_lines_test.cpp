// Where the library's diagnostic lines go: the innermost collector of the calling thread, then the
// host's default sink, then standard output.
#include "DiagnosticLines.h"
#include "LibraryBinding.h"
#include "LinkedLibrary.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace vtxhost;

namespace {

// A COM port without a link or device: probing it writes one diagnostic line naming the port.
void probe_missing(int port) { EXPECT_EQ(Library().DLL_SI_COMAvailable(port), 15); }

bool names_port(const std::string &line, int port) {
    return line.find("opening COM port: COM" + std::to_string(port) + "\n") != std::string::npos;
}

TEST(DiagnosticLines, LinesGoToTheInnermostCollectorAndBackToTheOuterOneWhenItEnds) {
    vtxtest::TempDir ports;
    setenv("VTX_PORT_DIR", ports.path().c_str(), 1);
    UseLinkedLibrary();
    InstallDiagnosticRouting();
    std::vector<std::string> outer, inner, host;
    SetDefaultDiagnosticSink([&](const std::string &line) { host.push_back(line); });
    {
        DiagnosticCollector a([&](const std::string &line) { outer.push_back(line); });
        {
            DiagnosticCollector b([&](const std::string &line) { inner.push_back(line); });
            probe_missing(30);
        }
        probe_missing(31);
    }
    probe_missing(32);
    SetDefaultDiagnosticSink({});
    Library().VTX_SetDiagnosticHandler(nullptr);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_TRUE(names_port(inner[0], 30)) << inner[0];
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_TRUE(names_port(outer[0], 31)) << outer[0];
    ASSERT_EQ(host.size(), 1u);
    EXPECT_TRUE(names_port(host[0], 32)) << host[0];
}

} // namespace
