// com_errors.h - the names of the communication error flags in the serial diagnostics.
#pragma once

#include "runtime/diagnostics.h"

#include <cstdint>

namespace vtx::serial {

// The error-name line for a communication error flag value ("CE_FRAME\n", ...; "Unknown Error\n"
// for any other value, combinations included).
const char *com_error_name(uint32_t value);

} // namespace vtx::serial
