// fuzz_support.h - shared pieces of the fuzz targets.
#pragma once

#include "vtx.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vtxfuzz {

// A file of this process in a memory-backed folder when there is one; the same path every call.
std::string scratch_file(const char *name);

// Writes bytes to path, replacing it.
void write_bytes(const std::string &path, const uint8_t *data, size_t size);

// Runs the host's calling order on a file: measure, load (with the statistics queries) and run.
void run_script_file(const std::string &path, VtxCallback output);

} // namespace vtxfuzz
