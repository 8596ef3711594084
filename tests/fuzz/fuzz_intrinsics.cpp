// fuzz_intrinsics.cpp - the string, memory, codec and XML intrinsics on arbitrary memory contents
// and arguments, through scripts: the input fills a 256-byte array and chooses calls whose
// arguments are addresses in and around it, small numbers and wild values.
#include "fuzz_support.h"

#include <string>

namespace {

struct Intrinsic {
    const char *name;
    int args;
};

const Intrinsic kIntrinsics[] = {
    {"scat", 2},  {"scmp", 2},  {"scpy", 2},  {"slen", 1},   {"sncpy", 3},  {"sstr", 2},   {"mcpy", 3},
    {"mset", 3},  {"mmve", 3},  {"mcmp", 3},  {"itoa", 3},   {"atoi", 1},   {"ccrc", 6},   {"chks", 4},
    {"b64e", 4},  {"b64d", 3},  {"xmlis", 2}, {"xmlde", 2},  {"xmlse", 5},  {"xmlfe", 5},  {"xmlge", 4},
    {"xmlgena", 3}, {"xmlgea", 7}, {"xmldea", 3}, {"xmlsea", 6}, {"prtf", 4},
};

const char *const kWild[] = {"0", "1", "-1", "32767", "32768", "65535", "0x7fffffff", "0x80000000", "255", "256"};

// One argument from one input byte.
std::string argument(uint8_t b) {
    switch (b >> 6) {
    case 0: return "m + " + std::to_string(b & 0x3F) + " * 4";          // inside the array
    case 1: return "m + " + std::to_string(200 + (b & 0x3F));          // near and past its end
    case 2: return std::to_string(b & 0x3F);                           // small numbers
    default: return (b & 0x20) ? std::string("v + ") + std::to_string(b & 0x7) : kWild[(b & 0x1F) % 10];
    }
}

void ignore(const CallbackRecord *) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string path = vtxfuzz::scratch_file("intrinsics.scir");
    const size_t fill = size < 256 ? size : 256;
    std::string src = "char m[256];\nint v[8];\nmain() {\n int r;\n";
    for (size_t i = 0; i < fill; ++i)
        if (data[i])
            src += " m[" + std::to_string(i) + "] = " + std::to_string(data[i]) + ";\n";
    for (size_t i = fill; i + 1 < size;) {
        const Intrinsic &f = kIntrinsics[data[i++] % (sizeof kIntrinsics / sizeof kIntrinsics[0])];
        std::string call = " r = " + std::string(f.name) + "(";
        for (int a = 0; a < f.args; ++a)
            call += (a ? ", " : "") + argument(i < size ? data[i++] : 0);
        src += call + ");\n";
    }
    src += "}\n";
    vtxfuzz::write_bytes(path, reinterpret_cast<const uint8_t *>(src.data()), src.size());
    vtxfuzz::run_script_file(path, ignore);
    return 0;
}
