// diagnostics.h - the library's diagnostic lines: serial set-up, download and build messages.
//
// Each diagnostic is one printf-style line. It goes to the handler the host installed through
// VTX_SetDiagnosticHandler, or to standard output when there is none.
#pragma once

namespace vtx {

// Formats one diagnostic line and hands it on.
void diagnostic(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace vtx
