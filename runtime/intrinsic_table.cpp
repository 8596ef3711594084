// intrinsic_table.cpp - the intrinsic function table: every function this library gives scripts.
#include "runtime/intrinsics.h"

namespace vtx::intrinsic {

namespace {

// Functions that exist only on the radio module, or do nothing in a local run.
int32_t returns_zero(std::span<const int32_t>) { return 0; }
// Start and end hook that does nothing. Only dlyms and cts name it; every other entry gives null
// for both hooks, so these two entries differ from the rest only in having hooks at all, while
// their function still returns 0.
void no_hook() {}

// Name, function, availability A and B, least and greatest argument count, start and end hooks.
const IntrinsicEntry kTable[] = {
    {"prtf", prtf, 1, 1, 1, 255, nullptr, nullptr},
    {"itoa", itoa, 1, 1, 3, 3, nullptr, nullptr},
    {"atoi", atoi, 1, 1, 1, 1, nullptr, nullptr},
    {"scat", scat, 1, 1, 2, 2, nullptr, nullptr},
    {"scmp", scmp, 1, 1, 2, 2, nullptr, nullptr},
    {"scpy", scpy, 1, 1, 2, 2, nullptr, nullptr},
    {"slen", slen, 1, 1, 1, 1, nullptr, nullptr},
    {"sncpy", sncpy, 1, 1, 3, 3, nullptr, nullptr},
    {"sstr", sstr, 1, 1, 2, 2, nullptr, nullptr},
    {"mcpy", mcpy, 1, 1, 3, 3, nullptr, nullptr},
    {"mset", mset, 1, 1, 3, 3, nullptr, nullptr},
    {"mmve", mmve, 1, 1, 3, 3, nullptr, nullptr},
    {"mcmp", mcmp, 1, 1, 3, 3, nullptr, nullptr},
    {"tm", returns_zero, 0, 0, 0, 0, nullptr, nullptr},
    {"prs", returns_zero, 1, 1, 1, 1, nullptr, nullptr},
    {"ccrc", ccrc, 1, 1, 6, 6, nullptr, nullptr},
    {"chks", chks, 1, 1, 4, 4, nullptr, nullptr},
    {"dlyms", returns_zero, 1, 1, 1, 1, no_hook, no_hook},
    {"dlys", returns_zero, 1, 1, 1, 1, nullptr, nullptr},
    {"cts", returns_zero, 1, 1, 3, 3, no_hook, no_hook},
    {"ctq", returns_zero, 1, 1, 3, 3, nullptr, nullptr},
    {"xmlis", xmlis, 1, 1, 2, 2, nullptr, nullptr},
    {"xmlde", xmlde, 1, 1, 2, 2, nullptr, nullptr},
    {"xmlse", xmlse, 1, 1, 5, 5, nullptr, nullptr},
    {"xmlfe", xmlfe, 1, 1, 5, 5, nullptr, nullptr},
    {"xmlge", xmlge, 1, 1, 4, 4, nullptr, nullptr},
    {"xmlgena", xmlgena, 1, 1, 3, 3, nullptr, nullptr},
    {"xmlgea", xmlgea, 1, 1, 7, 7, nullptr, nullptr},
    {"xmldea", xmldea, 1, 1, 3, 3, nullptr, nullptr},
    {"xmlsea", xmlsea, 1, 1, 6, 6, nullptr, nullptr},
    {"b64e", b64e, 1, 1, 4, 4, nullptr, nullptr},
    {"b64d", b64d, 1, 1, 3, 3, nullptr, nullptr},
    {"rst", rst, 1, 1, 1, 1, nullptr, nullptr},
    {"utrl", returns_zero, 1, 1, 0, 0, nullptr, nullptr},
    {"utsl", returns_zero, 1, 1, 0, 0, nullptr, nullptr},
    {"utc", returns_zero, 1, 1, 3, 3, nullptr, nullptr},
    {"uts", returns_zero, 1, 1, 2, 2, nullptr, nullptr},
    {"utr", returns_zero, 1, 1, 2, 2, nullptr, nullptr},
    {"prtfdir", returns_zero, 1, 1, 1, 1, nullptr, nullptr},
};

} // namespace

// An entry's index is its position in kTable: prtf is 0, tm 13 and prtfdir, the last of the 39, is
// 38. The span takes its size from the array's bound, so an entry added at the end needs no other
// change, but one inserted anywhere else shifts the index of every entry after it.
std::span<const IntrinsicEntry> table() { return kTable; }

} // namespace vtx::intrinsic
