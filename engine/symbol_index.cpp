#include "engine/symbol_index.h"

#include <algorithm>

namespace vtx {

uint32_t SymbolIndex::find(uint32_t id, uint32_t low, uint32_t high) const {
    if (id >= stacks_.size() || stacks_[id].empty())
        return kNone;
    const Stack &stack = stacks_[id];
    // Most searches ask for the innermost record: the last one.
    if (stack.back() >= low)
        return stack.back() < high ? stack.back() : kNone;
    // The offsets >= low form a prefix of the stack; the last of them is the lowest.
    auto end = std::partition_point(stack.begin(), stack.end(), [low](uint32_t o) { return o >= low; });
    if (end == stack.begin())
        return kNone;
    const uint32_t offset = *(end - 1);
    return offset < high ? offset : kNone;
}

void SymbolIndex::added(uint32_t offset, uint32_t id) {
    if (id >= stacks_.size())
        stacks_.resize(id + 1);
    stacks_[id].push_back(offset);
    added_.emplace_back(offset, id);
}

void SymbolIndex::released(uint32_t top) {
    while (!added_.empty() && added_.back().first < top) {
        stacks_[added_.back().second].pop_back();
        added_.pop_back();
    }
}

void SymbolIndex::clear() {
    for (Stack &s : stacks_)
        s.clear();
    added_.clear();
    valid_ = true;
}

} // namespace vtx
