// module_state.cpp - the module's two script slots, its active script and its start-up setting.
//
// State file: a first line "vtx-modsim-state 1", then "active N", "startup 0|1", and for every
// filled slot "slot S BLOCKS" followed by a line of the image in hexadecimal.
#include "module_state.h"

#include "runtime/file_replace.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace modsim {

std::string Slot::script() const {
    // The first 128 bytes are the header block. An image of 128 bytes or fewer, or one that is all
    // 0xFF after the header, gives an empty script.
    if (image.size() <= 128)
        return {};
    std::string bytes(image.begin() + 128, image.end());
    // Only trailing 0xFF bytes are trimmed; 0xFF bytes inside the script are kept.
    size_t end = bytes.find_last_not_of('\xFF');
    return end == std::string::npos ? std::string() : bytes.substr(0, end + 1);
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ModuleState::load(const std::string &file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line) || line != "vtx-modsim-state 1")
        return false;
    // The file is parsed into a fresh state and assigned only at the end, so a malformed line
    // anywhere leaves *this unchanged. Keys may come in any order, and a later line with the same
    // key wins.
    ModuleState loaded;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "active") {
            int value = -1;
            words >> value;
            if (value != kNoActiveScript && (value < 0 || value >= kSlots))
                return false;
            loaded.active = value;
        } else if (key == "startup") {
            int value = -1;
            words >> value;
            if (value != 0 && value != 1)
                return false;
            loaded.runAtStartup = value == 1;
        } else if (key == "slot") {
            int slot = -1, blocks = 0;
            words >> slot >> blocks;
            std::string hex;
            // The hex line must hold the header block plus the script blocks, at two digits per
            // byte. For 3 blocks that is (3+1)*128*2 = 1024 characters.
            if (!words || slot < 0 || slot >= kSlots || blocks < 1 || blocks > kMaxBlocks || !std::getline(in, hex) ||
                hex.size() != static_cast<size_t>(blocks + 1) * 128 * 2)
                return false;
            Slot &s = loaded.slots[slot];
            s.blocks = blocks;
            s.image.resize(hex.size() / 2);
            for (size_t i = 0; i < s.image.size(); ++i) {
                // Digits of either case are accepted; any other character rejects the whole file.
                int high = hex_digit(hex[2 * i]), low = hex_digit(hex[2 * i + 1]);
                if (high < 0 || low < 0)
                    return false;
                s.image[i] = static_cast<uint8_t>(high * 16 + low);
            }
        } else if (!key.empty()) {
            return false;
        }
    }
    *this = std::move(loaded);
    return true;
}

bool ModuleState::save(const std::string &file) const {
    // The whole text is built in memory and handed to replace_file in one call.
    std::ostringstream out;
    out << "vtx-modsim-state 1\nactive " << active << "\nstartup " << (runAtStartup ? 1 : 0) << "\n";
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < kSlots; ++i) {
        // Empty slots are not written, so load leaves them empty.
        if (slots[i].empty())
            continue;
        out << "slot " << i << " " << slots[i].blocks << "\n";
        std::string hex;
        hex.reserve(slots[i].image.size() * 2);
        for (uint8_t b : slots[i].image) {
            // The high nibble is written first, matching the high*16+low read in load.
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        out << hex << "\n";
    }
    const std::string text = out.str();
    return vtx::replace_file(file.c_str(), reinterpret_cast<const uint8_t *>(text.data()), text.size()).stage ==
           vtx::ReplaceResult::ok;
}

} // namespace modsim
