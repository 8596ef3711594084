// file_replace.h - replacing a file's whole content in one step.
//
// The new content goes into a temporary file in the target's folder, which is then renamed over
// the target: readers see either the old file or the complete new one, and a failure leaves the
// old file (or no file) behind, never a partly written one. A target that is a symbolic link is
// followed: the file it names is replaced and the link stays. The new file keeps the permissions
// of the file it replaces.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vtx {

struct ReplaceResult {
    enum Stage { ok, create, write } stage = ok;  // the step that failed
    int error = 0;                                // errno of that step
};

ReplaceResult replace_file(const char *name, const uint8_t *data, std::size_t length);

} // namespace vtx
