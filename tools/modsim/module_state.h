// module_state.h - the module's two script slots, its active script and its start-up setting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modsim {

constexpr int kSlots = 2;
constexpr int kNoActiveScript = 255;
constexpr int kMaxBlocks = 992;   // script blocks a slot can hold

struct Slot {
    int blocks = 0;                // script blocks; 0 when the slot is empty
    std::vector<uint8_t> image;    // header block followed by the script blocks
    bool empty() const { return blocks == 0; }
    // The script's own bytes: the blocks after the header without the 0xFF padding.
    std::string script() const;
};

struct ModuleState {
    Slot slots[kSlots];
    int active = kNoActiveScript;
    bool runAtStartup = false;

    // Reads FILE; false (state unchanged) when it is missing or malformed.
    bool load(const std::string &file);
    // Replaces FILE as a whole (a link at its path is replaced, not followed); false when that fails.
    bool save(const std::string &file) const;
};

} // namespace modsim
