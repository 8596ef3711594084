#include "engine/symbol_index.h"

#include <algorithm>

namespace vtx {

uint32_t SymbolIndex::find(std::string_view name, uint32_t low, uint32_t high) const {
    auto it = stacks_.find(name);
    if (it == stacks_.end() || it->second.empty())
        return kNone;
    const Stack &stack = it->second;
    // The offsets >= low form a prefix of the stack; the last of them is the lowest.
    auto end = std::partition_point(stack.begin(), stack.end(), [low](uint32_t o) { return o >= low; });
    if (end == stack.begin())
        return kNone;
    uint32_t offset = *(end - 1);
    return offset < high ? offset : kNone;
}

void SymbolIndex::added(uint32_t offset, std::string_view name) {
    Stack &stack = stacks_[name];
    stack.push_back(offset);
    added_.emplace_back(offset, &stack);
}

void SymbolIndex::released(uint32_t top) {
    while (!added_.empty() && added_.back().first < top) {
        added_.back().second->pop_back();
        added_.pop_back();
    }
}

void SymbolIndex::clear() {
    stacks_.clear();
    added_.clear();
    valid_ = true;
}

} // namespace vtx
