// symbol_index.h - a name index over the symbol area.
//
// Symbol searches run over a range of 20-byte records from lower to higher addresses and the
// first match wins. Records are added only at the symbol top (the lowest address) and released by
// moving the top back up, so each name's records form a stack ordered by address; the index keeps
// those stacks and answers a search in O(log n) instead of walking every record. The interpreter
// invalidates it whenever a script write could change a name (the token area holds the names).
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vtx {

class SymbolIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Lowest record offset in [low, high) named `name`, or kNone.
    uint32_t find(std::string_view name, uint32_t low, uint32_t high) const;

    // A record was added at `offset`, below every record present.
    void added(uint32_t offset, std::string_view name);

    // The symbol top moved up to `top`: every record below it is gone.
    void released(uint32_t top);

    void clear();
    bool valid() const { return valid_; }
    void invalidate() { valid_ = false; }
    void validate() { valid_ = true; }

private:
    using Stack = std::vector<uint32_t>;  // offsets, highest first
    std::unordered_map<std::string_view, Stack> stacks_;
    std::vector<std::pair<uint32_t, Stack *>> added_;  // in order of addition
    bool valid_ = true;
};

} // namespace vtx
