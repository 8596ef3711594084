// symbols.cpp - symbol records in the symbol area, name search, and the data area.
#include "engine_state.h"
#include "intrinsic_table.h"
#include "interpreter.h"
#include "script_error.h"

#include <cstring>

namespace vtx {

int32_t Interpreter::rec_i32(uint32_t rec, uint32_t field) const {
    const uint8_t *p = block_.get() + rec + field;
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

void Interpreter::set_rec_i32(uint32_t rec, uint32_t field, int32_t v) {
    uint8_t *p = block_.get() + rec + field;
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

int32_t Interpreter::cell(uint32_t offset) const {
    return offset + 4 <= size_ ? rec_i32(offset, 0) : 0;
}

void Interpreter::set_cell(uint32_t offset, int32_t v) {
    if (offset + 4 <= size_)
        set_rec_i32(offset, 0, v);
}

// The name of a record: a table entry's constant name, or the text its name field points to inside
// this block. A name that does not end inside the block matches nothing.
std::string_view Interpreter::record_name(uint32_t rec) const {
    uint32_t kind = static_cast<uint32_t>(rec_i32(rec, record::kKind));
    uint32_t index = kind & 0xFF;
    if ((kind & ~0xFFu) == kKindIntrinsic && index < intrinsics().size())
        return intrinsics()[index].name;
    if ((kind & ~0xFFu) == kKindModule && index < kModuleCount)
        return kModuleTable[index].name;
    return text_at(static_cast<uint32_t>(rec_i32(rec, record::kName)) - base_);
}

// The zero-terminated text at an offset of the block; empty when it does not end inside the block.
std::string_view Interpreter::text_at(uint32_t offset) const {
    if (offset >= size_)
        return {};
    const uint8_t *p = block_.get() + offset;
    const void *zero = std::memchr(p, 0, size_ - offset);
    if (!zero)
        return {};
    return std::string_view(reinterpret_cast<const char *>(p), static_cast<const uint8_t *>(zero) - p);
}

void Interpreter::rebuild_index() {
    ++engine().decodingCounts.indexBuilds;
    // Interning a record's name may start the name table afresh; the numbers entered before that
    // would then mean other names, so the index is built again from the start.
    for (;;) {
        const uint32_t epoch = names_.epoch();
        index_.clear();
        for (uint32_t rec = size_ - record::kSize; rec >= symbolTop_ && rec < size_; rec -= record::kSize) {
            const std::string_view name = record_name(rec);
            // The index keys on names that only change with the token area; a name elsewhere (after
            // a script rewrote a record) could change unseen, so searches then walk the records.
            const auto *p = reinterpret_cast<const uint8_t *>(name.data());
            const bool inTokenArea = p >= block_.get() && p + name.size() < block_.get() + tokenEnd_;
            const uint32_t table = static_cast<uint32_t>(rec_i32(rec, record::kKind)) & ~0xFFu;
            if (!inTokenArea && table != kKindIntrinsic && table != kKindModule) {
                indexDisabled_ = true;
                return;
            }
            index_.added(rec, intern(name));
        }
        if (names_.epoch() == epoch) {
            index_.validate();
            return;
        }
    }
}

// A name whose number was taken before the name table started afresh is interned again.
uint32_t Interpreter::reintern(SymbolSpec &name) {
    name.nameId = intern(name.name.empty() ? text_at(name.nameAddress - base_) : name.name);
    name.nameEpoch = names_.epoch();
    return name.nameId;
}

// Lowest record in [low, high) with the given name, or SymbolIndex::kNone.
uint32_t Interpreter::search(SymbolSpec &name, uint32_t low, uint32_t high) {
    if (!indexDisabled_ && index_.valid() && name.nameEpoch == names_.epoch())
        return index_.find(name.nameId, low, high);
    const std::string_view key = name.name.empty() ? text_at(name.nameAddress - base_) : name.name;
    // A walk finds what the index would for any name but the empty one, which the index matches
    // against empty record names and a walk never does.
    if (!indexDisabled_ && !index_.valid() && !key.empty() && !index_.build_pays(record_count()))
        return walk_records(key, low, high);
    while (!indexDisabled_) {
        if (!index_.valid())
            rebuild_index();
        const uint32_t id = current_id(name);   // interning may drop the index again
        if (index_.valid())
            return index_.find(id, low, high);
    }
    return walk_records(key, low, high);
}

uint32_t Interpreter::walk_records(std::string_view key, uint32_t low, uint32_t high) {
    uint32_t walked = 0;
    uint32_t found = SymbolIndex::kNone;
    for (uint32_t rec = low; rec + record::kSize <= high && rec + record::kSize <= size_; rec += record::kSize) {
        ++walked;
        if (!key.empty() && record_name(rec) == key) {
            found = rec;
            break;
        }
    }
    index_.walked(walked);
    return found;
}

// The decoder binds global records by name, which is sound only while every name lies in the token
// area: it has the index built, which finds out.
void Interpreter::build_index() {
    if (!indexDisabled_ && !index_.valid())
        rebuild_index();
}

// A name in the current scope: the locals from the symbol top up to the scope, then the globals.
uint32_t Interpreter::lookup(SymbolSpec &name) {
    uint32_t rec = search(name, symbolTop_, scope_);
    if (rec == SymbolIndex::kNone)
        rec = search(name, globalsBottom_, size_);
    return rec;
}

// The identifier token at `pos` as a name to search for or enter (its text is read only when the
// records have to be walked).
SymbolSpec Interpreter::name_at(uint32_t pos) {
    SymbolSpec symbol;
    symbol.nameId = info(pos).value;
    symbol.nameEpoch = names_.epoch();   // read after the decode, which may have started a new one
    symbol.nameAddress = base_ + pos + 1;
    return symbol;
}

// A library name (an intrinsic, main) as a name to search for or enter.
SymbolSpec Interpreter::named(std::string_view name) {
    SymbolSpec symbol;
    symbol.name = name;
    symbol.nameId = intern(name);
    symbol.nameEpoch = names_.epoch();
    return symbol;
}

uint32_t Interpreter::add_symbol(SymbolSpec &symbol, uint32_t duplicateLimit) {
    if (search(symbol, symbolTop_, duplicateLimit) != SymbolIndex::kNone)
        raise_error(kErrDuplicate);
    if (symbolTop_ < dataTop_ + record::kSize)
        raise_error(kErrSymbolsFull);
    symbolTop_ -= record::kSize;
    const uint32_t rec = symbolTop_;
    std::memset(block_.get() + rec, 0, record::kSize);
    set_rec_i32(rec, record::kName, static_cast<int32_t>(symbol.nameAddress));
    set_rec_i32(rec, record::kValue, symbol.value);
    set_rec_u8(rec, record::kType, symbol.type);
    set_rec_u8(rec, record::kLevel, symbol.level);
    set_rec_u8(rec, record::kMinArgs, symbol.callee.minArgs);
    set_rec_u8(rec, record::kMaxArgs, symbol.callee.maxArgs);
    set_rec_u8(rec, record::kAvailA, symbol.callee.availA);
    set_rec_u8(rec, record::kAvailB, symbol.callee.availB);
    set_rec_i32(rec, record::kKind, static_cast<int32_t>(symbol.callee.kind));
    if (!indexDisabled_ && index_.valid())
        index_.added(rec, symbol.nameId);   // the search above brought it to the current epoch
    return rec;
}

void Interpreter::release_symbols(uint32_t top) {
    symbolTop_ = top;
    if (!indexDisabled_ && index_.valid())
        index_.released(top);
}

uint32_t Interpreter::allocate_data(uint32_t bytes) {
    if (static_cast<uint64_t>(dataTop_) + bytes >= symbolTop_)
        raise_error(kErrDataFull);
    uint32_t at = dataTop_;
    dataTop_ += bytes;
    return at;
}

} // namespace vtx
