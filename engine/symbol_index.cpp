#include "symbol_index.h"

#include <algorithm>

namespace vtx {

uint32_t SymbolIndex::find_outer(const Stack &stack, uint32_t low, uint32_t high) {
    // The offsets >= low form a prefix of the stack; the last of them is the lowest.
    auto end = std::partition_point(stack.begin(), stack.end(), [low](uint32_t o) { return o >= low; });
    if (end == stack.begin())
        return kNone;
    const uint32_t offset = *(end - 1);
    return offset < high ? offset : kNone;
}

void SymbolIndex::added(uint32_t offset, uint32_t id) {
    if (id >= stacks_.size()) {
        stacks_.resize(id + 1);
        innermost_.resize(id + 1, kNone);
    }
    stacks_[id].push_back(offset);
    innermost_[id] = offset;
    added_.emplace_back(offset, id);
}

void SymbolIndex::pop_below(uint32_t top) {
    while (!added_.empty() && added_.back().first < top) {
        Stack &stack = stacks_[added_.back().second];
        stack.pop_back();
        innermost_[added_.back().second] = stack.empty() ? kNone : stack.back();
        added_.pop_back();
    }
}

// Only the stacks of records present are touched, so that clearing costs as much as the records
// do, not as much as every name ever seen.
void SymbolIndex::clear() {
    for (const auto &[offset, id] : added_) {
        stacks_[id].clear();
        innermost_[id] = kNone;
    }
    added_.clear();
    valid_ = true;
}

} // namespace vtx
