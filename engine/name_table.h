// name_table.h - interned names: every distinct identifier text gets a small number.
//
// Symbol searches compare numbers instead of texts. The table keeps its own copies of the
// texts, so a script that rewrites its token stream cannot corrupt it. Clearing the table starts a
// new epoch: a number taken in an earlier epoch means nothing any more.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vtx {

class NameTable {
public:
    // Room for the library's own names and a small script's without growing: every load enters
    // the hundred names of the intrinsic and module tables first.
    NameTable() { ids_.reserve(kStartingRoom); }
    uint32_t intern(std::string_view name);
    size_t size() const { return ids_.size(); }
    uint32_t epoch() const { return epoch_; }
    void clear() {
        ids_.clear();
        ++epoch_;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    static constexpr size_t kStartingRoom = 256;
    std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> ids_;
    uint32_t epoch_ = 0;
};

} // namespace vtx
