// symbol_index.h - a name index over the symbol area.
//
// Symbol searches run over a range of 20-byte records from lower to higher addresses and the
// first match wins. Records are added only at the symbol top (the lowest address) and released by
// moving the top back up, so each name's records form a stack ordered by address; the index keeps
// those stacks, keyed by interned name, and answers a search in O(log n) instead of walking every
// record. The interpreter invalidates it whenever a script write could change a name.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vtx {

class SymbolIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Lowest record offset in [low, high) with the interned name `id`, or kNone.
    uint32_t find(uint32_t id, uint32_t low, uint32_t high) const {
        if (id >= innermost_.size() || innermost_[id] == kNone)
            return kNone;
        // Most searches ask for the innermost record, the one added last.
        const uint32_t innermost = innermost_[id];
        if (innermost >= low)
            return innermost < high ? innermost : kNone;
        return find_outer(stacks_[id], low, high);
    }

    // A record was added at `offset`, below every record present.
    void added(uint32_t offset, uint32_t id);

    // The symbol top moved up to `top`: every record below it is gone. Decoded frames enter no
    // records here, so most returns find nothing to pop: that test is kept inline.
    void released(uint32_t top) {
        if (!added_.empty() && added_.back().first < top)
            pop_below(top);
    }

    void clear();
    bool valid() const { return valid_; }
    void invalidate() {
        valid_ = false;
        walked_ = 0;
    }
    void validate() { valid_ = true; }

    // While the index is invalid, searches walk the records instead of building it again, until
    // they have walked more than a build would cost: a script that keeps rewriting its records
    // then pays one walk per search, and an index that stays valid is built after a few searches.
    void walked(uint32_t records) { walked_ += records; }
    bool build_pays(uint32_t records) const { return walked_ >= uint64_t{kWalksPerBuild} * records; }

private:
    // A build hashes and interns every name: several times what comparing it in a walk costs.
    static constexpr uint32_t kWalksPerBuild = 4;
    using Stack = std::vector<uint32_t>;  // offsets, highest first
    static uint32_t find_outer(const Stack &stack, uint32_t low, uint32_t high);
    void pop_below(uint32_t top);
    std::vector<Stack> stacks_;           // by interned name
    std::vector<uint32_t> innermost_;     // by interned name: the last of its stack, or kNone
    std::vector<std::pair<uint32_t, uint32_t>> added_;  // (offset, name) in order of addition
    bool valid_ = true;
    uint64_t walked_ = 0;   // records walked since the index was last invalidated
};

} // namespace vtx
