// declarations.cpp - variable declarations (global and local) and function definitions.
#include "interpreter.h"
#include "script_error.h"

#include <cstring>

namespace vtx {

// `char` or `int`, declarators separated by ',', then ';'. Sizes and initialisers are full
// expressions evaluated now, in the current scope.
void Interpreter::declaration(bool global, uint32_t duplicateLimit) {
    Declaration d{peek() == tok::kChar ? kTypeChar : kTypeInt, global, false, duplicateLimit};
    advance();
    declarators(d);
}

void Interpreter::declarators(Declaration &d) {
    do
        declarator_item(d);
    while (next_declarator(d));
}

// After a declarator: ',' and the next one (true), or the end of the declaration.
bool Interpreter::next_declarator(Declaration &d) {
    if (peek() == ',') {
        advance();
        return true;
    }
    if (d.unsized)
        raise_error(kErrArraySize);
    expect(';');
    return false;
}

void Interpreter::declarator_item(Declaration &d) {
    SymbolSpec symbol = declarator(d.type);
    const uint8_t level = symbol.level;
    const uint32_t rec = add_symbol(symbol, d.duplicateLimit);
    if (d.global)
        globalsBottom_ = symbolTop_;   // later initialisers see every global entered so far
    advance();

    if (peek() == '[') {
        advance();
        if (peek() == ']') {
            advance();
            set_rec_u8(rec, record::kLevel, static_cast<uint8_t>(level + 1));
            d.unsized = true;
        } else {
            array_storage(d, rec, level, full_expression());
        }
    } else if (peek() == '=') {
        advance();
        set_rec_i32(rec, record::kValue, full_expression());
    }
}

// After `[count`: the array's storage, `]` and an optional initialiser.
void Interpreter::array_storage(Declaration &d, uint32_t rec, uint8_t level, int32_t count) {
    const int64_t element = (d.type == kTypeChar && level == 0) ? 1 : 4;
    const int64_t bytes = element * count;
    if (bytes <= 0)
        raise_error(kErrArraySize);
    if (bytes > size_)
        raise_error(kErrDataFull);
    const uint32_t rounded = static_cast<uint32_t>((bytes + 3) & ~int64_t{3});
    const uint32_t storage = allocate_data(rounded);
    // Globals start at zero, also where a call made by an earlier initialiser left its
    // arguments and locals. Local arrays are not cleared.
    if (d.global)
        std::memset(block_.get() + storage, 0, rounded);
    set_rec_i32(rec, record::kValue, static_cast<int32_t>(base_ + storage));
    set_rec_u8(rec, record::kLevel, static_cast<uint8_t>(level + 1));
    if (debug_)
        debug_->arrays[rec] = DebugArray{static_cast<int32_t>(base_ + storage), static_cast<uint8_t>(level + 1), count};
    expect(']');
    if (peek() == '=') {
        advance();
        if (peek() == '{')
            d.unsized = false;   // a brace list clears the unsized mark
        array_initialiser(rec, count);
    }
}

// `*`s (one pointer level each) and the identifier at the cursor, which is left unread.
SymbolSpec Interpreter::declarator(uint8_t type) {
    uint8_t level = 0;
    while (peek() == '*') {
        advance();
        ++level;
    }
    if (peek() != tok::kIdentifier)
        fail_missing();
    SymbolSpec symbol = name_at_cursor();
    symbol.type = type;
    symbol.level = level;
    return symbol;
}

// After `name[count] =`: a brace list, a string literal, or an expression that replaces the address.
void Interpreter::array_initialiser(uint32_t rec, int32_t count) {
    const uint8_t type = rec_u8(rec, record::kType);
    const bool bytes = type == kTypeChar && rec_u8(rec, record::kLevel) == 1;
    const uint32_t storage = static_cast<uint32_t>(rec_i32(rec, record::kValue));
    // A declaration parsed in skip mode (a check) has no storage of its real size: it stores nothing.
    const bool store = skipDepth_ == 0;
    if (peek() == '{') {
        advance();
        brace_elements(storage, bytes, count, 0);
    } else if (peek() == tok::kString && !store) {
        advance();
    } else if (peek() == tok::kString) {
        const std::string_view literal = text_at(cursor_ + 1);
        if (!bytes || static_cast<int64_t>(literal.size()) + 1 > count)
            raise_error(kErrArraySize);
        if (!memory::check(storage, static_cast<int64_t>(literal.size()) + 1))
            raise_error(kErrMemoryRange);
        memory::will_write(storage, static_cast<uint32_t>(literal.size()) + 1);
        uint8_t *to = memory::at(storage);
        for (size_t i = 0; i < literal.size(); ++i)
            to[i] = static_cast<uint8_t>(literal[i]);
        to[literal.size()] = 0;
        advance();
    } else {
        set_rec_i32(rec, record::kValue, full_expression());
    }
}

// The elements of a brace list from element `first` on, and its '}'.
void Interpreter::brace_elements(uint32_t storage, bool bytes, int32_t count, int32_t first) {
    for (int32_t n = first;; ++n) {
        const int32_t value = full_expression();
        // A declaration parsed in skip mode (a check) has no storage of its real size.
        if (skipDepth_ == 0)
            brace_element(storage, bytes, count, n, value);
        if (peek() != ',')
            break;
        advance();
    }
    expect('}');
}

// Element n of a brace list, into storage laid out when the list began.
void Interpreter::brace_element(uint32_t storage, bool bytes, int32_t count, int32_t n, int32_t value) {
    if (n >= count)
        raise_error(kErrArraySize);
    const uint32_t at = storage + static_cast<uint32_t>(n) * (bytes ? 1 : 4);
    const bool ok = bytes ? memory::write_u8(at, static_cast<uint8_t>(value)) : memory::write_i32(at, value);
    if (!ok)
        raise_error(kErrMemoryRange);
}

// `name ( parameters ) { body }`: only the name and position are entered now; the parameters and
// the body are read when the function is called.
void Interpreter::function_definition() {
    SymbolSpec symbol = name_at_cursor();
    symbol.type = kTypeFunction;
    advance();
    symbol.value = static_cast<int32_t>(base_ + cursor_);
    add_symbol(symbol, size_);
    auto slot = std::make_unique<decoded::FunctionSlot>();
    slot->definition = cursor_;
    functions_.emplace(cursor_, std::move(slot));
    globalsBottom_ = symbolTop_;
    skip_bracketed('(', ')');
    skip_bracketed('{', '}');
}

} // namespace vtx
