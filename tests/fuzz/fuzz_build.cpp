// fuzz_build.cpp - the build preprocessor on arbitrary text and keep flags; the built text must
// never be longer than the source, and the build with the line map must write the same file and a
// map with one entry per built line, rising, within the source's lines.
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string read_all(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string path = vtxfuzz::scratch_file("build.scir");
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    const char *text = reinterpret_cast<const char *>(data + 1);
    const int32_t length = static_cast<int32_t>(size - 1);
    const int32_t keep[3] = {flags & 1, (flags >> 1) & 1, (flags & 4) ? -1 : (flags >> 3) & 1};
    const int32_t result = DLL_SI_CreateBuildScript(text, length, path.c_str(), keep[0], keep[1], keep[2]);
    if (length == 0) {
        if (result != 20)
            std::abort();
        return 0;
    }
    if (result != 0)
        std::abort();
    const std::string built = read_all(path);
    if (built.size() > static_cast<size_t>(length))
        std::abort();

    const auto sourceLines = static_cast<int32_t>(std::count(text, text + length, '\n')) + 1;
    std::vector<int32_t> lines(static_cast<size_t>(sourceLines));
    int32_t count = 0;
    if (VTX_CreateBuildScriptLines(text, length, path.c_str(), keep[0], keep[1], keep[2], lines.data(), sourceLines,
                                   &count) != 0 ||
        read_all(path) != built)
        std::abort();
    if (count != static_cast<int32_t>(std::count(built.begin(), built.end(), '\n')) + 1 || count > sourceLines)
        std::abort();
    for (int32_t k = 0; k < count; ++k)
        if (lines[k] < 1 || lines[k] > sourceLines || (k > 0 && lines[k] < lines[k - 1]))
            std::abort();
    return 0;
}
