// callbacks.h - output from scripts to the host.
#pragma once

#include <cstdint>

namespace vtx {

// Hands text to the current output callback (the one given to the most recently created
// interpreter instance) in an "IFL_display" record. Returns false, doing nothing, when there is none.
bool emit_output(const char *text, int32_t length);

} // namespace vtx
