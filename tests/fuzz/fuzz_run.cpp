// fuzz_run.cpp - the whole local run (measure, load, statistics, interpret) on arbitrary source bytes.
// Runs end after a bounded number of steps (fuzzing builds); output callbacks ask for a stop after
// a while, as a host's Stop button would.
#include "fuzz_support.h"

namespace {

int g_outputs = 0;
int16_t g_interpreter = 0;

void on_output(const CallbackRecord *record) {
    volatile char sink = 0;
    for (int32_t i = 0; i < record->textLength; ++i)   // the text must be readable in full
        sink = static_cast<char>(sink ^ record->text[i]);
    if (++g_outputs % 200 == 0)
        DLL_SI_InterpretStop(g_interpreter);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string path = vtxfuzz::scratch_file("run.scir");
    vtxfuzz::write_bytes(path, data, size);
    g_outputs = 0;
    vtxfuzz::run_script_file(path, on_output);
    return 0;
}
