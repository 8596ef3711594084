// com_errors.h - the serial diagnostics written to standard output.
#pragma once

#include <cstdint>

namespace vtx::serial {

// The error-name line for a communication error flag value ("CE_FRAME\n", ...; "Unknown Error\n"
// for any other value, combinations included).
const char *com_error_name(uint32_t value);

// Writes one printf-style diagnostic line to standard output and flushes it.
void diagnostic(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace vtx::serial
