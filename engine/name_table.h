// name_table.h - interned names: every distinct identifier text gets a small number.
//
// Symbol searches compare numbers instead of texts. The table keeps its own copies of the
// texts, so a script that rewrites its token stream cannot corrupt it. Clearing the table starts a
// new epoch: a number taken in an earlier epoch means nothing any more.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vtx {

class NameTable {
public:
    // Room for the library's own names and a small script's without growing: every load enters
    // the hundred names of the intrinsic and module tables first.
    NameTable() : slots_(kStartingSlots, 0) {}
    uint32_t intern(std::string_view name);
    size_t size() const { return entries_.size(); }
    uint32_t epoch() const { return epoch_; }
    void clear();

private:
    // Every name of a load and of each body decoded is interned: the texts lie end to end in one
    // string, found through an open-addressed table of their numbers, without an allocation per name.
    struct Entry {
        size_t offset;
        uint32_t length, hash;
    };
    static constexpr size_t kStartingSlots = 512;   // a power of two, at most half full
    uint32_t find_slot(std::string_view name, uint32_t hash) const;
    void grow();

    std::string texts_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_;   // 1 + a name's number, 0 for a free slot
    uint32_t epoch_ = 0;
};

} // namespace vtx
