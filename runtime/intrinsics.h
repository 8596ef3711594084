// intrinsics.h - the intrinsic functions that run inside the library.
//
// Each takes the argument values of the script's call (32-bit, in call order) and their number,
// and returns the value of the call. Addresses are script addresses: every function tests them
// with the memory-range check (engine/script_memory.h) and, when a test fails, touches nothing and
// returns its failure value. No intrinsic raises a script error.
#pragma once

#include <cstdint>

namespace vtx::intrinsic {

// Formatted output.
int32_t prtf(const int32_t *args, int32_t count);

// Strings, memory and decimal conversion.
int32_t itoa(const int32_t *args, int32_t count);
int32_t atoi(const int32_t *args, int32_t count);
int32_t scat(const int32_t *args, int32_t count);
int32_t scmp(const int32_t *args, int32_t count);
int32_t scpy(const int32_t *args, int32_t count);
int32_t slen(const int32_t *args, int32_t count);
int32_t sncpy(const int32_t *args, int32_t count);
int32_t sstr(const int32_t *args, int32_t count);
int32_t mcpy(const int32_t *args, int32_t count);
int32_t mset(const int32_t *args, int32_t count);
int32_t mmve(const int32_t *args, int32_t count);
int32_t mcmp(const int32_t *args, int32_t count);

// Codecs.
int32_t ccrc(const int32_t *args, int32_t count);
int32_t chks(const int32_t *args, int32_t count);
int32_t b64e(const int32_t *args, int32_t count);
int32_t b64d(const int32_t *args, int32_t count);

// XML text functions.
int32_t xmlis(const int32_t *args, int32_t count);
int32_t xmlde(const int32_t *args, int32_t count);
int32_t xmlse(const int32_t *args, int32_t count);
int32_t xmlfe(const int32_t *args, int32_t count);
int32_t xmlge(const int32_t *args, int32_t count);
int32_t xmlgena(const int32_t *args, int32_t count);
int32_t xmlgea(const int32_t *args, int32_t count);
int32_t xmldea(const int32_t *args, int32_t count);
int32_t xmlsea(const int32_t *args, int32_t count);

// Module reset: writes "GSMExit" to standard output; the script goes on.
int32_t rst(const int32_t *args, int32_t count);

} // namespace vtx::intrinsic
