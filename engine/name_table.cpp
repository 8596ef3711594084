#include "name_table.h"

namespace vtx {

uint32_t NameTable::intern(std::string_view name) {
    auto it = ids_.find(name);
    if (it != ids_.end())
        return it->second;
    const uint32_t id = static_cast<uint32_t>(ids_.size());
    ids_.emplace(std::string(name), id);
    return id;
}

} // namespace vtx
