// loader.cpp - turns a script into a runnable program inside an interpreter instance.
//
// The load writes the token stream into the block, enters the intrinsic and module functions as
// symbols, and walks the top level once: function definitions are registered, global variables
// declared with their sizes and initialisers evaluated on the spot. Nothing else is compiled.
#include "intrinsic_table.h"
#include "interpreter.h"
#include "load_need.h"
#include "scanner.h"
#include "script_error.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace vtx {

void Interpreter::write_token_stream(Scanner &scanner) {
    loadShortfall_ = 0;
    streamOverflow_.reset();
    uint32_t pos = 0;
    // A stream that passes the end of the block stops the load with error 4, marked where it
    // passed; the rest is read into `spill` only to tell the host by how much the block was short.
    std::vector<uint8_t> spill;
    auto put = [&](const uint8_t *bytes, size_t count) {
        if (!streamOverflow_ && count <= size_ - pos) {
            std::memcpy(block_.get() + pos, bytes, count);
            pos += static_cast<uint32_t>(count);
            return;
        }
        if (!streamOverflow_) {
            streamOverflow_ = StreamOverflow{scanner.token_start(), scanner.source_line()};
            spill.assign(block_.get(), block_.get() + pos);
        }
        spill.insert(spill.end(), bytes, bytes + count);
    };
    std::string word;
    origins_.clear();
    for (;;) {
        const uint32_t commentLinesBefore = scanner.comment_lines();
        uint8_t code = tok::kEnd;
        try {
            code = scanner.read_token(word);
        } catch (const ScriptError &) {
            if (!streamOverflow_)
                throw;
            break;   // what follows the overflow only counts; the shortfall is then a lower bound
        }
        if (!streamOverflow_)
            origins_.add(pos, scanner.token_start());
        put(&code, 1);
        if (tok::has_text(code))
            put(reinterpret_cast<const uint8_t *>(word.c_str()), word.size() + 1);
        // Every line feed swallowed by a comment during this token leaves its own marker.
        for (uint32_t n = scanner.comment_lines() - commentLinesBefore; n > 0; --n)
            put(&tok::kLine, 1);
        if (code == tok::kEnd)
            break;
    }
    // Padding: 0xFF, 0, then zeros up to the first multiple of 4 at least two bytes further on.
    const uint32_t end = (pos + 2 + 3) & ~3u;
    if (!streamOverflow_ && end > size_) {
        streamOverflow_ = StreamOverflow{scanner.token_start(), scanner.source_line()};
        spill.assign(block_.get(), block_.get() + pos);
    }
    if (streamOverflow_) {
        note_load_shortfall(spill);
        raise_error(kErrSymbolsFull);
    }
    block_[pos] = tok::kEnd;
    block_[pos + 1] = 0;
    tokenEnd_ = dataTop_ = end;
    origins_.compact();
    size_token_cache();
}

void Interpreter::note_load_shortfall(std::span<const uint8_t> stream) {
    const uint64_t need = load_need(stream, static_cast<uint32_t>(intrinsics().size() + std::size(kModuleTable)),
                                    dataTop_ > tokenEnd_ ? dataTop_ - tokenEnd_ : 0);
    loadShortfall_ = need > size_ ? static_cast<uint32_t>(std::min<uint64_t>(need - size_, INT32_MAX)) : 0;
}

void Interpreter::note_load_shortfall() {
    note_load_shortfall(std::span<const uint8_t>(block_.get(), tokenEnd_));
}

void Interpreter::load_program() {
    // The intrinsic function table, then the module-function table, in table order.
    auto enter = [this](std::span<const IntrinsicEntry> table, uint32_t kind) {
        for (size_t index = 0; index < table.size(); ++index) {
            const IntrinsicEntry &entry = table[index];
            if (entry.start)
                entry.start();
            SymbolSpec symbol = named(entry.name);
            symbol.type = kTypeFunction;
            symbol.value = static_cast<int32_t>(index);
            symbol.callee = Callee{kind | static_cast<uint32_t>(index), entry.minArgs, entry.maxArgs,
                                   entry.availabilityA, entry.availabilityB};
            add_symbol(symbol, size_);
        }
    };
    enter(intrinsics(), kKindIntrinsic);
    enter(kModuleTable, kKindModule);
    globalsBottom_ = symbolTop_;

    move_to(0);
    for (;;) {
        scope_ = symbolTop_;
        switch (peek()) {
        case tok::kIdentifier:
            function_definition();
            break;
        case tok::kChar:
        case tok::kInt:
            declaration(true, size_);
            break;
        case tok::kEnd:
            cursor_ += 1;   // the cursor rests just after the end code
            globalsBottom_ = symbolTop_;
            loaded = true;
            return;
        default:
            raise_error(kErrUnexpectedEnd);
        }
    }
}

// Runs `main()` as a full expression with an empty local scope.
void Interpreter::run_main() {
    skipDepth_ = 0;
    breakFlag_ = returnFlag_ = false;
    scope_ = symbolTop_;
    SymbolSpec main = named("main");
    const uint32_t rec = lookup(main);
    if (rec == SymbolIndex::kNone) {
        note_error_subject("main");
        raise_error(kErrUndeclared);
    }
    Value callee;
    callee.value = static_cast<int32_t>(base_ + rec + record::kValue);
    callee.type = rec_u8(rec, record::kType);
    callee.lvalue = true;
    callee.callee.kind = static_cast<uint32_t>(rec_i32(rec, record::kKind));
    const int32_t position = take(callee);
    if (callee.type != kTypeFunction || callee.callee.kind != kKindScript)
        raise_error(kErrMissingToken);
    call_script(position, 0, dataTop_, cursor_);
    poll_stop();
}

void Interpreter::run_end_hooks() {
    for (const std::span<const IntrinsicEntry> table : {intrinsics(), std::span<const IntrinsicEntry>(kModuleTable)})
        for (const IntrinsicEntry &entry : table)
            if (entry.end)
                entry.end();
}

} // namespace vtx
