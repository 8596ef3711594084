/*
 * Interns names: intern hashes a text with 32-bit FNV-1a, probes an open-addressed slot table
 * linearly, and returns the number already held or appends the text to one shared string with a
 * new Entry. Slots hold 1 + the number so that 0 marks a free slot, and the slot count, a power of
 * two, doubles before more than half would be used, so every probe ends at a free slot. clear
 * keeps the slot count but empties the texts and entries and advances the epoch.
 */
#include "name_table.h"

#include <algorithm>
#include <cstring>

namespace vtx {

namespace {

uint32_t hash_of(std::string_view name) {
    uint32_t h = 2166136261u;
    for (const char c : name)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

} // namespace

// The slot that holds `name`, or the free slot where it belongs.
uint32_t NameTable::find_slot(std::string_view name, uint32_t hash) const {
    const uint32_t mask = static_cast<uint32_t>(slots_.size() - 1);
    for (uint32_t at = hash & mask;; at = (at + 1) & mask) {
        const uint32_t slot = slots_[at];
        if (slot == 0)
            return at;
        const Entry &e = entries_[slot - 1];
        if (e.hash == hash && e.length == name.size() && std::memcmp(texts_.data() + e.offset, name.data(), name.size()) == 0)
            return at;
    }
}

void NameTable::grow() {
    std::vector<uint32_t> slots(slots_.size() * 2, 0);
    const uint32_t mask = static_cast<uint32_t>(slots.size() - 1);
    for (uint32_t id = 0; id < entries_.size(); ++id) {
        uint32_t at = entries_[id].hash & mask;
        while (slots[at] != 0)
            at = (at + 1) & mask;
        slots[at] = id + 1;
    }
    slots_.swap(slots);
}

uint32_t NameTable::intern(std::string_view name) {
    const uint32_t hash = hash_of(name);
    uint32_t at = find_slot(name, hash);
    if (slots_[at] != 0)
        return slots_[at] - 1;
    // Grows before the entry is added: with 512 slots the 256th name still fits (256 × 2 = 512),
    // the 257th doubles the table to 1024, and the slot is searched again because the mask
    // changed.
    if ((entries_.size() + 1) * 2 > slots_.size()) {
        grow();
        at = find_slot(name, hash);
    }
    const auto id = static_cast<uint32_t>(entries_.size());
    entries_.push_back(Entry{texts_.size(), static_cast<uint32_t>(name.size()), hash});
    texts_.append(name);
    slots_[at] = id + 1;
    return id;
}

void NameTable::clear() {
    texts_.clear();
    entries_.clear();
    std::fill(slots_.begin(), slots_.end(), 0u);
    ++epoch_;
}

} // namespace vtx
