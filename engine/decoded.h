// decoded.h - the decoded form of a function body.
//
// A script function's parameter list and body are decoded once (at the first call when the body
// holds a loop, else at the second: see ExecutionMode::Tiered) into a tree of nodes: names
// resolved to symbol records (a local as its record's place below the frame base, a global as its
// record), constants as values, operators as node kinds, and for every place where the
// interpreter over the token stream would stop to test the stop request or could raise an error,
// the token position its cursor would stand at. The tree mirrors the grammar routines of
// the token interpreter one to one, so that a running body can hand its frame back to them at
// any call or store ("finishing from the tokens"): this happens when a script writes into the
// token area or into the symbol records' fixed fields, when the memory range is lost, and on
// request of the tests. The token stream stays the source of truth: every decoded body belongs to
// one code generation and is decoded again after a change.
//
// A body that the decoder cannot prove to behave exactly like the token interpreter (a syntax
// error, an undeclared name, a bracket inside a string that the byte-wise bracket skip would
// count, an error that skipping a statement would raise, nesting too deep) is not decoded: it
// runs from the tokens.
#pragma once

#include "value.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace vtx {

class Interpreter;

namespace decoded {

struct Expr;
struct Stmt;
struct FunctionSlot;

using ValueFn = int32_t (*)(Interpreter &, const Expr &);
using ExecFn = void (*)(Interpreter &, const Stmt &);

enum class Node : uint8_t {
    Constant,   // a constant or a string's address
    Local,      // a parameter or local: k is its value field's distance below the frame base
    Global,     // a global or function symbol: k is its value field's offset in the block
    Index,      // a[b]
    Deref,      // *a
    AddressOf,  // &a
    Not,
    Negate,
    PreStep,    // ++a, --a
    PostStep,   // a++, a--
    Binary,     // a op b
    Assign,     // a = b and the compound assignments
    Call,       // a(args)
};

// A grammar routine that passed a node through unchanged, and so still reads tokens after it:
// run, in order, when the node finishes from the token stream.
enum class Tail : uint8_t {
    Postfix,      // a primary without suffix: a call, an index or a step may follow
    Binary,       // an operand without operator: an operator of `level` or looser may follow
    Assignment,   // an expression without assignment: an assignment may follow
    CloseParen,   // a parenthesised expression: its ')' follows
};
struct TailStep {
    Tail kind;
    uint8_t level = 0;
};

struct Expr {
    ValueFn value = nullptr;   // evaluates the node and takes its value
    Node node = Node::Constant;
    uint8_t token = 0;         // the operator token
    uint8_t type = kTypeInt;   // the record the token interpreter would build: type, level, lvalue
    uint8_t level = 0;
    bool lvalue = false;
    bool mayDeopt = false;     // contains a call or a store through a computed address
    uint8_t width = 4;         // bytes read or written at the address: 1 for a char at level 0
    uint8_t frameLevel = 0;    // Binary: the lowest operator level its precedence loop accepts
    uint8_t opLevel = 0;       // Binary: the level of its operator
    bool frameHead = false;    // Binary: its left operand is the first operand of the loop
    bool bare = false;         // PostStep: its operand is a primary without call or index
    bool difference = false;   // Binary -: both operands are pointers
    uint8_t operand = 0;       // how a parent reads it, chosen with its function (Nodes::Operand)
    int32_t k = 0;             // Constant: value; Local, Global: see above
    int32_t scale = 1;         // Binary + and -: element size; Index: element size; steps: step
    uint32_t start = 0;        // position of the first token
    uint32_t end = 0;          // position after the last token
    uint32_t last = 0;         // position of the last token
    uint32_t takeAt = 0;       // where the cursor stands when the parent takes the value
    uint32_t close = 0;        // Index, Call, PostStep: position after its ']', ')' or operator
    uint32_t closeLast = 0;    // and the position of that token
    Expr *a = nullptr, *b = nullptr;
    Expr *const *args = nullptr;      // Call: its arguments, in order
    const TailStep *tails = nullptr;  // run in order when the node finishes from the tokens
    uint16_t argc = 0;
    uint16_t tailCount = 0;
    Callee callee;
    uint32_t expected = 0;     // Call of a script function: the definition it named when decoded
    FunctionSlot *target = nullptr;
};

// Update: an expression statement folded into its statement, a variable changed by a constant or a
// 4-byte local (`i++;`, `a += 1;`, `x = y;`); it neither raises an error nor hands over, so it keeps
// no expression nodes.
enum class Statement : uint8_t { Empty, Expression, Block, If, While, For, Break, Return, Update };

struct Declarator {
    enum class Form : uint8_t { Plain, Scalar, Unsized, Array };
    enum class Init : uint8_t { None, List, String, Address };
    uint8_t type = kTypeInt;
    uint8_t level = 0;          // pointer levels before any [ ]
    uint32_t name = 0;          // position of the identifier token
    Form form = Form::Plain;
    Init init = Init::None;
    bool unsizedBefore = false; // the declaration's unsized mark before this declarator
    Expr *size = nullptr;       // Array
    Expr *value = nullptr;      // Scalar, Init::Address
    std::vector<Expr *> list;   // Init::List
    uint32_t string = 0;        // Init::String: position of the string token
    uint32_t bracket = 0;       // Array: position of '[' (Plain, Scalar: after the identifier)
};

struct Declaration {
    uint8_t type = kTypeInt;
    bool mayDeopt = false;
    std::vector<Declarator> items;
};

struct Stmt;

// What a block, an if or a loop holds besides its condition: kept apart, so that the simple
// statements, most of a long body, stay small.
struct Compound {
    Expr *init = nullptr, *step = nullptr;
    Stmt *body = nullptr, *otherwise = nullptr;
    Stmt *const *list = nullptr;   // a block's statements
    uint32_t count = 0;
    uint32_t open = 0;          // '{' of a block, '(' of a loop or if
    uint32_t condition = 0;     // for: after the first ';'
    uint32_t stepAt = 0;        // for: after the second ';'
    uint32_t bodyAt = 0;        // for: the body
    std::vector<Declaration> declarations;
};

// Trivial, so that it can share its statement's room with the nodes (made with `{}` and filled in).
struct Update {
    int32_t target;             // the variable: as the k of its Local or Global node
    int32_t operand;            // the constant, a local's k, or a step's signed size
    uint32_t after;             // the end of the expression, where the stop request is tested
    uint8_t op;                 // '=', a compound assignment's token, or an increment's
    uint8_t width;              // the target's
    bool global;                // the target is a global
    bool local;                 // the operand is a local
};

struct Stmt {
    ExecFn exec = nullptr;
    Statement kind = Statement::Empty;
    bool mayDeopt = false;
    bool mayStop = false;       // may leave the break or return flag set
    bool mayReturn = false;     // contains a return
    uint32_t start = 0, end = 0, last = 0;
    // An Update keeps no nodes: its record takes their place. Read `u` only of an Update, and `e`
    // and `c` only of the other kinds. (A statement is made value-initialised, which zeroes both.)
    union {
        struct {
            Expr *e;            // expression, return value, condition
            Compound *c;        // block, if, while, for
        };
        Update u;
    };
};
static_assert(sizeof(Stmt) == 40, "a statement of a long body stays small");

struct Param {
    uint8_t type = kTypeInt;
    uint8_t level = 0;
    uint32_t name = 0;          // position of the identifier token
};

// The nodes of one body, in chunks that grow with the body: a node never moves once made (the tree
// links nodes by address), and a large body pays one allocation per chunk, not per few nodes as a
// deque of these large nodes would, nor a deque's fixed chunk for a small one.
template <class T>
class NodeArena {
public:
    NodeArena() = default;
    NodeArena(const NodeArena &) = delete;
    NodeArena &operator=(const NodeArena &) = delete;
    ~NodeArena() {
        for (Chunk &c : chunks_)
            for (size_t i = 0; i < c.used; ++i)
                c.at(i)->~T();
    }

    T &emplace_back() {
        if (chunks_.empty() || chunks_.back().used == chunks_.back().capacity) {
            if (spare_.storage) {
                chunks_.push_back(std::move(spare_));
                spare_ = Chunk{};
            } else {
                const size_t capacity = chunks_.empty() ? kFirst : std::min(chunks_.back().capacity * 2, kLargest);
                chunks_.push_back(Chunk{std::unique_ptr<Storage[]>(new Storage[capacity]), capacity, 0});
            }
        }
        Chunk &c = chunks_.back();
        T *node = ::new (static_cast<void *>(c.at(c.used))) T();
        ++c.used;
        ++size_;
        return *node;
    }

    size_t size() const { return size_; }
    // Drops the nodes made after the first `n` (a statement that keeps none of its expression's).
    void truncate(size_t n) {
        while (size_ > n) {
            Chunk &c = chunks_.back();
            c.at(--c.used)->~T();
            --size_;
            if (c.used == 0) {
                // Kept for the next node: a statement that keeps nothing may end just past a chunk.
                spare_ = std::move(c);
                chunks_.pop_back();
            }
        }
    }

    // In the order made.
    class iterator {
    public:
        iterator(const NodeArena *arena, size_t chunk, size_t index) : arena_(arena), chunk_(chunk), index_(index) {}
        T &operator*() const { return *arena_->chunks_[chunk_].at(index_); }
        iterator &operator++() {
            if (++index_ == arena_->chunks_[chunk_].used) {
                ++chunk_;
                index_ = 0;
            }
            return *this;
        }
        bool operator==(const iterator &other) const { return chunk_ == other.chunk_ && index_ == other.index_; }

    private:
        const NodeArena *arena_;
        size_t chunk_, index_;
    };
    iterator begin() const { return iterator(this, 0, 0); }
    iterator end() const { return iterator(this, chunks_.size(), 0); }

private:
    static constexpr size_t kFirst = 8, kLargest = 256;
    struct Storage {
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    struct Chunk {
        std::unique_ptr<Storage[]> storage;
        size_t capacity = 0, used = 0;
        T *at(size_t i) const { return std::launder(reinterpret_cast<T *>(storage[i].bytes)); }
    };
    std::vector<Chunk> chunks_;
    Chunk spare_;
    size_t size_ = 0;
};

// Runs of small items (a call's arguments, a node's tails, a block's statements) in chunks: a node
// holds a pointer and a count, where a vector would cost its own header and allocation.
template <class T>
class SpanPool {
public:
    struct Mark {
        size_t chunks, used;
    };
    T *copy(const T *items, size_t n) {
        if (n == 0)
            return nullptr;
        if (chunks_.empty() || used_ + n > capacity_) {
            capacity_ = std::max(n, chunks_.empty() ? kFirst : std::min(capacity_ * 2, kLargest));
            chunks_.push_back(std::make_unique<T[]>(capacity_));
            used_ = 0;
        }
        T *at = chunks_.back().get() + used_;
        std::copy(items, items + n, at);
        used_ += n;
        return at;
    }
    Mark mark() const { return Mark{chunks_.size(), used_}; }
    // Gives back what was copied since `m`, when it all went into the same chunk.
    void rewind(const Mark &m) {
        if (m.chunks == chunks_.size())
            used_ = m.used;
    }

private:
    static constexpr size_t kFirst = 16, kLargest = 1024;
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t capacity_ = 0, used_ = 0;
};

struct Function {
    uint32_t generation = 0;
    uint32_t definition = 0;    // position of the definition's '('
    uint32_t paramCount = 0;    // params.size(), read at every call
    std::vector<Param> params;
    // The parameters' symbol records as a call enters them, lowest first, value fields 0: a call
    // copies them as one block and fills in the values.
    std::vector<uint8_t> frameImage;
    Stmt *body = nullptr;
    bool returnsInFrame = false;   // a statement returns through return_value (see Nodes::enter)
    NodeArena<Expr> exprs;
    NodeArena<Stmt> stmts;
    NodeArena<Compound> compounds;
    SpanPool<Expr *> arguments;
    SpanPool<Stmt *> statements;
    SpanPool<TailStep> tails;
};

// The bodies decoded for one function definition. A body of an earlier generation may still be
// running (finishing from the tokens) when a newer one is made: it is kept until the operation ends.
struct FunctionSlot {
    uint32_t definition = 0;    // position of the '(' after the function's name
    uint32_t generation = 0;    // code generation of the last decoding attempt
    uint32_t attempts = 0;
    bool debugging = false;     // the last attempt was made for a debug session
    // Tiered: the code generation in which a first call ran from the tokens (kNotYet for none).
    static constexpr uint32_t kNotYet = UINT32_MAX;
    uint32_t ranFromTokens = kNotYet;
    std::unique_ptr<Function> current;   // null when the last attempt was refused
    std::vector<std::unique_ptr<Function>> retired;
};

} // namespace decoded

// How script functions run; the tests compare the three.
enum class ExecutionMode : uint8_t {
    Tiered,     // the normal mode: as Decoded, but a body without a loop runs from the tokens at its
                // first call and is decoded at its second (a body that runs once, such as a long
                // straight main, costs no decoding time and no decoded memory)
    Decoded,    // decoded bodies where they can be made, from the first call on
    Tokens,     // everything straight from the token stream
    Handover,   // decoded bodies that hand their frame back to the token stream at every Nth
                // call or store (N from set_handover_interval)
};

void set_execution_mode(ExecutionMode mode);
ExecutionMode execution_mode();
void set_handover_interval(uint32_t every);

// Bodies decoded, frames handed over and name indexes built since the process started, so that
// the tests can tell which path a script took and what its searches cost.
struct DecodingCounts {
    uint64_t bodies = 0;
    uint64_t handovers = 0;
    uint64_t indexBuilds = 0;
};
DecodingCounts decoding_counts();

} // namespace vtx
