/*
 * Delivers script output to the host by wrapping the text in an "IFL_display" record and calling
 * the current output callback.
 */
#include "callbacks.h"

#include "engine_state.h"

namespace vtx {

bool emit_output(const char *text, int32_t length) {
    VtxCallback output = engine().outputCallback;
    if (!output)
        return false;
    static const char kName[] = "IFL_display";
    // 11 is the length of kName without its terminator.
    CallbackRecord record{0, kName, 11, text, length};
    output(&record);
    return true;
}

} // namespace vtx
