// build_script.cpp - DLL_SI_CreateBuildScript: editor text in, built script file out, and the
// same build with the line map of the built file.
#include "vtx.h"
#include "engine/export_guard.h"
#include "runtime/build_filter.h"
#include "runtime/diagnostics.h"
#include "runtime/file_replace.h"

#include <memory>
#include <new>

namespace {

// Every failure of these exports returns this one status, whatever its cause. Allocation and file
// failures also report their cause through vtx::diagnostic.
constexpr int32_t kBuildFailed = 20;

// A class keeps its debug statements only when the low 16 bits of its flag are exactly 1.
bool keeps(int32_t flag) { return (static_cast<uint32_t>(flag) & 0xFFFFu) == 1u; }

// Filters the text into a heap buffer of length bytes, which the filter never overruns, then
// writes the result to fileName unless the file already holds exactly those bytes. builtLength
// receives the built size even when writing then fails.
int32_t build(const char *text, int32_t length, const char *fileName, int32_t keepA, int32_t keepB, int32_t keepC,
              vtx::build::LineMap *lines, std::size_t *builtLength = nullptr) {
    // A zero or negative length is refused, so an empty text never produces a file.
    if (!text || !fileName || length <= 0)
        return kBuildFailed;
    const auto size = static_cast<std::size_t>(length);
    // With nothrow new, an allocation failure becomes a status return instead of an exception.
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[size]);
    if (!out) {
        vtx::diagnostic("Script buffer malloc failed\n");
        return kBuildFailed;
    }
    // Each flag is reduced to a bool by keeps. For example, 0x10001 keeps its class, while 2 or -1
    // (low half 0xFFFF) remove it.
    const std::size_t written = vtx::build::filter_build_text(reinterpret_cast<const uint8_t *>(text), size,
                                                              out.get(), {keeps(keepA), keeps(keepB), keeps(keepC)},
                                                              lines);
    if (builtLength)
        *builtLength = written;
    // Running a script builds it every time, mostly into the file the last run built.
    const vtx::ReplaceResult result = vtx::file_holds(fileName, out.get(), written)
                                          ? vtx::ReplaceResult{}
                                          : vtx::replace_file(fileName, out.get(), written);
    if (result.stage == vtx::ReplaceResult::ok)
        return 0;
    // The stage picks the message: a create failure names CreateFile, and any other failing stage
    // names WriteFile, each with its error code.
    if (result.stage == vtx::ReplaceResult::create)
        vtx::diagnostic("CreateFile error: %d\n", result.error);
    else
        vtx::diagnostic("WriteFile error: %d\n", result.error);
    return kBuildFailed;
}

} // namespace

extern "C" VTX_API int32_t DLL_SI_CreateBuildScript(const char *text, int32_t length, const char *fileName,
                                                    int32_t keepA, int32_t keepB, int32_t keepC) {
    // The build runs inside vtx::guarded with kBuildFailed as the fallback status, and without a
    // line map.
    return vtx::guarded(kBuildFailed, [&] { return build(text, length, fileName, keepA, keepB, keepC, nullptr); });
}

extern "C" VTX_API int32_t VTX_CreateBuildScriptLines(const char *text, int32_t length, const char *fileName,
                                                      int32_t keepA, int32_t keepB, int32_t keepC,
                                                      int32_t *sourceLines, int32_t capacity, int32_t *lineCount) {
    // A null buffer is accepted only with zero capacity. The build then still runs, and only the
    // count of built lines comes back.
    if (!lineCount || capacity < 0 || (!sourceLines && capacity > 0))
        return kBuildFailed;
    *lineCount = 0;
    return vtx::guarded(kBuildFailed, [&] {
        // Only entries, capacity and count are set, so origins, dropped lines, debug marks and the
        // origin callback stay off.
        vtx::build::LineMap lines{sourceLines, static_cast<std::size_t>(capacity), 0};
        const int32_t result = build(text, length, fileName, keepA, keepB, keepC, &lines);
        // *lineCount may exceed capacity, because the filter counts every built line but stores at
        // most capacity entries.
        if (result == 0)
            *lineCount = static_cast<int32_t>(lines.count);
        return result;
    });
}

// Fills per-line sources, per-byte origins, the lines that lost bytes from 0x80 up, and origin-run
// callbacks, all from the caller's VtxBuildMap.
extern "C" VTX_API int32_t VTX_CreateBuildScriptMap(const char *text, int32_t length, const char *fileName,
                                                    int32_t keepA, int32_t keepB, int32_t keepC, VtxBuildMap *map) {
    if (!map || map->lineCapacity < 0 || map->droppedCapacity < 0 || (!map->sourceLines && map->lineCapacity > 0) ||
        (!map->droppedLines && map->droppedCapacity > 0))
        return kBuildFailed;
    // The outputs are zeroed only after the map passes its checks, so a refused map is left
    // untouched.
    map->builtLength = map->lineCount = map->droppedCount = 0;
    return vtx::guarded(kBuildFailed, [&] {
        // origins has no capacity field. It must hold one entry per output byte, which is at most
        // length entries.
        vtx::build::LineMap lines{map->sourceLines, static_cast<std::size_t>(map->lineCapacity), 0, map->origins,
                                  map->droppedLines, static_cast<std::size_t>(map->droppedCapacity), 0};
        // The callback fires at output byte 0 and wherever consecutive output bytes stop coming
        // from consecutive input offsets, for example after a removed comment.
        lines.originRun = map->originRun;
        lines.originRunContext = map->originRunContext;
        std::size_t written = 0;
        const int32_t result = build(text, length, fileName, keepA, keepB, keepC, &lines, &written);
        // The counts are published only on success, so on failure they stay 0 even though the
        // filter may already have filled entries.
        if (result == 0) {
            map->builtLength = static_cast<int32_t>(written);
            map->lineCount = static_cast<int32_t>(lines.count);
            map->droppedCount = static_cast<int32_t>(lines.droppedCount);
        }
        return result;
    });
}
