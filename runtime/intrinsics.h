// intrinsics.h - the intrinsic functions that run inside the library.
//
// Each takes the argument values of the script's call (32-bit, in call order; as many as its table
// entry allows) and returns the value of the call. Addresses are script addresses: every function
// tests them with the memory-range check (engine/script_memory.h) and, when a test fails, touches
// nothing and returns its failure value. No intrinsic raises a script error.
#pragma once

#include "engine/intrinsic_table.h"

#include <cstdint>
#include <span>

namespace vtx::intrinsic {

// The intrinsic function table of this library, in index order: what the library's
// initialisation installs in the engine.
std::span<const IntrinsicEntry> table();

// Formatted output.
int32_t prtf(std::span<const int32_t> args);

// Strings, memory and decimal conversion.
int32_t itoa(std::span<const int32_t> args);
int32_t atoi(std::span<const int32_t> args);
int32_t scat(std::span<const int32_t> args);
int32_t scmp(std::span<const int32_t> args);
int32_t scpy(std::span<const int32_t> args);
int32_t slen(std::span<const int32_t> args);
int32_t sncpy(std::span<const int32_t> args);
int32_t sstr(std::span<const int32_t> args);
int32_t mcpy(std::span<const int32_t> args);
int32_t mset(std::span<const int32_t> args);
int32_t mmve(std::span<const int32_t> args);
int32_t mcmp(std::span<const int32_t> args);

// Codecs.
int32_t ccrc(std::span<const int32_t> args);
int32_t chks(std::span<const int32_t> args);
int32_t b64e(std::span<const int32_t> args);
int32_t b64d(std::span<const int32_t> args);

// XML text functions.
int32_t xmlis(std::span<const int32_t> args);
int32_t xmlde(std::span<const int32_t> args);
int32_t xmlse(std::span<const int32_t> args);
int32_t xmlfe(std::span<const int32_t> args);
int32_t xmlge(std::span<const int32_t> args);
int32_t xmlgena(std::span<const int32_t> args);
int32_t xmlgea(std::span<const int32_t> args);
int32_t xmldea(std::span<const int32_t> args);
int32_t xmlsea(std::span<const int32_t> args);

// Module reset: writes "GSMExit" to standard output; the script goes on.
int32_t rst(std::span<const int32_t> args);

} // namespace vtx::intrinsic
