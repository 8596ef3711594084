// diagnostics.cpp - where the library's diagnostic lines go.
#include "runtime/diagnostics.h"

#include "vtx.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace vtx {

namespace {
// Installed from any thread; read by whichever thread reports.
std::atomic<VtxDiagnosticHandler> g_handler{nullptr};
} // namespace

void diagnostic(const char *format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    // The first pass formats into the stack buffer. vsnprintf returns the full length even when it
    // truncates, and that length decides whether a second pass runs.
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0)
        return;
    std::string longer;
    const char *text = line;
    // A 300-character line is formatted again into a 300-byte string, whose terminator slot is the
    // extra byte passed as the size. The va_list is restarted because the first pass used it up.
    if (static_cast<size_t>(length) >= sizeof line) {
        longer.resize(static_cast<size_t>(length));
        va_start(args, format);
        std::vsnprintf(longer.data(), longer.size() + 1, format, args);
        va_end(args);
        text = longer.c_str();
    }
    // The handler is loaded once, so a concurrent swap means either the old or the new handler is
    // called.
    if (const VtxDiagnosticHandler handler = g_handler.load()) {
        handler(text);
        return;
    }
    std::fputs(text, stdout);
    std::fflush(stdout);
}

} // namespace vtx

extern "C" VTX_API int32_t VTX_SetDiagnosticHandler(VtxDiagnosticHandler handler) {
    vtx::g_handler.store(handler);
    return 0;
}
