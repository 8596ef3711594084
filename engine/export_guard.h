// export_guard.h - the one boundary between the library's exports and the C host.
//
// Script errors are handled inside the operations that meet them. Everything else that can be
// thrown below an export (an allocation failure, an exception from a host callback) is caught at
// the export and turns into its failure code, so that nothing crosses the C boundary.
#pragma once

#include <cstdint>
#include <utility>

namespace vtx {

template <typename Work>
int32_t guarded(int32_t failure, Work &&work) noexcept {
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        return failure;
    }
}

} // namespace vtx
