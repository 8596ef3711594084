// build_script.cpp - DLL_SI_CreateBuildScript: editor text in, built script file out.
#include "vtx.h"
#include "runtime/build_filter.h"
#include "runtime/diagnostics.h"
#include "runtime/file_replace.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kBuildFailed = 20;

// A class keeps its debug statements only when the low 16 bits of its flag are exactly 1.
bool keeps(int32_t flag) { return (static_cast<uint32_t>(flag) & 0xFFFFu) == 1u; }

} // namespace

extern "C" VTX_API int32_t DLL_SI_CreateBuildScript(const char *text, int32_t length, const char *fileName,
                                                    int32_t keepA, int32_t keepB, int32_t keepC) {
    if (!text || !fileName || length <= 0)
        return kBuildFailed;

    const auto size = static_cast<std::size_t>(length);
    auto *out = static_cast<uint8_t *>(std::malloc(size));
    if (!out) {
        vtx::diagnostic("Script buffer malloc failed\n");
        return kBuildFailed;
    }
    const std::size_t written = vtx::build::filter_build_text(reinterpret_cast<const uint8_t *>(text), size, out,
                                                              {keeps(keepA), keeps(keepB), keeps(keepC)});
    const vtx::ReplaceResult result = vtx::replace_file(fileName, out, written);
    std::free(out);

    if (result.stage == vtx::ReplaceResult::ok)
        return 0;
    if (result.stage == vtx::ReplaceResult::create)
        vtx::diagnostic("CreateFile error: %d\n", result.error);
    else
        vtx::diagnostic("WriteFile error: %d\n", result.error);
    return kBuildFailed;
}
