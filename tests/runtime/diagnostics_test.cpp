// Where the library's diagnostic lines go: to the handler the host installed, or to standard
// output when there is none.
#include "vtx.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vtxtest {
namespace {

std::vector<std::string> g_lines;

void collect(const char *line) { g_lines.emplace_back(line); }

TEST(Diagnostics, LinesGoToTheInstalledHandlerOrElseToStandardOutput) {
    TempDir dir;
    // A link to nothing: the port is there by name, its opening fails and is reported.
    std::filesystem::create_symlink(dir.file("absent"), dir.file("COM5"));
    setenv("VTX_PORT_DIR", dir.path().c_str(), 1);

    g_lines.clear();
    ASSERT_EQ(VTX_SetDiagnosticHandler(collect), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(DLL_SI_ATCommandOpen(5, "115200"), 15);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("opening COM port."), std::string::npos) << g_lines[0];

    ASSERT_EQ(VTX_SetDiagnosticHandler(nullptr), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(DLL_SI_ATCommandOpen(5, "115200"), 15);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("opening COM port."), std::string::npos);
    EXPECT_EQ(g_lines.size(), 1u);
    unsetenv("VTX_PORT_DIR");
}

} // namespace
} // namespace vtxtest
