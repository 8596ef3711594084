/*
 * Provides helpers for the fuzz targets: a scratch path for each process, a byte writer, and a
 * driver that feeds a script file through the VTX interface in the host's calling order. The
 * driver creates the script once to measure its parameters and memory size, then destroys it and
 * creates it again. It then loads it into an interpreter of that size and queries the statistics
 * before interpreting.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace vtxfuzz {

namespace {
// Errors reported through this callback are discarded.
void ignore_error(const CallbackRecord *) {}
} // namespace

std::string scratch_file(const char *name) {
    // The pid in the name keeps parallel fuzzing processes off each other's files.
    const char *folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/vtx-fuzz-" + std::to_string(getpid()) + "-" + name;
}

void write_bytes(const std::string &path, const uint8_t *data, size_t size) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    // With size 0, fwrite is never handed the data pointer, which may be null.
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void run_script_file(const std::string &path, VtxCallback output) {
    DLL_SI_InitVTX(10, 10, 10, 10, 10);
    int16_t script = -1, interpreter = -1;
    ScriptParameters params{};
    int32_t size = 0;
    if (DLL_SI_CreateScript(&script, ignore_error, 100, 1, path.c_str()) == 0) {
        const int32_t measured = DLL_SI_GetScriptParameters(script, &params);
        DLL_SI_GetScriptMemorySize(script, &params, &size);
        DLL_SI_DestroyScript(script);
        // The interpreter is sized by the measurement from the first creation, so creation is
        // retried only if measuring succeeded.
        if (measured == 0 && DLL_SI_CreateScript(&script, ignore_error, 100, 1, path.c_str()) == 0) {
            if (DLL_SI_CreateInterpreter(&interpreter, size, ignore_error, output) == 0) {
                const int32_t loaded = DLL_SI_Load(script, interpreter);
                uint8_t *buffer = nullptr;
                int32_t length = 0, a, b, c, d, e;
                if (DLL_SI_GetTokenBuffer(interpreter, &buffer, &length) == 0) {
                    volatile uint8_t sum = 0;   // every byte handed out must be readable
                    for (int32_t i = 0; i < length; ++i)
                        sum = static_cast<uint8_t>(sum + buffer[i]);
                }
                DLL_SI_GetScriptStatistics(interpreter, &a, &b, &c, &d, &e);
                DLL_SI_GetAvailableStackSize(interpreter, &a);
                DLL_SI_DestroyScript(script);
                // Interpretation runs only after a successful load; the queries above run either
                // way.
                if (loaded == 0)
                    DLL_SI_Interpret(interpreter);
                DLL_SI_DestroyInterpreter(interpreter);
            } else {
                DLL_SI_DestroyScript(script);
            }
        }
    }
    DLL_SI_DestroyVTX();
}

} // namespace vtxfuzz
