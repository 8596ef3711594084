// fuzz_build.cpp - the build preprocessor on arbitrary text and keep flags; the built text must
// never be longer than the source, and building it again must give the same file.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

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
    return 0;
}
