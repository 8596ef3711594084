// intrinsic_table.cpp - the intrinsic function table and the module-function table.
#include "engine/intrinsic_table.h"

#include "runtime/intrinsics.h"

#include <cstring>

namespace vtx {

bool g_intrinsic_failure = false;

namespace {

// Functions that exist only on the radio module, or do nothing in a local run.
int32_t returns_zero(const int32_t *, int32_t) { return 0; }
void no_hook() {}

namespace in = intrinsic;

} // namespace

// Name, function, availability A and B, least and greatest argument count, start and end hooks.
const IftEntry kIntrinsicTable[kIntrinsicCount + 1] = {
    {"prtf", in::prtf, 1, 1, 1, 255, nullptr, nullptr},
    {"itoa", returns_zero, 1, 1, 3, 3, nullptr, nullptr},       // string and conversion functions:
    {"atoi", returns_zero, 1, 1, 1, 1, nullptr, nullptr},       // wired in with the runtime library
    {"scat", returns_zero, 1, 1, 2, 2, nullptr, nullptr},
    {"scmp", returns_zero, 1, 1, 2, 2, nullptr, nullptr},
    {"scpy", returns_zero, 1, 1, 2, 2, nullptr, nullptr},
    {"slen", returns_zero, 1, 1, 1, 1, nullptr, nullptr},
    {"sncpy", returns_zero, 1, 1, 3, 3, nullptr, nullptr},
    {"sstr", returns_zero, 1, 1, 2, 2, nullptr, nullptr},
    {"mcpy", returns_zero, 1, 1, 3, 3, nullptr, nullptr},
    {"mset", returns_zero, 1, 1, 3, 3, nullptr, nullptr},
    {"mmve", returns_zero, 1, 1, 3, 3, nullptr, nullptr},
    {"mcmp", returns_zero, 1, 1, 3, 3, nullptr, nullptr},
    {"tm", returns_zero, 0, 0, 0, 0, nullptr, nullptr},
    {"prs", returns_zero, 1, 1, 1, 1, nullptr, nullptr},
    {"ccrc", returns_zero, 1, 1, 6, 6, nullptr, nullptr},
    {"chks", returns_zero, 1, 1, 4, 4, nullptr, nullptr},
    {"dlyms", returns_zero, 1, 1, 1, 1, no_hook, no_hook},
    {"dlys", returns_zero, 1, 1, 1, 1, nullptr, nullptr},
    {"cts", returns_zero, 1, 1, 3, 3, no_hook, no_hook},
    {"ctq", returns_zero, 1, 1, 3, 3, nullptr, nullptr},
    {"xmlis", returns_zero, 1, 1, 2, 2, nullptr, nullptr},
    {"xmlde", returns_zero, 1, 1, 2, 2, nullptr, nullptr},
    {"xmlse", returns_zero, 1, 1, 5, 5, nullptr, nullptr},
    {"xmlfe", returns_zero, 1, 1, 5, 5, nullptr, nullptr},
    {"xmlge", returns_zero, 1, 1, 4, 4, nullptr, nullptr},
    {"xmlgena", returns_zero, 1, 1, 3, 3, nullptr, nullptr},
    {"xmlgea", returns_zero, 1, 1, 7, 7, nullptr, nullptr},
    {"xmldea", returns_zero, 1, 1, 3, 3, nullptr, nullptr},
    {"xmlsea", returns_zero, 1, 1, 6, 6, nullptr, nullptr},
    {"b64e", returns_zero, 1, 1, 4, 4, nullptr, nullptr},
    {"b64d", returns_zero, 1, 1, 3, 3, nullptr, nullptr},
    {"rst", in::rst, 1, 1, 1, 1, nullptr, nullptr},
    {"utrl", returns_zero, 1, 1, 0, 0, nullptr, nullptr},
    {"utsl", returns_zero, 1, 1, 0, 0, nullptr, nullptr},
    {"utc", returns_zero, 1, 1, 3, 3, nullptr, nullptr},
    {"uts", returns_zero, 1, 1, 2, 2, nullptr, nullptr},
    {"utr", returns_zero, 1, 1, 2, 2, nullptr, nullptr},
    {"prtfdir", returns_zero, 1, 1, 1, 1, nullptr, nullptr},
    {nullptr, nullptr, 0, 0, 0, 0, nullptr, nullptr},
};

// Module functions: name, availability A and B, argument counts; none is called locally.
const IftEntry kModuleTable[kModuleCount + 1] = {
    {"atdst", nullptr, 0, 0, 0, 0, nullptr, nullptr},      {"atcrt", nullptr, 0, 0, 0, 0, nullptr, no_hook},
    {"chsts", nullptr, 0, 0, 1, 1, nullptr, nullptr},      {"atsnd", nullptr, 1, 1, 5, 5, nullptr, nullptr},
    {"chcrt", nullptr, 0, 0, 1, 1, nullptr, no_hook},      {"chdst", nullptr, 0, 0, 1, 1, nullptr, nullptr},
    {"chr", nullptr, 0, 0, 3, 3, nullptr, nullptr},        {"chw", nullptr, 0, 0, 3, 3, nullptr, nullptr},
    {"wd", nullptr, 1, 1, 2, 2, nullptr, nullptr},         {"gtf", nullptr, 1, 1, 1, 1, nullptr, nullptr},
    {"gtb", nullptr, 1, 1, 1, 1, nullptr, nullptr},        {"clip", nullptr, 0, 0, 2, 2, nullptr, nullptr},
    {"io", nullptr, 1, 1, 2, 3, nullptr, nullptr},         {"spc", nullptr, 1, 1, 2, 2, nullptr, nullptr},
    {"smsi", nullptr, 0, 0, 2, 2, nullptr, nullptr},       {"smsc", nullptr, 0, 0, 5, 5, nullptr, nullptr},
    {"smssc", nullptr, 0, 0, 3, 3, nullptr, nullptr},      {"smss", nullptr, 0, 0, 5, 5, nullptr, nullptr},
    {"smspdus", nullptr, 0, 0, 2, 2, nullptr, nullptr},    {"smsd", nullptr, 0, 0, 1, 1, nullptr, nullptr},
    {"smsrs", nullptr, 0, 0, 0, 0, nullptr, nullptr},      {"smsrm", nullptr, 0, 0, 3, 3, nullptr, nullptr},
    {"smsra", nullptr, 0, 0, 3, 3, nullptr, nullptr},      {"smsrd", nullptr, 0, 0, 3, 3, nullptr, nullptr},
    {"smsrpdu", nullptr, 0, 0, 3, 3, nullptr, nullptr},    {"pdpcont", nullptr, 0, 0, 2, 3, nullptr, nullptr},
    {"pdpatt", nullptr, 0, 0, 1, 1, nullptr, nullptr},     {"pdpa", nullptr, 0, 0, 2, 2, nullptr, nullptr},
    {"ipo", nullptr, 0, 0, 2, 2, nullptr, nullptr},        {"ipc", nullptr, 0, 0, 1, 1, nullptr, nullptr},
    {"tcpc", nullptr, 0, 0, 3, 4, nullptr, nullptr},       {"tcps", nullptr, 0, 0, 3, 3, nullptr, nullptr},
    {"tcpr", nullptr, 0, 0, 3, 3, nullptr, nullptr},       {"udps", nullptr, 0, 0, 5, 5, nullptr, nullptr},
    {"udpr", nullptr, 0, 0, 6, 6, nullptr, nullptr},       {"ipe", nullptr, 0, 0, 1, 1, nullptr, nullptr},
    {"ipra", nullptr, 0, 0, 3, 3, nullptr, nullptr},       {"iprh", nullptr, 0, 0, 2, 3, nullptr, nullptr},
    {"ipi", nullptr, 0, 0, 1, 2, nullptr, nullptr},        {"tcpl", nullptr, 0, 0, 2, 3, nullptr, nullptr},
    {"tcpa", nullptr, 0, 0, 3, 3, nullptr, nullptr},       {"udpl", nullptr, 0, 0, 2, 2, nullptr, nullptr},
    {"nvm", nullptr, 1, 1, 4, 4, nullptr, nullptr},        {"dbadm", nullptr, 1, 1, 1, 1, nullptr, nullptr},
    {"dbadd", nullptr, 1, 1, 6, 6, nullptr, nullptr},      {"dbget", nullptr, 1, 1, 3, 3, nullptr, nullptr},
    {"dbghd", nullptr, 1, 1, 5, 5, nullptr, nullptr},      {"dbshd", nullptr, 1, 1, 5, 5, nullptr, nullptr},
    {"dbfnd", nullptr, 1, 1, 6, 6, nullptr, nullptr},      {"dbdel", nullptr, 1, 1, 2, 2, nullptr, nullptr},
    {"dbinx", nullptr, 1, 1, 2, 2, nullptr, nullptr},      {"pin", nullptr, 1, 1, 2, 2, nullptr, nullptr},
    {"u1s", nullptr, 1, 1, 2, 2, nullptr, nullptr},        {"u1cf", nullptr, 1, 1, 2, 2, nullptr, nullptr},
    {"u1c", nullptr, 1, 1, 0, 0, nullptr, nullptr},        {"u1o", nullptr, 1, 1, 1, 1, nullptr, nullptr},
    {"u1r", nullptr, 1, 1, 2, 2, nullptr, nullptr},        {"u1f", nullptr, 1, 1, 0, 0, nullptr, nullptr},
    {"u1a", nullptr, 1, 1, 0, 0, nullptr, nullptr},        {nullptr, nullptr, 0, 0, 0, 0, nullptr, nullptr},
};

int find_intrinsic(const char *name, int length) {
    for (int i = 0; i < kIntrinsicCount; ++i) {
        const char *n = kIntrinsicTable[i].name;
        if (static_cast<int>(std::strlen(n)) == length && std::memcmp(n, name, length) == 0)
            return i;
    }
    return -1;
}

} // namespace vtx
