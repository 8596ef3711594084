// decoder.cpp - decodes a function body into the tree of decoded.h.
//
// The decoder is a recursive-descent parser with the same routines as the token interpreter
// (expression.cpp, statements.cpp, declarations.cpp, calls.cpp): every node records what the
// interpreter would have built and where its cursor would have stood. Whatever the interpreter
// would reject, and whatever a decoded body could not reproduce exactly, refuses the decoding;
// the function then runs from the tokens.
#include "arithmetic.h"
#include "decoded.h"
#include "decoded_run.h"
#include "engine_state.h"
#include "interpreter.h"

#include <unordered_map>

namespace vtx {

using namespace decoded;

namespace {

struct Refused {};

// Deeper nesting (of expressions and statements together) runs from the tokens, so that a
// decoded body's own recursion stays small next to the host-stack bound.
constexpr int kMaxNesting = 160;

bool is_variable(const Expr &e) { return e.node == Node::Local || e.node == Node::Global; }

} // namespace

// Which function evaluates each node (decoded_run.cpp).
struct Run;
void choose_functions(Function &f, bool handover);

class Decoder {
public:
    explicit Decoder(Interpreter &in) : in_(in) {}

    std::unique_ptr<Function> function(uint32_t definition) {
        f_ = std::make_unique<Function>();
        f_->generation = in_.codeGeneration_;
        f_->definition = definition;
        const uint32_t epoch = in_.names_.epoch();
        try {
            pos_ = in_.skip_markers(definition);
            parameters();
            if (peek() != '{')
                refuse();
            f_->body = block();
            flush_tails();
        } catch (const Refused &) {
            return nullptr;
        }
        // A name table started afresh during the decoding leaves name numbers of two epochs.
        if (in_.names_.epoch() != epoch)
            return nullptr;
        return std::move(f_);
    }

private:
    // ---- tokens ----
    uint8_t peek() const { return in_.block_[pos_]; }
    void advance() {
        const uint32_t next = in_.info(pos_).next;
        // Texts that run out of the token area are read afresh each time by the interpreter.
        if (next > in_.tokenEnd_ || pos_ >= in_.tokenEnd_)
            refuse();
        prev_ = pos_;
        pos_ = next;
    }
    void expect(uint8_t code) {
        if (peek() != code)
            refuse();
        advance();
    }
    [[noreturn]] static void refuse() { throw Refused{}; }

    // The position after the bracket matching the one at `open`, found the way skip_bracketed
    // finds it: byte by byte, line markers skipped, brackets inside texts counted.
    uint32_t bracket_end(uint32_t open) const {
        const uint8_t o = in_.block_[open], c = o == '(' ? ')' : '}';
        int depth = 0;
        for (uint32_t at = open; at < in_.size_; ++at) {
            const uint8_t b = in_.block_[at];
            if (b == tok::kLine)
                continue;
            if (b == tok::kEnd)
                return UINT32_MAX;
            if (b == o)
                ++depth;
            else if (b == c && --depth == 0)
                return at + 1;
        }
        return UINT32_MAX;
    }
    // The parse and the byte-wise skip must agree on where a bracketed part ends.
    void agree(uint32_t open) const {
        if (in_.skip_markers(bracket_end(open)) != pos_)
            refuse();
    }

    struct Nesting {
        explicit Nesting(int &depth) : depth_(depth) {
            if (++depth_ > kMaxNesting)
                refuse();
        }
        ~Nesting() { --depth_; }
        int &depth_;
    };

    Expr *node(Node kind) {
        Expr &e = f_->exprs.emplace_back();
        e.node = kind;
        return &e;
    }
    Stmt *statement_node(Statement kind) {
        Stmt &s = f_->stmts.emplace_back();
        s.kind = kind;
        s.start = pos_;
        return &s;
    }
    Compound *compound(Stmt *s) {
        s->c = &f_->compounds.emplace_back();
        return s->c;
    }

    // A node's tails are added while the routines that pass it through return, with nothing parsed
    // in between: they are gathered here and copied into the function's pool in one run when
    // another node gets tails.
    void tail(Expr *e, TailStep step) {
        if (e != tailNode_) {
            flush_tails();
            if (e->tailCount != 0)
                refuse();   // not one run after all
            tailNode_ = e;
        }
        tailSteps_.push_back(step);
    }
    void flush_tails() {
        if (tailNode_) {
            tailNode_->tails = f_->tails.copy(tailSteps_.data(), tailSteps_.size());
            tailNode_->tailCount = static_cast<uint16_t>(tailSteps_.size());
        }
        tailNode_ = nullptr;
        tailSteps_.clear();
    }

    // ---- names ----
    struct Local {
        uint32_t id;
        uint8_t type, level;
        uint32_t slot;
        uint32_t shadowed = kNoLocal;   // the local of the same name that this one hides
    };
    static constexpr uint32_t kNoLocal = UINT32_MAX;

    // The innermost local of a name, or kNoLocal: found in constant time, so that a body with
    // many locals decodes in time linear in its size.
    uint32_t innermost_local(uint32_t id) const {
        const auto found = innermost_.find(id);
        return found == innermost_.end() ? kNoLocal : found->second;
    }
    size_t add_local(uint32_t id, uint8_t type, uint8_t level) {
        const size_t local = locals_.size();
        locals_.push_back({id, type, level, frameSize(), innermost_local(id)});
        innermost_[id] = static_cast<uint32_t>(local);
        return local;
    }
    // The locals from `outer` on go out of scope.
    void drop_locals(size_t outer) {
        while (locals_.size() > outer) {
            const Local &l = locals_.back();
            if (l.shadowed == kNoLocal)
                innermost_.erase(l.id);
            else
                innermost_[l.id] = l.shadowed;
            locals_.pop_back();
        }
    }

    uint32_t slot_offset(uint32_t slot) const { return record::kSize * (slot + 1) - record::kValue; }

    Expr *name() {
        const uint32_t at = pos_;
        const uint32_t id = in_.info(at).value;
        Expr *e = nullptr;
        if (const uint32_t i = innermost_local(id); i != kNoLocal) {
            e = node(Node::Local);
            e->k = static_cast<int32_t>(slot_offset(locals_[i].slot));
            e->type = locals_[i].type;
            e->level = locals_[i].level;
        }
        if (!e) {
            SymbolSpec global = in_.name_at(at);
            in_.build_index();
            const uint32_t rec = in_.search(global, in_.globalsBottom_, in_.size_);
            if (rec == SymbolIndex::kNone || in_.indexDisabled_)
                refuse();
            e = node(Node::Global);
            e->k = static_cast<int32_t>(rec + record::kValue);
            e->type = in_.rec_u8(rec, record::kType);
            e->level = in_.rec_u8(rec, record::kLevel);
            if (e->type == kTypeFunction) {
                e->callee.kind = static_cast<uint32_t>(in_.rec_i32(rec, record::kKind));
                e->callee.minArgs = in_.rec_u8(rec, record::kMinArgs);
                e->callee.maxArgs = in_.rec_u8(rec, record::kMaxArgs);
                e->callee.availA = in_.rec_u8(rec, record::kAvailA);
                e->callee.availB = in_.rec_u8(rec, record::kAvailB);
                e->expected = static_cast<uint32_t>(in_.rec_i32(rec, record::kValue));
            }
        }
        e->lvalue = true;
        e->width = (e->type == kTypeChar && e->level == 0) ? 1 : 4;
        leaf(e);
        return e;
    }

    void leaf(Expr *e) {
        e->start = pos_;
        e->last = pos_;
        advance();
        e->end = pos_;
    }

    // ---- expressions ----
    Expr *full_expression() {
        Expr *e = assignment();
        e->takeAt = e->end;
        return e;
    }

    Expr *assignment() {
        Nesting nesting(depth_);
        Expr *left = binary(arith::kLogicalOrLevel);
        const uint8_t op = peek();
        if (!arith::is_assignment(op)) {
            tail(left, {Tail::Assignment});
            return left;
        }
        if (!left->lvalue || left->type == kTypeFunction)
            refuse();   // errors 7, 11 and 12
        advance();
        Expr *right = assignment();
        right->takeAt = right->end;
        Expr *e = node(Node::Assign);
        e->token = op;
        copy_record(*e, *left);
        e->lvalue = true;
        e->a = left;
        e->b = right;
        e->mayDeopt = left->mayDeopt || right->mayDeopt || !is_variable(*left);
        span(*e, *left, *right);
        return e;
    }

    Expr *binary(int minLevel) {
        Expr *left = unary();
        int ceiling = arith::kMultiplicative;
        bool head = true;
        for (;;) {
            const uint8_t op = peek();
            const int level = arith::binary_level(op);
            if (level < minLevel || level > ceiling)
                break;
            advance();
            left->takeAt = pos_;   // the left value is taken right after the operator
            Expr *right = binary(op == tok::kShiftRight ? arith::kMultiplicative : level);
            right->takeAt = right->end;
            Expr *e = node(Node::Binary);
            e->token = op;
            copy_record(*e, *left);
            e->callee = left->callee;
            e->lvalue = false;
            e->frameLevel = static_cast<uint8_t>(minLevel);
            e->opLevel = static_cast<uint8_t>(level);
            e->frameHead = head;
            e->scale = scale_of(left->type, left->level);
            if (op == '-' && left->level >= 1 && right->level >= 1) {
                if (left->level != right->level)
                    refuse();   // error 21
                e->type = kTypeInt;
                e->level = 0;
                e->difference = true;
            }
            e->a = left;
            e->b = right;
            e->mayDeopt = left->mayDeopt || right->mayDeopt;
            span(*e, *left, *right);
            left = e;
            head = false;
            ceiling = level;
        }
        if (head)
            tail(left, {Tail::Binary, static_cast<uint8_t>(minLevel)});
        return left;
    }

    Expr *unary() {
        Nesting nesting(depth_);
        const uint8_t op = peek();
        Node kind;
        switch (op) {
        case tok::kIncrement:
        case tok::kDecrement: kind = Node::PreStep; break;
        case '!': kind = Node::Not; break;
        case '-': kind = Node::Negate; break;
        case '*': kind = Node::Deref; break;
        case tok::kBitAnd: kind = Node::AddressOf; break;
        default: return postfix();
        }
        const uint32_t start = pos_;
        advance();
        Expr *operand = unary();
        operand->takeAt = operand->end;
        Expr *e = node(kind);
        e->token = op;
        e->a = operand;
        e->mayDeopt = operand->mayDeopt;
        e->start = start;
        e->end = operand->end;
        e->last = operand->last;
        switch (kind) {
        case Node::PreStep:
            if (!operand->lvalue || operand->type == kTypeFunction)
                refuse();   // errors 7 and 11
            copy_record(*e, *operand);
            e->lvalue = true;
            e->scale = op == tok::kIncrement ? scale_of(operand->type, operand->level)
                                             : -scale_of(operand->type, operand->level);
            e->mayDeopt = e->mayDeopt || !is_variable(*operand);
            break;
        case Node::Deref:
            if (operand->level < 1)
                refuse();   // error 21
            e->level = static_cast<uint8_t>(operand->level - 1);
            e->type = (operand->type == kTypeChar && e->level == 0) ? kTypeChar : kTypeInt;
            e->lvalue = true;
            e->width = (e->type == kTypeChar && e->level == 0) ? 1 : 4;
            break;
        case Node::AddressOf:
            if (!operand->lvalue)
                refuse();   // error 7
            break;
        default:
            break;
        }
        return e;
    }

    Expr *postfix() {
        Expr *v = primary();
        bool suffix = false;
        if (peek() == '(') {
            v = call(v);
            suffix = true;
        } else if (peek() == '[') {
            v = index(v);
            suffix = true;
        }
        const uint8_t op = peek();
        if (op == tok::kIncrement || op == tok::kDecrement) {
            if (!v->lvalue || v->type == kTypeFunction)
                refuse();   // errors 7 and 11
            advance();
            Expr *e = node(Node::PostStep);
            e->token = op;
            copy_record(*e, *v);
            e->lvalue = false;
            e->a = v;
            e->bare = !suffix;   // finishing a bare primary reads a suffix from the tokens
            e->scale = op == tok::kIncrement ? scale_of(v->type, v->level) : -scale_of(v->type, v->level);
            e->mayDeopt = v->mayDeopt || !is_variable(*v);
            e->start = v->start;
            e->end = e->close = pos_;
            e->last = e->closeLast = prev_;
            v->takeAt = pos_;
            return e;
        }
        if (!suffix)
            tail(v, {Tail::Postfix});
        return v;
    }

    Expr *call(Expr *callee) {
        // Only functions can be called (error 16), and only a function's own name is decoded.
        if (callee->type != kTypeFunction || callee->node != Node::Global)
            refuse();
        callee->takeAt = pos_;
        const uint32_t open = pos_;
        advance();
        std::vector<Expr *> args;
        if (peek() == ')') {
            advance();
        } else {
            for (;;) {
                Expr *arg = assignment();
                arg->takeAt = arg->end;
                args.push_back(arg);
                if (peek() != ',')
                    break;
                advance();
            }
            expect(')');
        }
        agree(open);   // skipped calls pass over their arguments by brackets
        if (args.size() > UINT16_MAX)
            refuse();
        Expr *e = node(Node::Call);
        e->args = f_->arguments.copy(args.data(), args.size());
        e->argc = static_cast<uint16_t>(args.size());
        e->a = callee;
        e->callee = callee->callee;
        e->expected = callee->expected;
        e->type = kTypeInt;
        e->mayDeopt = true;
        e->start = callee->start;
        e->end = e->close = pos_;
        e->last = e->closeLast = prev_;
        const size_t argc = e->argc;
        if (e->callee.kind == kKindScript) {
            const auto slot = in_.functions_.find(e->expected - in_.base_);
            if (slot != in_.functions_.end())
                e->target = slot->second.get();
        } else if (argc < e->callee.minArgs || argc > e->callee.maxArgs) {
            refuse();   // error 31
        }
        return e;
    }

    Expr *index(Expr *base) {
        advance();
        Expr *i = full_expression();
        expect(']');
        if (base->level < 1)
            refuse();   // error 9
        base->takeAt = pos_;
        Expr *e = node(Node::Index);
        e->a = base;
        e->b = i;
        e->type = base->type;
        e->level = static_cast<uint8_t>(base->level - 1);
        e->lvalue = true;
        e->width = e->scale = (e->type == kTypeChar && e->level == 0) ? 1 : 4;
        e->mayDeopt = base->mayDeopt || i->mayDeopt;
        e->start = base->start;
        e->end = e->close = pos_;
        e->last = e->closeLast = prev_;
        return e;
    }

    Expr *primary() {
        switch (peek()) {
        case '(': {
            const uint32_t start = pos_;
            advance();
            Expr *inner = assignment();
            expect(')');
            // The parentheses pass the record through: the node stands for both.
            tail(inner, {Tail::CloseParen});
            inner->start = start;
            inner->end = pos_;
            inner->last = prev_;
            return inner;
        }
        case tok::kConstant: {
            Expr *e = node(Node::Constant);
            e->k = static_cast<int32_t>(in_.info(pos_).value);
            leaf(e);
            return e;
        }
        case tok::kString: {
            Expr *e = node(Node::Constant);
            e->k = static_cast<int32_t>(in_.base_ + pos_ + 1);
            leaf(e);
            return e;
        }
        case tok::kIdentifier:
            return name();
        default:
            refuse();   // error 18
        }
    }

    static void copy_record(Expr &to, const Expr &from) {
        to.type = from.type;
        to.level = from.level;
        to.width = from.width;
        to.callee = from.callee;
    }
    static void span(Expr &e, const Expr &first, const Expr &second) {
        e.start = first.start;
        e.end = second.end;
        e.last = second.last;
    }

    // ---- statements ----
    Stmt *statement() {
        Nesting nesting(depth_);
        Stmt *s = peek() == '{' ? block() : simple_statement();
        s->end = pos_;
        s->last = prev_;
        return s;
    }

    // The body of an if, while or for. Skipping it tests the stop request where the skip parse
    // would (Run::skip finds those places in the tree).
    Stmt *body() { return statement(); }

    Stmt *block() {
        Stmt *s = statement_node(Statement::Block);
        Compound *c = compound(s);
        c->open = pos_;
        advance();
        const size_t outer = locals_.size();
        while (peek() == tok::kChar || peek() == tok::kInt)
            c->declarations.push_back(declaration(outer));
        std::vector<Stmt *> list;
        while (peek() != '}') {
            if (peek() == tok::kEnd)
                refuse();
            Stmt *child = statement();
            list.push_back(child);
            s->mayDeopt = s->mayDeopt || child->mayDeopt;
            s->mayStop = s->mayStop || child->mayStop;
            s->mayReturn = s->mayReturn || child->mayReturn;
        }
        for (const Declaration &d : c->declarations)
            s->mayDeopt = s->mayDeopt || d.mayDeopt;
        c->list = f_->statements.copy(list.data(), list.size());
        c->count = static_cast<uint32_t>(list.size());
        advance();
        agree(c->open);
        drop_locals(outer);
        s->end = pos_;
        s->last = prev_;
        return s;
    }

    Stmt *simple_statement() {
        switch (peek()) {
        case ';': {
            Stmt *s = statement_node(Statement::Empty);
            advance();
            return s;
        }
        case tok::kIf: return if_statement();
        case tok::kWhile: return while_statement();
        case tok::kFor: return for_statement();
        case tok::kBreak: {
            Stmt *s = statement_node(Statement::Break);
            advance();
            expect(';');
            s->mayStop = true;
            return s;
        }
        case tok::kReturn: {
            Stmt *s = statement_node(Statement::Return);
            advance();
            if (peek() != ';') {
                s->e = full_expression();
                s->mayDeopt = s->e->mayDeopt;
            }
            expect(';');
            s->mayStop = s->mayReturn = true;
            return s;
        }
        case '(':
        case '*':
        case tok::kIncrement:
        case tok::kDecrement:
        case tok::kIdentifier: {
            Stmt *s = statement_node(Statement::Expression);
            const size_t nodes = f_->exprs.size();
            flush_tails();
            const auto tailsMark = f_->tails.mark();
            s->e = full_expression();
            s->mayDeopt = s->e->mayDeopt;
            expect(';');
            if (fold(*s)) {
                // The statement keeps none of its nodes, nor their tails.
                tailNode_ = nullptr;
                tailSteps_.clear();
                f_->tails.rewind(tailsMark);
                f_->exprs.truncate(nodes);
            }
            return s;
        }
        default:
            refuse();   // error 18
        }
    }

    // An expression statement that changes a variable by a constant or a 4-byte local: `i++;`,
    // `a += 1;`, `x = y;`. Nothing in it can raise an error or hand over, so the statement keeps
    // only what its run needs.
    static bool fold(Stmt &s) {
        const Expr &e = *s.e;
        if (e.mayDeopt || !e.a || !is_variable(*e.a))
            return false;
        const Expr &t = *e.a;
        Update u{};
        u.target = t.k;
        u.width = t.width;
        u.global = t.node == Node::Global;
        u.after = e.end;
        if (e.node == Node::PreStep || e.node == Node::PostStep) {
            u.op = tok::kIncrement;
            u.operand = e.scale;
        } else if (e.node == Node::Assign && (e.token == '=' || e.token == tok::kAddAssign ||
                                              e.token == tok::kSubAssign || e.token == tok::kMulAssign)) {
            const Expr &r = *e.b;
            if (r.node == Node::Constant) {
                u.operand = r.k;
            } else if (r.node == Node::Local && r.width == 4) {
                u.operand = r.k;
                u.local = true;
            } else {
                return false;
            }
            u.op = e.token;
        } else {
            return false;
        }
        s.kind = Statement::Update;
        s.u = u;   // in the room of the expression's node, which the statement drops
        return true;
    }

    // The keyword, the parenthesised condition and the body of an if or a while.
    Stmt *condition_and_body(Statement kind) {
        Stmt *s = statement_node(kind);
        Compound *c = compound(s);
        advance();
        c->open = pos_;
        expect('(');
        s->e = full_expression();
        expect(')');
        agree(c->open);
        c->body = body();
        return s;
    }

    Stmt *if_statement() {
        Stmt *s = condition_and_body(Statement::If);
        Compound *c = s->c;
        if (peek() == tok::kElse) {
            advance();
            c->otherwise = body();
            // Executing an if takes every else clause; skipping one takes only the first.
            if (peek() == tok::kElse)
                refuse();
        }
        s->mayDeopt = s->e->mayDeopt || c->body->mayDeopt || (c->otherwise && c->otherwise->mayDeopt);
        s->mayStop = c->body->mayStop || (c->otherwise && c->otherwise->mayStop);
        s->mayReturn = c->body->mayReturn || (c->otherwise && c->otherwise->mayReturn);
        return s;
    }

    Stmt *while_statement() {
        Stmt *s = condition_and_body(Statement::While);
        s->mayDeopt = s->e->mayDeopt || s->c->body->mayDeopt;
        s->mayStop = s->mayReturn = s->c->body->mayReturn;   // the loop clears the break flag
        return s;
    }

    Stmt *for_statement() {
        Stmt *s = statement_node(Statement::For);
        Compound *c = compound(s);
        advance();
        c->open = pos_;
        expect('(');
        if (peek() != ';')
            c->init = full_expression();
        expect(';');
        c->condition = pos_;
        if (peek() != ';')
            s->e = full_expression();
        expect(';');
        c->stepAt = pos_;
        if (peek() != ')')
            c->step = full_expression();
        expect(')');
        agree(c->open);
        c->bodyAt = pos_;
        c->body = body();
        for (const Expr *e : {c->init, s->e, c->step})
            s->mayDeopt = s->mayDeopt || (e && e->mayDeopt);
        s->mayDeopt = s->mayDeopt || c->body->mayDeopt;
        s->mayStop = s->mayReturn = c->body->mayReturn;   // the loop clears the break flag
        return s;
    }

    // ---- declarations ----
    Declaration declaration(size_t blockFirst) {
        Declaration d;
        d.type = peek() == tok::kChar ? kTypeChar : kTypeInt;
        advance();
        bool unsized = false;
        for (;;) {
            Declarator item;
            item.type = d.type;
            item.unsizedBefore = unsized;
            while (peek() == '*') {
                advance();
                ++item.level;
            }
            if (peek() != tok::kIdentifier)
                refuse();   // error 16
            item.name = pos_;
            const uint32_t id = in_.info(pos_).value;
            if (const uint32_t same = innermost_local(id); same != kNoLocal && same >= blockFirst)
                refuse();   // error 3
            const size_t local = add_local(id, d.type, item.level);
            advance();
            item.bracket = pos_;
            if (peek() == '[') {
                advance();
                if (peek() == ']') {
                    advance();
                    item.form = Declarator::Form::Unsized;
                    unsized = true;
                    locals_[local].level = static_cast<uint8_t>(item.level + 1);
                } else {
                    item.form = Declarator::Form::Array;
                    item.size = full_expression();
                    expect(']');
                    locals_[local].level = static_cast<uint8_t>(item.level + 1);
                    if (peek() == '=') {
                        advance();
                        array_initialiser(item, locals_[local], unsized);
                    }
                }
            } else if (peek() == '=') {
                advance();
                item.form = Declarator::Form::Scalar;
                item.value = full_expression();
            }
            for (const Expr *e : {item.size, item.value})
                d.mayDeopt = d.mayDeopt || (e && e->mayDeopt);
            for (const Expr *e : item.list)
                d.mayDeopt = d.mayDeopt || e->mayDeopt;
            d.items.push_back(std::move(item));
            if (peek() != ',')
                break;
            advance();
        }
        if (unsized)
            refuse();   // error 8
        expect(';');
        return d;
    }

    void array_initialiser(Declarator &item, const Local &local, bool &unsized) {
        if (peek() == '{') {
            unsized = false;
            item.init = Declarator::Init::List;
            advance();
            for (;;) {
                item.list.push_back(full_expression());
                if (peek() != ',')
                    break;
                advance();
            }
            expect('}');
        } else if (peek() == tok::kString) {
            if (local.type != kTypeChar || local.level != 1)
                refuse();   // error 8
            item.init = Declarator::Init::String;
            item.string = pos_;
            advance();
        } else {
            item.init = Declarator::Init::Address;
            item.value = full_expression();
        }
    }

    uint32_t frameSize() const { return static_cast<uint32_t>(locals_.size()); }

    // ---- parameters ----
    void parameters() {
        expect('(');
        while (peek() != ')') {
            if (!f_->params.empty())
                expect(',');
            const uint8_t t = peek();
            if (t != tok::kChar && t != tok::kInt)
                refuse();   // error 22
            advance();
            Param p;
            p.type = t == tok::kChar ? kTypeChar : kTypeInt;
            while (peek() == '*') {
                advance();
                ++p.level;
            }
            if (peek() != tok::kIdentifier)
                refuse();   // error 16
            p.name = pos_;
            const uint32_t id = in_.info(pos_).value;
            if (innermost_local(id) != kNoLocal)
                refuse();   // error 3
            add_local(id, p.type, p.level);
            f_->params.push_back(p);
            advance();
        }
        advance();
    }

    Interpreter &in_;
    std::unique_ptr<Function> f_;
    uint32_t pos_ = 0, prev_ = 0;
    int depth_ = 0;
    std::vector<Local> locals_;
    std::unordered_map<uint32_t, uint32_t> innermost_;   // name id to its innermost local
    Expr *tailNode_ = nullptr;          // the node whose tails are being gathered
    std::vector<TailStep> tailSteps_;
};

// Whether the body of the definition at `definition` holds a while or a for, by its tokens alone
// (the decoder decides the rest).
bool Interpreter::body_has_loop(uint32_t definition) const {
    uint32_t depth = 0;
    for (uint32_t pos = definition; pos < size_;) {
        const uint8_t code = block_[pos];
        if (code == tok::kEnd)
            return false;
        if (code == '{') {
            ++depth;
        } else if (code == '}') {
            if (depth <= 1)
                return false;
            --depth;
        } else if ((code == tok::kWhile || code == tok::kFor) && depth > 0) {
            return true;
        }
        pos = tok::has_text(code) ? text_end(pos + 1) : pos + 1;
    }
    return false;
}

// The decoded body of the function whose '(' is at `definition`, or null: not in this mode, not
// while the instance's block is not the current range, not for positions that are no function
// definition of the load, not when the decoder refused the body, and in the tiered mode not at
// the first call of a body without a loop.
decoded::Function *Interpreter::decoded(uint32_t definition) {
    EngineState &e = engine();
    if (e.executionMode == ExecutionMode::Tokens || !loaded || indexDisabled_ || memory::current().owner != this)
        return nullptr;
    const auto found = functions_.find(definition);
    if (found == functions_.end())
        return nullptr;
    FunctionSlot &slot = *found->second;
    const bool debugging = debug_ != nullptr;
    if (slot.generation != codeGeneration_ && e.executionMode == ExecutionMode::Tiered &&
        slot.ranFromTokens != codeGeneration_ && !body_has_loop(definition)) {
        // Decoding costs more than running a body once from the tokens, and its tree outlives the
        // call: a body that may run only once waits for its second call.
        slot.ranFromTokens = codeGeneration_;
        return nullptr;
    }
    if (slot.generation != codeGeneration_ || slot.debugging != debugging) {
        // Decoded again after every change of the code, a bounded number of times: a script
        // that keeps rewriting itself runs from the tokens. A debug session starting or ending
        // needs other statement functions, and is no change of the code.
        constexpr uint32_t kMaxAttempts = 16;
        if (slot.current)
            slot.retired.push_back(std::move(slot.current));
        const bool sessionChanged = slot.debugging != debugging;
        slot.generation = codeGeneration_;
        slot.debugging = debugging;
        if (slot.attempts < kMaxAttempts) {
            if (!sessionChanged)
                ++slot.attempts;
            slot.current = Decoder(*this).function(definition);
            if (slot.current) {
                Run::choose(*slot.current, e.executionMode == ExecutionMode::Handover, debugging);
                Run::frame_image(*this, *slot.current);
                ++e.decodingCounts.bodies;
            }
        }
    }
    return slot.current.get();
}

} // namespace vtx
