// program_generator.cpp - well-formed VTX scripts (and, in the subset, their C translations).
//
// Every production is chosen through Choices, and choice 0 always picks the simplest one (a
// constant, the end of a statement list), so that a finite stream of choices makes a finite
// program. Pieces are built in both languages at once; in the Full dialect the C text is ignored.
#include "program_generator.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vtxgen {

uint32_t ByteChoices::below(uint32_t n) {
    if (n <= 1)
        return 0;
    uint32_t value = byte();
    if (n > 256)
        value = (value << 8) | byte();
    return value % n;
}

namespace {

// A piece of program, in the script and in C.
struct Code {
    std::string script, c;
};

Code operator+(Code a, const Code &b) {
    a.script += b.script;
    a.c += b.c;
    return a;
}
Code operator+(Code a, const std::string &text) { return a + Code{text, text}; }
Code operator+(const std::string &text, const Code &b) { return Code{text, text} + b; }

enum class Type { Int, Char };

struct Variable {
    std::string name;       // in the script
    std::string cName;      // in C (globals carry the program's prefix)
    Type type = Type::Int;
    int size = 0;           // arrays: the element count, a power of two; 0 for scalars
    bool pointer = false;   // Full dialect: an int or char pointer
    bool writable = true;   // loop counters are not written by other statements
};

struct Function {
    std::string name, cName;
    int arity = 0;
};

constexpr int kMaxDepth = 4;           // expression depth
constexpr int kMaxLoopNesting = 2;
const char *const kStrings[] = {"hello", "a<b>c</b>", "12345", "", "x=\\\"1\\\"", "\\x7f\\t%d"};

class Generator {
public:
    Generator(Choices &choices, Dialect dialect, std::string prefix)
        : ch_(choices), full_(dialect == Dialect::Full), prefix_(std::move(prefix)) {}

    Program run() {
        Code program;
        program = program + globals(1 + ch_.below(4));
        const int functions = static_cast<int>(ch_.below(4));
        for (int i = 0; i < functions; ++i) {
            program = program + function(i);
            if (full_ && ch_.one_in(2))
                program = program + globals(1);   // initialisers may call the functions so far
        }
        program = program + main_function();
        return {program.script, program.c};
    }

private:
    // ---- names and values ----

    uint32_t number() { return (ch_.below(65536) << 16) | ch_.below(65536); }

    Code constant() {
        switch (ch_.below(full_ ? 5 : 4)) {
        case 0: return small_constant();
        case 1: {
            const std::string text = std::to_string(number() & 0x7FFFFFFFu);   // C reads it as an int
            return {text, text};
        }
        case 2: {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08x", number());
            return {hex, std::string("((int)") + hex + "u)"};
        }
        case 3: {
            const std::string letter = std::string("'") + static_cast<char>('a' + ch_.below(26)) + "'";
            return {letter, letter};
        }
        default:
            return string_literal();
        }
    }
    Code small_constant() {
        const std::string text = std::to_string(ch_.below(10));
        return {text, text};
    }
    Code string_literal() {
        const std::string text = std::string("\"") + kStrings[ch_.below(std::size(kStrings))] + "\"";
        return {text, text};
    }

    // The variables an expression may read (scalars, or arrays and pointers when `arrays`).
    std::vector<const Variable *> visible(bool arrays, bool writableOnly = false) const {
        std::vector<const Variable *> found;
        for (const std::vector<Variable> *scope : {&globals_, &locals_})
            for (const Variable &v : *scope) {
                if (writableOnly && (!v.writable || (!full_ && inFunction_ && scope == &globals_)))
                    continue;
                if ((v.size > 0 || v.pointer) == arrays)
                    found.push_back(&v);
            }
        return found;
    }
    const Variable *pick(const std::vector<const Variable *> &from) {
        return from.empty() ? nullptr : from[ch_.below(static_cast<uint32_t>(from.size()))];
    }
    static Code name_of(const Variable &v) { return {v.name, v.cName}; }

    // ---- expressions ----

    Code expr(int depth) {
        if (depth <= 0)
            return leaf();
        switch (ch_.below(full_ ? 10 : 7)) {
        case 0: return leaf();
        case 1:
        case 2:
        case 3: return binary(depth);
        case 4: return unary(depth);
        case 5: return call(depth);
        case 6: return element(depth);
        case 7: return increment(depth);
        case 8: return intrinsic(depth);
        default: return "(" + lvalue(depth) + " = " + expr(depth - 1) + ")";
        }
    }

    Code leaf() {
        if (ch_.one_in(2))
            if (const Variable *v = pick(visible(false)))
                return name_of(*v);
        return constant();
    }

    Code binary(int depth) {
        static const char *const kOperators[] = {"+",  "-",  "*", "&",  "|",  "^",  "==", "!=", "<",
                                                 ">",  "<=", ">=", "&&", "||", "/",  "%",  "<<", ">>"};
        const std::string op = kOperators[ch_.below(std::size(kOperators))];
        const Code a = expr(depth - 1), b = expr(depth - 1);
        if (full_ && ch_.one_in(3))   // unparenthesised: right grouping and the >> rule take part
            return a + " " + op + " " + b;
        if (op == "/" || op == "%") {
            // A divisor of 1..256: never 0, and never -1 under -2147483648.
            const Code divisor = full_ && ch_.one_in(4) ? b : "(((" + b + ") & 255) + 1)";
            return "(" + a + " " + op + " " + divisor + ")";
        }
        if (op == "<<" || op == ">>") {
            // The script shifts as an unsigned value would, and shifts of 32 or more give 0.
            const Code count = full_ && ch_.one_in(4) ? b : "((" + b + ") & 31)";
            Code shifted = "(" + a + " " + op + " " + count + ")";
            shifted.c = "((int)((unsigned)(" + a.c + ") " + op + " " + count.c + "))";
            return shifted;
        }
        return "(" + a + " " + op + " " + b + ")";
    }

    Code unary(int depth) {
        const Code a = expr(depth - 1);
        if (full_ && ch_.one_in(3)) {
            const Variable *pointer = pick(visible(true));
            if (pointer && pointer->pointer && ch_.one_in(2))
                return "*" + name_of(*pointer);
            return "&" + lvalue(depth);
        }
        return (ch_.one_in(2) ? "(-(" : "(!(") + a + "))";
    }

    Code call(int depth) {
        // A function called while the break flag is set runs none of its statements and gives
        // whatever was returned last: C cannot follow that, so such calls are made as statements.
        if (functions_.empty() || (flagged_ && !full_))
            return leaf();
        const Function &f = functions_[ch_.below(static_cast<uint32_t>(functions_.size()))];
        Code code{f.name + "(", f.cName + "("};
        for (int i = 0; i < f.arity; ++i)
            code = code + (i ? ", " : "") + expr(depth - 1);
        return code + ")";
    }

    Code element(int depth) {
        const Variable *array = pick(visible(true));
        if (!array || (array->pointer && !full_))
            return leaf();
        return element_of(*array, depth);
    }

    Code element_of(const Variable &variable, int depth) {
        const Variable *array = &variable;
        // Pointers point at 4 elements at least; an index left unmasked may leave the block (error 21).
        const int last = array->pointer ? 3 : array->size - 1;
        if (full_ && ch_.one_in(8))
            return name_of(*array) + "[" + expr(depth - 1) + "]";
        return name_of(*array) + "[((" + expr(depth - 1) + ") & " + std::to_string(last) + ")]";
    }

    // Full dialect only.
    Code increment(int depth) {
        const Code target = lvalue(depth);
        switch (ch_.below(4)) {
        case 0: return "++" + target;
        case 1: return "--" + target;
        case 2: return target + "++";
        default: return target + "--";
        }
    }

    Code intrinsic(int depth) {
        const Variable *text = pick(visible(true));
        const Code buffer = text ? name_of(*text) : string_literal();
        switch (ch_.below(8)) {
        case 0: return "slen(" + buffer + ")";
        case 1: return "atoi(" + buffer + ")";
        case 2: return "scpy(" + buffer + ", " + string_literal() + ")";
        case 3: return "itoa(" + expr(depth - 1) + ", " + buffer + ", " + small_constant() + ")";
        case 4: return "mset(" + buffer + ", " + expr(depth - 1) + ", " + small_constant() + ")";
        case 5: return "scmp(" + buffer + ", " + string_literal() + ")";
        case 6: return "ccrc(16, 4129, 65535, 0, " + buffer + ", " + small_constant() + ")";
        default: return "tcpc(1, 2, " + expr(depth - 1) + ")";
        }
    }

    // Something that can be assigned to: a scalar, an array element, or (Full) through a pointer.
    Code lvalue(int depth) {
        if (full_ && ch_.one_in(3)) {
            const Variable *array = pick(visible(true, true));
            if (array && array->pointer && ch_.one_in(2))
                return "*" + name_of(*array);
            if (array)
                return element_of(*array, depth);
        }
        if (const Variable *v = pick(visible(false, true)))
            return name_of(*v);
        return {"x", "x"};   // main's and every function's first local
    }

    // ---- statements ----

    // Statements while the budget lasts: up to 4 in a nested block, more at a function's top level.
    Code statements(int nesting, int loops) {
        Code code;
        const int most = nesting == 0 ? 40 : 4;
        const uint32_t goOn = nesting == 0 ? 8 : 3;   // each statement is followed by another with (n-1)/n
        for (int n = 0; n < most && budget_ > 0 && ch_.below(goOn) != 0; ++n) {
            // A block runs no further statement once the break flag is set.
            flagged_ = false;
            Code s = statement(nesting, loops);
            s.c = "if (!brk_) {\n" + s.c + "}\n";
            code = code + s;
        }
        return code;
    }

    // A block, sometimes with a declaration: its initialiser runs even when the block is entered
    // with the break flag set (in the Full dialect a call there clears the flag).
    Code block(int nesting, int loops) {
        const bool flagged = flagged_;
        const int breaks = breaks_;
        const size_t outer = locals_.size();
        Code code{"{\n", "{\n"};
        if (ch_.one_in(3)) {
            const std::string name = "t" + std::to_string(nesting);
            code = code + "int " + name + " = " + expr(2) + ";\n";
            locals_.push_back({name, name});
        }
        code = code + statements(nesting + 1, loops) + "}\n";
        locals_.resize(outer);
        flagged_ = flagged || breaks_ != breaks;
        return code;
    }

    // A loop or if body: a braced block, or (when `bare` is allowed) a single statement.
    Code body(int nesting, int loops, bool bare = true) {
        if (bare && ch_.one_in(2)) {
            Code s = statement(nesting, loops, true);
            s.c = "{\n" + s.c + "}\n";
            return s;
        }
        return block(nesting, loops);
    }

    // `bare`: the statement is the body of a loop or an if, which may be passed over as skipped
    // code, where an if takes only one else.
    Code statement(int nesting, int loops, bool bare = false) {
        --budget_;
        const int depth = 1 + static_cast<int>(ch_.below(kMaxDepth));
        switch (ch_.below(full_ ? 11 : 9)) {
        case 0:
        case 1: return assignment(depth);
        case 2: return compound(depth);
        case 3: return store(depth);
        case 4:
            if (inFunction_ && !full_)
                return "if (" + expr(depth) + ") return " + expr(depth) + ";\n";
            return print(depth);
        case 5: {
            const Code condition = expr(depth);
            if (nesting >= 3 || !ch_.one_in(2))
                return "if (" + condition + ") " + body(nesting, loops);
            if (ch_.one_in(2) && (full_ || !bare))   // often false, so that the else clauses run
                return chain(ch_.one_in(2) ? Code{"0", "0"} : condition, nesting, loops);
            // A then-part followed by else is braced: an if inside it would take the else.
            return "if (" + condition + ") " + body(nesting, loops, false) + "else " + body(nesting, loops);
        }
        case 6: return loop(nesting, loops, bare);
        case 7:
            if (loops > 0) {
                if (full_ && ch_.one_in(2))
                    return break_statement();
                const Code condition = expr(depth);
                return "if (" + condition + ") " + break_statement();
            }
            return assignment(depth);
        case 8: return nesting < 3 ? block(nesting, loops) : assignment(depth);
        case 9: return "return " + expr(depth) + ";\n";
        default: return "(" + expr(depth) + ");\n";   // a statement cannot start with every operand
        }
    }

    Code assignment(int depth) { return lvalue(depth) + " = " + expr(depth) + ";\n"; }

    Code break_statement() {
        flagged_ = true;
        ++breaks_;
        return {"break;\n", "brk_ = 1;\n"};
    }

    // A call whose value is not used: made with the break flag set, it clears the flag.
    Code call_statement(int depth) {
        if (functions_.empty())
            return assignment(depth);
        const Function &f = functions_[ch_.below(static_cast<uint32_t>(functions_.size()))];
        Code code{f.name + "(", "(void)" + f.cName + "("};
        const bool flagged = flagged_;
        flagged_ = flagged_ || !full_;   // no call in the arguments (C-agreeing)
        for (int i = 0; i < f.arity; ++i)
            code = code + (i ? ", " : "") + expr(depth - 1);
        flagged_ = flagged;
        return code + Code{");\n", ");\nbrk_ = 0;\n"};
    }

    // `if` with several else clauses. A running if runs every else clause in turn until one
    // returns, a break in one included: the clauses after it run with the break flag set, where
    // a block runs none of its statements and a call clears the flag. In C the clauses are one
    // block and the flag is the variable brk_.
    Code chain(const Code &condition, int nesting, int loops) {
        const Code then = clause(nesting, loops, false);
        Code code{"if (" + condition.script + ") " + then.script, "if (" + condition.c + ") {\n" + then.c + "} else {\n"};
        const int elses = 2 + static_cast<int>(ch_.below(3));
        for (int i = 0; i < elses; ++i) {
            const bool breakFirst = i == 0 && (loops > 0 || full_) && ch_.one_in(2);
            const Code c = breakFirst ? break_statement() : clause(nesting, loops, i + 1 == elses);
            code.script += "else " + c.script;
            code.c += c.c;
        }
        code.c += "}\n";
        return code;
    }

    // One clause of such an if: every statement form. An if or a loop stands only last (C-agreeing),
    // since skipped it would take the else clauses that follow it.
    Code clause(int nesting, int loops, bool last) {
        --budget_;
        const int depth = 1 + static_cast<int>(ch_.below(kMaxDepth));
        if (flagged_ && ch_.one_in(2)) {
            // Its value too (the Full dialect): the value of the last return made anywhere.
            if (full_ && ch_.one_in(2) && !functions_.empty())
                return "prtf(\"%d\\n\", " + call(depth) + ");\n";
            return call_statement(depth);
        }
        switch (ch_.below(9)) {
        case 0:
            if (loops > 0 || full_)
                return break_statement();
            return assignment(depth);
        case 1:
            if (inFunction_ || full_)
                return "return " + expr(depth) + ";\n";
            return {"return;\n", "return;\n"};
        case 2: return call_statement(depth);
        case 3: return {";\n", ";\n"};
        case 4: return nesting < 3 ? block(nesting, loops) : compound(depth);
        case 5: return full_ && ch_.one_in(2) ? increment(depth) + ";\n" : compound(depth);
        case 6:
            if (inFunction_ && !full_)
                return assignment(depth);
            return print(depth);
        default:
            if (last || full_) {
                Code s = statement(nesting + 1, loops, true);
                s.c = "{\n" + s.c + "}\n";
                return s;
            }
            return assignment(depth);
        }
    }

    Code compound(int depth) {
        static const char *const kOperators[] = {"+=", "-=", "*=", "/=", "%="};
        const std::string op = kOperators[ch_.below(std::size(kOperators))];
        Code right = expr(depth);
        if ((op == "/=" || op == "%=") && !(full_ && ch_.one_in(4)))
            right = "(((" + right + ") & 255) + 1)";
        return lvalue(depth) + " " + op + " " + right + ";\n";
    }

    Code store(int depth) {
        const Variable *array = pick(visible(true, true));
        if (!array || (!full_ && (array->pointer || inFunction_)))
            return assignment(depth);
        if (full_ && array->pointer && ch_.one_in(2)) {
            const Variable *target = pick(visible(true));
            return name_of(*array) + " = " + name_of(*target) + (ch_.one_in(2) ? "" : " + " + small_constant().script) +
                   ";\n";
        }
        return element(depth + 1) + " = " + expr(depth) + ";\n";
    }

    Code print(int depth) {
        if (full_ && ch_.one_in(2)) {
            const Variable *text = pick(visible(true));
            const Code s = text ? name_of(*text) : string_literal();
            return "prtf(\"%c %x %s|\", " + expr(depth) + ", " + expr(depth) + ", " + s + ");\n";
        }
        const Code value = expr(depth);
        return {"prtf(\"%d\\n\", " + value.script + ");\n", "printf(\"%d\\n\", " + value.c + ");\n"};
    }

    Code loop(int nesting, int loops, bool bare) {
        if (loops >= kMaxLoopNesting || loops >= static_cast<int>(counters_.size()))
            return assignment(2);
        const Code counter = name_of(counters_[static_cast<size_t>(loops)]);
        const std::string limit = std::to_string(1 + ch_.below(full_ ? 3 : 6));
        if (full_ && ch_.one_in(16))   // ended only by a break, a return or the step budget
            return "while (1) " + body(nesting, loops + 1);
        // A loop clears the break flag when it starts and when it ends, and ends after a body
        // that leaves the flag set.
        const bool flagged = flagged_;
        flagged_ = false;
        Code code;
        if (ch_.one_in(2)) {
            const Code header = "for (" + counter + " = 0; " + counter + " < " + limit + "; " + counter + "++) ";
            const Code loopBody = body(nesting, loops + 1);
            code = {header.script + loopBody.script,
                    "brk_ = 0;\n" + header.c + "{\n" + loopBody.c + "if (brk_) break;\n}\nbrk_ = 0;\n"};
        } else {
            const Code start = counter + " = 0;\n";
            const Code condition = "while (" + counter + " < " + limit + ") ";
            const Code inner = statements(nesting + 1, loops + 1);
            Code step = counter + "++;\n";
            step.c = "if (!brk_) {\n" + step.c + "}\n";
            code = {start.script + condition.script + "{\n" + inner.script + step.script + "}\n",
                    start.c + "brk_ = 0;\n" + condition.c + "{\n{\n" + inner.c + step.c + "}\nif (brk_) break;\n}\nbrk_ = 0;\n"};
            // Two statements: as the body of a loop or an if they are one block.
            if (bare)
                code = {"{\n" + code.script + "}\n",
                        "{\nif (!brk_) {\n" + start.c + "}\nif (!brk_) {\n" + code.c.substr(start.c.size()) + "}\n}\n"};
        }
        flagged_ = flagged;
        return code;
    }

    // ---- declarations ----

    Code globals(int count) {
        Code code;
        for (int i = 0; i < count; ++i) {
            const std::string name = "g" + std::to_string(globals_.size());
            Variable v{name, prefix_ + "_" + name};
            const uint32_t kind = ch_.below(full_ ? 6 : 3);
            if (kind == 1 || kind == 4) {
                v.size = 4 << ch_.below(3);
                v.type = kind == 4 ? Type::Char : Type::Int;
                const std::string type = kind == 4 ? "char " : "int ";
                code = code + Code{type + name + "[" + std::to_string(v.size) + "]",
                                   "static int " + v.cName + "[" + std::to_string(v.size) + "]"};
                if (kind == 4 && ch_.one_in(2))
                    code = code + Code{" = \"abc\"", ""};
            } else if (kind == 5) {
                // A pointer at an array declared before (initialisers are full expressions), else
                // a null pointer.
                v.pointer = true;
                const Variable *array = nullptr;
                for (const Variable &g : globals_)
                    if (g.size > 0 && ch_.one_in(2))
                        array = &g;
                code = code + Code{(ch_.one_in(2) ? "char *" : "int *") + name + (array ? " = " + array->name : ""), ""};
            } else {
                v.type = kind == 3 ? Type::Char : Type::Int;
                // Initialisers are constants in C; the script's may call the functions so far.
                const Code value = full_ && !functions_.empty() && ch_.one_in(2) ? call(2) : constant_for_c();
                code = code + Code{(kind == 3 ? "char " : "int ") + name, "static int " + v.cName} + " = " + value;
            }
            code = code + ";\n";
            globals_.push_back(v);
        }
        return code;
    }

    // A constant C accepts in a file-scope initialiser.
    Code constant_for_c() {
        Code value = constant();
        if (value.script[0] == '"')
            return small_constant();
        return value;
    }

    Code function(int index) {
        const std::string name = "f" + std::to_string(index);
        const int arity = static_cast<int>(ch_.below(4));
        inFunction_ = true;
        locals_.clear();
        Code code{name + "(", "static int " + prefix_ + "_" + name + "("};
        for (int i = 0; i < arity; ++i) {
            const std::string parameter(1, static_cast<char>('a' + i));
            code = code + (i ? ", " : "") + "int " + parameter;
            locals_.push_back({parameter, parameter});
        }
        code = code + ") {\n" + Code{"", "int brk_ = 0;\n"} + local_declarations({"x", "y", "k"}, 1);
        budget_ = 12;
        flagged_ = false;
        code = code + statements(0, 0);
        flagged_ = false;
        code = code + "return " + expr(2) + ";\n}\n";
        // Declared after its body: a function calls only those defined before it (no recursion in
        // the C-agreeing subset; the Full dialect may call itself through a global's initialiser).
        functions_.push_back({name, prefix_ + "_" + name, arity});
        inFunction_ = false;
        locals_.clear();
        return code;
    }

    // `int NAMES;` with every name set to 0 (C leaves locals undefined), the last `counters` names
    // kept for loops; the Full dialect adds a char, pointers and a local array (not cleared).
    Code local_declarations(const std::vector<std::string> &names, size_t counters) {
        Code code{"int ", "int "};
        Code init;
        counters_.clear();
        for (size_t i = 0; i < names.size(); ++i) {
            code = code + (i ? ", " : "") + names[i];
            init = init + names[i] + " = 0;\n";
            locals_.push_back({names[i], names[i]});
            if (i + counters >= names.size())
                locals_.back().writable = false;   // a loop that rewrites its counter may not end
        }
        for (size_t i = names.size() - counters; i < names.size(); ++i)
            counters_.push_back(locals_[locals_.size() - names.size() + i]);
        code = code + ";\n";
        if (full_) {
            code = code + Code{"char ch, *q; int *p, la[4];\n", ""};
            locals_.push_back({"ch", "", Type::Char});
            locals_.push_back({"q", "", Type::Char, 0, true});
            locals_.push_back({"p", "", Type::Int, 0, true});
            locals_.push_back({"la", "", Type::Int, 4});
            init = init + Code{"q = \"text\";\np = la;\n", ""};
        }
        return code + init;
    }

    Code main_function() {
        locals_.clear();
        Code code{"main() {\n", "void " + prefix_ + "_main(void) {\nint brk_ = 0;\n"};
        code = code + local_declarations({"x", "y", "z", "i", "j"}, 2);
        budget_ = 40;
        flagged_ = false;
        code = code + statements(0, 0);
        flagged_ = false;
        // The final state shows: what every function gives, every scalar and the first element of
        // every array.
        for (const Function &f : functions_) {
            Code value{f.name + "(", f.cName + "("};
            for (int i = 0; i < f.arity; ++i)
                value = value + (i ? ", " : "") + expr(1);
            value = value + ")";
            code = code + Code{"prtf(\"%d\\n\", " + value.script + ");\n", "printf(\"%d\\n\", " + value.c + ");\n"};
        }
        for (const Variable &v : globals_) {
            if (v.pointer)
                continue;
            const Code value = v.size ? name_of(v) + "[0]" : name_of(v);
            Code line = "prtf(\"%d\\n\", " + value + ");\n";
            line.c = "printf(\"%d\\n\", " + value.c + ");\n";
            code = code + line;
        }
        Code last = Code{"prtf(\"%d %d %d\\n\", x, y, z);\n", "printf(\"%d %d %d\\n\", x, y, z);\n"};
        return code + last + "}\n";
    }

    Choices &ch_;
    bool full_;
    std::string prefix_;
    std::vector<Variable> globals_, locals_;
    std::vector<Variable> counters_;    // the loop counters of the function being made, outermost first
    std::vector<Function> functions_;   // defined so far
    bool inFunction_ = false;
    int budget_ = 0;                    // statements left in the function being made
    bool flagged_ = false;              // the break flag may be set where the next statement runs
    int breaks_ = 0;                    // breaks made so far
};

} // namespace

Program generate(Choices &choices, Dialect dialect, const std::string &prefix) {
    return Generator(choices, dialect, prefix).run();
}

} // namespace vtxgen
