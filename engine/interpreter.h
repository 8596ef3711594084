// interpreter.h - an interpreter instance: its memory block and the machine that runs it.
//
// The block holds, from its start: the token stream (written once by the load), the data area
// (arrays and call arguments, growing up), free space, and the symbol area (20-byte records,
// growing down from the block end). Programs run straight from the token stream: a cursor walks
// the tokens, loops move it back, and code that must be passed over is parsed in skip mode.
#pragma once

#include "debug_state.h"
#include "decoded.h"
#include "error_detail.h"
#include "name_table.h"
#include "script_error.h"
#include "script_memory.h"
#include "symbol_index.h"
#include "tokens.h"
#include "value.h"
#include "vtx.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vtx {

class Scanner;

// Layout of a symbol record inside the symbol area (little-endian fields).
namespace record {
constexpr uint32_t kSize = 20;
constexpr uint32_t kName = 0;     // script address of the name text; 0 for library symbols
constexpr uint32_t kValue = 4;    // scalar value, array address, function position or table index
constexpr uint32_t kType = 8;
constexpr uint32_t kLevel = 9;
constexpr uint32_t kMinArgs = 10;
constexpr uint32_t kMaxArgs = 11;
constexpr uint32_t kAvailA = 12;
constexpr uint32_t kAvailB = 13;
constexpr uint32_t kKind = 16;
} // namespace record

struct SymbolSpec {
    std::string_view name;
    uint32_t nameId = 0;          // the interned name, valid in the name table's epoch below
    uint32_t nameEpoch = 0;
    uint32_t nameAddress = 0;
    int32_t value = 0;
    uint8_t type = kTypeInt;
    uint8_t level = 0;
    Callee callee;
};

class Interpreter {
public:
    Interpreter(uint32_t size, uint32_t base, VtxCallback errorCallback);
    ~Interpreter();
    Interpreter(const Interpreter &) = delete;
    Interpreter &operator=(const Interpreter &) = delete;

    // The work of the exports; each raises ScriptError (the caller reports it).
    void write_token_stream(Scanner &scanner);
    void load_program();

    // A load that ran out of room (error 4 or 5): by how many bytes the block was short of what the
    // load needs at least (loader.cpp, load_need.h); 0 when the fault lies elsewhere (a deep
    // recursion in an initialiser). Call note_load_shortfall() when the error is raised.
    void note_load_shortfall();
    uint32_t load_shortfall() const { return loadShortfall_; }
    // Where the token stream passed the end of the block, when it did: the error is marked there.
    struct StreamOverflow {
        uint32_t sourceOffset;
        int32_t line;
    };
    const std::optional<StreamOverflow> &stream_overflow() const { return streamOverflow_; }
    void run_main();
    void run_end_hooks();

    // Layout and statistics.
    uint8_t *block() { return block_.get(); }
    uint32_t size() const { return size_; }
    uint32_t base() const { return base_; }
    uint32_t token_end() const { return tokenEnd_; }
    uint32_t data_top() const { return dataTop_; }
    uint32_t symbol_top() const { return symbolTop_; }
    uint32_t cursor() const { return cursor_; }
    MemoryRange range() { return MemoryRange{base_, size_, block_.get(), this}; }
    VtxCallback error_callback() const { return errorCallback_; }

    // Line of the token stream at which the last error was raised (line markers before it + 1).
    int32_t error_line() const;
    // Records what the last error raised is about (error_detail.cpp).
    void note_error_detail(int32_t code);
    void begin_operation();

    // Parses every script function once in skip mode, reporting each error to the error callback;
    // returns the number of errors (check.cpp).
    int32_t check_functions();

    // A script write is about to change [offset, offset + length) of the block. Writes into the
    // data area, and writes that stay inside one symbol's value field, change nothing cached.
    void note_write(uint32_t offset, uint32_t length) {
        if (offset >= tokenEnd_ && static_cast<uint64_t>(offset) + length <= symbolTop_)
            return;
        if (offset >= symbolTop_ && offset < size_ && length <= 4) {
            const uint32_t within = (record::kSize - (size_ - offset) % record::kSize) % record::kSize;
            if (within >= record::kValue && within + length <= record::kValue + 4)
                return;
        }
        note_write_slow(offset, length);
    }
    void note_write_slow(uint32_t offset, uint32_t length);
    // The memory range became another instance's: scripts of this one can no longer reach memory.
    void range_lost() { code_changed(); }
    // The evaluator is about to write [addr, addr + length) of the current range.
    void wrote(uint32_t addr, uint32_t length) {
        if (memory::current().owner == this)
            note_write(addr - base_, length);
        else
            memory::will_write(addr, length);
    }

    // ---- debugging (debugger.cpp, debug_queries.cpp) ----
    DebugState *debug_state() { return debug_.get(); }
    void debug_begin(VtxDebugHook hook, void *context, int32_t handle);
    // Both change the statement functions of decoded bodies: they are made again (see decoded()).
    void debug_end() {
        debug_.reset();
        ++codeGeneration_;
    }
    // A script error is about to end the operation: the host sees the stack as the error left it.
    void debug_error(int32_t code);
    int32_t debug_frame(int32_t frame, VtxDebugFrame &out);
    int32_t debug_variable_count(int32_t frame, int32_t &count);
    int32_t debug_variable(int32_t frame, int32_t index, VtxDebugVariable &out);
    int32_t debug_evaluate(int32_t frame, const char *expression, bool allowWrite, VtxDebugValue &out);

    bool loaded = false;
    bool busy = false;                      // a load or run is in progress
    std::atomic<bool> destroyed{false};     // the host destroyed it while it was busy

private:
    // ---- token stream (interpreter.cpp) ----
    // What the token at a position decodes to.
    struct TokenInfo {
        uint32_t next = 0;         // position of the following token (texts and markers skipped)
        // Constant: its value; identifier: its interned name; opening bracket: just after its
        // match once a skip has found it, else 0.
        uint32_t value = 0;
    };
    // The tokens decoded last, kept until the script writes into the token area, in a table of
    // bounded size indexed by position: a run spends its time in decoded bodies, and the load, the
    // decoder and the check read the stream front to back, a few times near the cursor, so the
    // table needs to hold the tokens around the cursor, not one entry for every byte of a large
    // script. Loops that the token interpreter runs stay inside it unless their bodies are large.
    struct TokenSlot {
        uint32_t pos = UINT32_MAX;   // the position whose token the slot holds
        uint32_t stamp = 0;          // token generation when filled
        TokenInfo info;
    };
    // 16 KiB: a larger table costs more to clear and bring into memory at every load than it saves
    // (128 KiB made the load of a 1,000-line script half again as long).
    static constexpr uint32_t kMaxTokenSlots = 1024;
    uint8_t byte_at(uint32_t pos) const { return pos < size_ ? block_[pos] : tok::kEnd; }
    // The cursor never passes the block's end, where a sentinel end code lies.
    uint8_t peek() const { return block_[cursor_]; }
    uint32_t skip_markers(uint32_t pos) const {
        while (pos < size_ && block_[pos] == tok::kLine)
            ++pos;
        return pos;
    }
    uint32_t text_end(uint32_t pos) const;     // position after the zero that ends the text at pos
    TokenInfo decode(uint32_t pos);
    TokenInfo info(uint32_t pos) {
        const TokenSlot &slot = tokens_[pos & tokenMask_];
        if (slot.pos == pos && slot.stamp == tokenGeneration_)
            return slot.info;
        return refresh_info(pos);
    }
    TokenInfo refresh_info(uint32_t pos);
    void size_token_cache();
    uint32_t token_value() { return info(cursor_).value; }
    void advance() {
        previous_ = cursor_;
        cursor_ = info(cursor_).next;
    }
    void move_to(uint32_t pos) { cursor_ = std::min(skip_markers(pos), size_); }
    void expect(uint8_t code) {
        if (peek() != code)
            fail_missing();
        advance();
    }
    [[noreturn]] void fail_missing();
    void skip_bracketed(uint8_t open, uint8_t close);
    void check_stack() {
        if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < stackFloor_)
            stack_exhausted();
    }
    [[noreturn]] void stack_exhausted();
    void poll_stop() {
        if (stopRequest_->load(std::memory_order_relaxed) || destroyed.load(std::memory_order_relaxed))
            stopped();
#ifdef VTX_STEP_BUDGET
        // Fuzzing builds end every operation after a bounded number of steps, as a stop would.
        if (++steps_ > VTX_STEP_BUDGET)
            stopped();
#endif
    }
    [[noreturn]] void stopped();

    // ---- debugging ----
    void debug_statement();
    bool debug_stops_at(uint32_t pos);
    void debug_stop(int32_t reason, int32_t line);
    int32_t debug_line(uint32_t pos);
    std::string_view function_name(uint32_t definition) const;
    // The symbol records of a frame: [low, high).
    bool frame_records(int32_t frame, uint32_t &low, uint32_t &high) const;
    void fill_variable(uint32_t rec, int32_t kind, VtxDebugVariable &out) const;

    // ---- symbols and data (symbols.cpp) ----
    std::string_view record_name(uint32_t rec) const;
    std::string_view text_at(uint32_t offset) const;
    uint32_t search(SymbolSpec &name, uint32_t low, uint32_t high);
    uint32_t walk_records(std::string_view key, uint32_t low, uint32_t high);
    uint32_t record_count() const { return (size_ - symbolTop_) / record::kSize; }
    void build_index();
    uint32_t lookup(SymbolSpec &name);
    uint32_t lookup_at_cursor() {
        // Decoding the identifier may intern its name, and interning may start the name table
        // afresh, which drops the index: its validity is tested only after the decode.
        const uint32_t id = token_value();
        if (indexDisabled_ || !index_.valid()) {
            SymbolSpec name = name_at_cursor();
            return lookup(name);
        }
        const uint32_t rec = index_.find(id, symbolTop_, scope_);
        return rec != SymbolIndex::kNone ? rec : index_.find(id, globalsBottom_, size_);
    }
    SymbolSpec name_at(uint32_t pos);
    SymbolSpec name_at_cursor() { return name_at(cursor_); }
    SymbolSpec named(std::string_view name);
    uint32_t intern(std::string_view name);
    // The name's number in the name table's current epoch.
    uint32_t current_id(SymbolSpec &name) {
        return name.nameEpoch == names_.epoch() ? name.nameId : reintern(name);
    }
    uint32_t reintern(SymbolSpec &name);
    uint32_t add_symbol(SymbolSpec &symbol, uint32_t duplicateLimit);
    void release_symbols(uint32_t top);
    void rebuild_index();
    uint32_t allocate_data(uint32_t bytes);
    int32_t rec_i32(uint32_t rec, uint32_t field) const;
    void set_rec_i32(uint32_t rec, uint32_t field, int32_t v);
    uint8_t rec_u8(uint32_t rec, uint32_t field) const { return block_[rec + field]; }
    void set_rec_u8(uint32_t rec, uint32_t field, uint8_t v) { block_[rec + field] = v; }
    int32_t cell(uint32_t offset) const;
    void set_cell(uint32_t offset, int32_t v);

    // ---- expressions (expression.cpp) ----
    // Each grammar routine is split where it calls a lower one, so that a decoded body that hands
    // its frame back can finish any routine from the point its own work reached (handover.cpp).
    int32_t full_expression();
    int32_t full_expression_finish(Value &v);
    void assignment(Value &v);
    void assignment_tail(Value &v);
    void assignment_finish(Value &v, uint8_t op, Value &right);
    void compound_assign(Value &target, uint8_t op, int32_t right);
    void binary(Value &v, int minLevel);
    void binary_tail(Value &v, int minLevel, int ceiling);
    void binary_finish(Value &v, uint8_t op, int32_t left, Value &right);
    void combine(Value &v, uint8_t op, int32_t left, const Value &right, int32_t r);
    void unary(Value &v);
    void unary_finish(uint8_t op, Value &v);
    // The operand path runs for every operand: kept in one frame with unary.
    [[gnu::always_inline]] inline void postfix(Value &v);
    [[gnu::always_inline]] inline void postfix_tail(Value &v);
    void postfix_rest(Value &v);   // postfix_tail for the other files
    void postfix_step(Value &v);
    [[gnu::always_inline]] inline void primary(Value &v);
    void call(Value &v);
    void call_finish(Value &v, int32_t target, int32_t argc, uint32_t argsAt);
    void index(Value &v);
    void index_finish(Value &v, int32_t i);
    int32_t take(Value &v) {
        if (skipDepth_ == 0) {
            if (!v.lvalue)
                return v.value;
            if ((v.type != kTypeChar || v.level != 0) && memory::read_i32(static_cast<uint32_t>(v.value), v.value)) {
                v.lvalue = false;
                return v.value;
            }
        }
        return take_slow(v);
    }
    int32_t take_slow(Value &v);
    void store(Value &target, int32_t value);
    uint32_t target_address(const Value &target, int32_t functionError);

    // ---- skip mode: what a check parses that a skipped run passes over (check.cpp) ----
    void skip_block() {
        if (checking_)
            check_block();
        else
            skip_bracketed('{', '}');
    }
    void skip_condition() {
        if (checking_)
            check_condition();
        else
            skip_bracketed('(', ')');
    }
    void skip_for_header() {
        if (checking_)
            check_for_header();
        else
            skip_bracketed('(', ')');
    }
    void skip_arguments() {
        if (checking_)
            check_arguments();
        else
            skip_bracketed('(', ')');
    }
    void check_block();
    void check_block_if();
    void check_condition();
    void check_for_header();
    void check_arguments();
    void check_function(uint32_t rec);

    // ---- statements (statements.cpp) ----
    struct BlockMark {
        uint32_t open, dataTop, symbolTop;
    };
    void statement();
    void skip_statement();
    void block_statement();
    void block_after_declaration(const BlockMark &mark);
    void block_rest(const BlockMark &mark);
    void simple_statement();
    void if_statement();
    void if_after_condition(int32_t condition);
    void if_after_then();
    void if_else_clauses();
    void while_statement();
    void while_loop(uint32_t condition);
    bool while_pass(int32_t condition);
    void for_statement();
    void for_after_init(uint32_t open);
    void for_loop(uint32_t condition, uint32_t body);
    bool for_pass(uint32_t body);
    bool for_after_body(uint32_t step);
    void for_exit(uint32_t body);
    void break_statement();
    void return_statement();
    void return_end();

    // ---- declarations (declarations.cpp) ----
    struct Declaration {
        uint8_t type;
        bool global;
        bool unsized;
        uint32_t duplicateLimit;
    };
    void declaration(bool global, uint32_t duplicateLimit);
    void declarators(Declaration &d);
    bool next_declarator(Declaration &d);
    void declarator_item(Declaration &d);
    void array_storage(Declaration &d, uint32_t rec, uint8_t level, int32_t count);
    SymbolSpec declarator(uint8_t type);
    void array_initialiser(uint32_t rec, int32_t elements);
    void brace_elements(uint32_t storage, bool bytes, int32_t count, int32_t first);
    void brace_element(uint32_t storage, bool bytes, int32_t count, int32_t n, int32_t value);
    void function_definition();

    // ---- calls (calls.cpp) ----
    int32_t collect_arguments();
    int32_t arguments_from(int32_t count);
    int32_t argument_done(Value &argument, uint32_t cellAt, int32_t count);
    int32_t call_script(int32_t position, int32_t argc, uint32_t argsAt, uint32_t returnPoint);
    int32_t call_intrinsic(const Callee &callee, int32_t argc, uint32_t argsAt);

    // ---- decoded bodies (decoder.cpp, decoded_run.cpp, handover.cpp) ----
    friend class Decoder;
    friend struct Run;
    friend struct Nodes;   // decoded_run.cpp
    decoded::Function *decoded(uint32_t definition);
    bool body_has_loop(uint32_t definition) const;
    int32_t run_decoded(const decoded::Function &f, uint32_t argsAt, uint32_t returnPoint);
    // A script wrote into the token area or a record's fixed fields, or the memory range was lost:
    // every decoded body is stale, and a running one hands its frame back to the token stream.
    void code_changed() {
        ++codeGeneration_;
        deopt_ = true;
    }
    [[noreturn]] void raise_at(int32_t code, uint32_t pos);
    // A decoded body tests the stop request where the token interpreter does, but only once
    // something can have set it since the last test: host code ran (an intrinsic, whose output
    // callback may ask for the stop or destroy the instance; the debugger's hook), which arms the
    // test. Requests from other threads are seen at the next loop pass or call, which test always
    // (poll_now): a few statements later than the token interpreter would, which no timing tells.
    void poll_at(uint32_t pos) {
#ifdef VTX_STEP_BUDGET
        poll_now(pos);   // fuzzing builds count every test as a step
#else
        if (pollArmed_) [[unlikely]]
            poll_now(pos);
#endif
    }
    void poll_now(uint32_t pos) {
        if (stopRequest_->load(std::memory_order_relaxed) || destroyed.load(std::memory_order_relaxed))
            raise_at(kErrStopped, pos);
#ifdef VTX_STEP_BUDGET
        if (++steps_ > VTX_STEP_BUDGET)
            raise_at(kErrStopped, pos);
#endif
        pollArmed_ = false;
    }

    std::unique_ptr<uint8_t[]> block_;
    uint32_t size_;
    uint32_t base_;
    VtxCallback errorCallback_;

    uint32_t tokenEnd_ = 0;
    uint32_t dataTop_ = 0;
    uint32_t symbolTop_;
    uint32_t globalsBottom_;
    uint32_t cursor_ = 0;
    uint32_t previous_ = 0;       // start of the last token consumed
    uint32_t errorAt_ = UINT32_MAX;

    // Where each token of the stream came from in the script file, for error reports.
    TokenOrigins origins_;
    std::optional<StreamOverflow> streamOverflow_;
    uint32_t loadShortfall_ = 0;
    void note_load_shortfall(std::span<const uint8_t> stream);

    // Run state.
    int16_t skipDepth_ = 0;
    bool checking_ = false;      // skip mode parses blocks, conditions and arguments (a check)
    bool breakFlag_ = false;
    bool returnFlag_ = false;
    int32_t returnValue_ = 0;
    uint32_t scope_;             // frame base of the function being run
    uintptr_t stackFloor_ = 0;
    const std::atomic<bool> *stopRequest_;
#ifdef VTX_STEP_BUDGET
    uint64_t steps_ = 0;
#endif

    // Caches over the token stream and the symbol area, dropped when a script writes there.
    NameTable names_;
    SymbolIndex index_;
    bool indexDisabled_ = false;
    uint32_t tokenGeneration_ = 1;
    std::vector<TokenSlot> tokens_ = std::vector<TokenSlot>(1);   // a power of two of slots, by pos & tokenMask_
    uint32_t tokenMask_ = 0;

    // Decoded bodies, by the position of their definition's '('; made for every definition at load.
    std::unordered_map<uint32_t, std::unique_ptr<decoded::FunctionSlot>> functions_;
    uint32_t codeGeneration_ = 1;
    bool deopt_ = false;         // a running decoded frame must finish from the tokens
    bool pollArmed_ = true;      // host code ran since the last stop test (see poll_at)
    Value pending_;              // the record a node hands to its parent while finishing so
    uint8_t *frame_ = nullptr;   // the frame base of the decoded body running (block_ + scope_)

    std::unique_ptr<DebugState> debug_;   // null without a debug session
};

} // namespace vtx
