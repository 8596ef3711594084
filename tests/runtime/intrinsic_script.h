// intrinsic_script.h - table-driven tests of intrinsics through scripts run by the engine.
//
// Each case is a list of statements that becomes the body of main() after a common prelude:
//   char buf[128]   filled with 'x' before the body runs, so untouched bytes show as x
//   char big[200], save[8]
//   int r, k, END, addr, len, cnt, na, nl, va, vl
//   show(p, n)      prints n bytes at p: a zero byte as ".", other unprintable bytes as <hh>,
//                   then a line feed
// END is the end address of the interpreter's block (the intrinsic symbols are entered first, at
// the block's end, so it lies 16 bytes past the value field of prtf's symbol).
#pragma once

#include <string>
#include <vector>

namespace vtxtest {

struct ScriptCase {
    const char *what;
    std::string body;
    std::string expected;   // the script's whole output
};

// Runs every case in a fresh engine and compares its output; a script error fails the case.
void expect_script_cases(const std::vector<ScriptCase> &cases);

// The full script for a body, for tests that need their own checks.
std::string intrinsic_script(const std::string &body);

} // namespace vtxtest
