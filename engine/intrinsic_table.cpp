// intrinsic_table.cpp - the installed intrinsic function table and the module-function table.
#include "intrinsic_table.h"

#include "engine_state.h"

#include <algorithm>

namespace vtx {

namespace {
// An end hook that does nothing; run_end_hooks calls only non-null end hooks, so it still calls
// this one at the end of every run, while entries with a null end are passed over.
void no_hook() {}
} // namespace

// Module functions: name, availability A and B, argument counts; none is called locally.
const IntrinsicEntry kModuleTable[kModuleCount] = {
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
    {"u1a", nullptr, 1, 1, 0, 0, nullptr, nullptr},
};

void install_intrinsics(std::span<const IntrinsicEntry> table) {
    EngineState &e = engine();
    // The engine keeps a view of the caller's entries, not a copy. A table of 300 entries keeps
    // only its first 256, so every index entered into a symbol's kind fits in 8 bits.
    e.intrinsics = table.first(std::min(table.size(), kMaxIntrinsics));
    // The measuring pass looks up every name that a '(' follows: by name, then by place, so that
    // the first of two entries of one name is the one found.
    e.intrinsicIndex.clear();
    // Each pair keeps the entry's position in the truncated table, which is the index the loader
    // later stores in the symbol's value and kind.
    for (size_t i = 0; i < e.intrinsics.size(); ++i)
        e.intrinsicIndex.push_back({e.intrinsics[i].name, static_cast<int>(i)});
    // find_intrinsic's binary search relies on this order, so the index must be sorted again after
    // every rebuild.
    std::sort(e.intrinsicIndex.begin(), e.intrinsicIndex.end());
}

// The span that install_intrinsics kept, already cut to at most kMaxIntrinsics entries.
std::span<const IntrinsicEntry> intrinsics() { return engine().intrinsics; }

int find_intrinsic(std::string_view name) {
    const auto &index = engine().intrinsicIndex;
    // The key's -1 sorts below every stored position, which starts at 0, so the search lands on
    // the lowest position of a name. For example, with "abs" at positions 3 and 7, it finds (abs,
    // 3).
    const auto found = std::lower_bound(index.begin(), index.end(), std::pair<std::string_view, int>{name, -1});
    // lower_bound may land on the end of the index or on the next greater name, so the name is
    // compared again. Before any installation the index is empty and every query gives -1.
    return found != index.end() && found->first == name ? found->second : -1;
}

// This only sets the engine-wide flag; nothing here clears it, and the intrinsic still returns its
// value.
void report_intrinsic_failure() { engine().intrinsicFailure = true; }

} // namespace vtx
