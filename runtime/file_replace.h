// file_replace.h - replacing a file's whole content in one step.
//
// The new content goes into a temporary file in the target's folder, which is then renamed over
// the target: readers see either the old file or the complete new one, and a failure leaves the
// old file (or no file) behind, never a partly written one. The new file keeps the permissions of
// the regular file it replaces.
//
// Files the programs derive (built scripts, backups, the stand-in's state) never follow a symbolic
// link at their path: a planted link would otherwise aim the write at any file the user can write.
// The rename replaces the link itself, and nothing opens the final path through a link. Only the
// user's own file, saved at the user's request, is written through its link (Links::follow).
//
// A target that exists and is neither a regular file nor a link (a device, a pipe) is never
// renamed over: it is opened without following links and written in place, as cp does.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vtx {

struct ReplaceResult {
    enum Stage { ok, create, write } stage = ok;  // the step that failed
    int error = 0;                                // errno of that step
};

enum class Links {
    replace,   // a link at the path is replaced by a regular file
    follow,    // the file the link names receives the content and the link stays
};

ReplaceResult replace_file(const char *name, const uint8_t *data, std::size_t length, Links links = Links::replace);

// True when `name` is a regular file, not a link, that holds exactly these bytes: writing them
// again would change nothing but its time, at the cost of a write, a sync and a rename.
bool file_holds(const char *name, const uint8_t *data, std::size_t length);

} // namespace vtx
