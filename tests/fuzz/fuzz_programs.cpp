// fuzz_programs.cpp - well-formed scripts made from the fuzzer's bytes: declarations, loops,
// calls, every operator, char and int compound assignments, pointers into arrays and intrinsics.
// The scripts parse, so the fuzzer's effort reaches the evaluator and its arithmetic instead of
// stopping in the scanner. Runs end after a bounded number of steps (fuzzing builds).
#include "fuzz_support.h"
#include "program_generator.h"

namespace {
void ignore(const CallbackRecord *) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string path = vtxfuzz::scratch_file("programs.scir");
    vtxgen::ByteChoices choices(data, size);
    const vtxgen::Program program = vtxgen::generate(choices, vtxgen::Dialect::Full);
    vtxfuzz::write_bytes(path, reinterpret_cast<const uint8_t *>(program.script.data()), program.script.size());
    vtxfuzz::run_script_file(path, ignore);
    return 0;
}
