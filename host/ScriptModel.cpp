// ScriptModel.cpp - the walk over the engine's tokens that finds declarations, scopes and uses,
// and the engine's check for the errors.
#include "ScriptModel.h"

#include "LibraryBinding.h"
#include "LibraryFunctions.h"
#include "ScriptCheck.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <tuple>
#include <unordered_map>

namespace vtxhost {

namespace {

constexpr uint8_t kIdentifier = 'I';
constexpr uint8_t kConstant = 'C';
constexpr uint8_t kString = 'S';
constexpr uint8_t kChar = 'c';
constexpr uint8_t kInt = 'l';

bool isKeywordCode(uint8_t code) {
    return code == 'b' || code == 'c' || code == 'e' || code == 'f' || code == 'i' || code == 'l' || code == 'r' ||
           code == 'w';
}

// One token the walk reads: the scanner's refused words and the debug marks are not among them.
struct Tok {
    uint8_t code;
    std::size_t offset;
    std::size_t length;
};

// Offsets where each line starts.
std::vector<std::size_t> lineStartsOf(std::string_view text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            starts.push_back(i + 1);
    return starts;
}

// The value of a constant as written (decimal, 0x, or a character literal of plain characters),
// for an array's length; -1 for anything else.
long long constantValue(std::string_view word) {
    if (word.size() >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        long long value = 0;
        for (char c : word.substr(2)) {
            const int digit = std::isxdigit(static_cast<unsigned char>(c)) == 0 ? -1
                              : c <= '9'                                       ? c - '0'
                                                                               : (c | 0x20) - 'a' + 10;
            if (digit < 0 || value > (1LL << 31))
                return -1;
            value = value * 16 + digit;
        }
        return value;
    }
    if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string_view::npos)
        return -1;
    return std::stoll(std::string(word));
}

} // namespace

bool IsKeyword(std::string_view word) {
    static const std::string_view kKeywords[] = {"break", "char", "else", "for", "if", "int", "return", "while"};
    return std::find(std::begin(kKeywords), std::end(kKeywords), word) != std::end(kKeywords);
}

// Walks the tokens in two passes, as the engine's load and check do: the top level first, so that
// every function and global is known, then each function's parameters and body.
class ScriptWalk {
public:
    ScriptWalk(std::string_view text, ScriptModel &model) : text_(text), m_(model) {}

    void run() {
        m_.lineStarts_ = lineStartsOf(text_);
        scan();
        topLevel();
        for (const Definition &definition : definitions_)
            functionBody(definition);
        finishUses();
    }

private:
    struct Definition {
        int symbol;
        std::size_t open;      // the "(" of the parameter list
        std::size_t end;       // one past the body's last token
    };

    // ---- tokens ----

    void scan() {
        // Scripts have fewer tokens than half their bytes; a text with more is scanned again
        // with room for every token.
        std::vector<VtxSourceToken> raw(text_.size() / 2 + 16);
        int32_t count = 0;
        const auto scanInto = [&] {
            return Library().VTX_ScanSource &&
                   Library().VTX_ScanSource(text_.data(), static_cast<int32_t>(text_.size()), raw.data(),
                                            static_cast<int32_t>(raw.size()), &count) == 0;
        };
        if (!scanInto())
            return;
        if (static_cast<std::size_t>(count) > raw.size()) {
            raw.resize(static_cast<std::size_t>(count));
            if (!scanInto())
                return;
        }
        raw.resize(static_cast<std::size_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(raw.size()))));
        m_.tokens_.reserve(raw.size());
        toks_.reserve(raw.size());
        for (const VtxSourceToken &t : raw) {
            const auto offset = static_cast<std::size_t>(t.offset);
            const auto length = static_cast<std::size_t>(t.length);
            const auto code = static_cast<uint8_t>(t.code);
            if (t.offset < 0 || t.length < 0 || offset > text_.size() || length > text_.size() - offset)
                continue;   // the walk reads only inside the text, whatever a library hands it
            ScriptModel::TokenKind kind = ScriptModel::TokenKind::Operator;
            if (t.code == 0)
                kind = ScriptModel::TokenKind::Refused;
            else if (t.code == VTX_TOKEN_DEBUG_MARK)
                kind = ScriptModel::TokenKind::DebugMark;
            else if (code == kIdentifier)
                kind = ScriptModel::TokenKind::Identifier;
            else if (code == kConstant)
                kind = ScriptModel::TokenKind::Number;
            else if (code == kString)
                kind = ScriptModel::TokenKind::String;
            else if (isKeywordCode(code))
                kind = ScriptModel::TokenKind::Keyword;
            m_.tokens_.push_back({kind, range(offset, length)});
            if (t.code == 0) {
                refused_.push_back({offset, length, t.error});
                continue;
            }
            if (t.code != VTX_TOKEN_DEBUG_MARK)
                toks_.push_back({code, offset, length});
        }
    }

    SourceRange range(std::size_t offset, std::size_t length) const {
        const auto after = std::upper_bound(m_.lineStarts_.begin(), m_.lineStarts_.end(), offset);
        const auto line = static_cast<int>(after - m_.lineStarts_.begin());
        return {line, static_cast<int>(offset - *std::prev(after)) + 1, static_cast<int>(length)};
    }

    uint8_t code(std::size_t i) const { return i < toks_.size() ? toks_[i].code : 0; }
    std::string_view word(std::size_t i) const { return text_.substr(toks_[i].offset, toks_[i].length); }
    std::size_t offsetAt(std::size_t i) const { return i < toks_.size() ? toks_[i].offset : text_.size(); }
    std::size_t endOffsetAt(std::size_t i) const {
        return i < toks_.size() ? toks_[i].offset + toks_[i].length : text_.size();
    }

    // The index after the bracket that closes the one at i (or `limit`).
    std::size_t skipBracketed(std::size_t i, uint8_t open, uint8_t close, std::size_t limit) const {
        int depth = 0;
        for (; i < limit; ++i) {
            if (code(i) == open)
                ++depth;
            else if (code(i) == close && --depth == 0)
                return i + 1;
        }
        return limit;
    }

    // ---- symbols ----

    int addSymbol(Symbol symbol, std::size_t nameToken, std::size_t extentFrom, std::size_t extentTo, int scope) {
        symbol.name = std::string(word(nameToken));
        symbol.declaration = range(toks_[nameToken].offset, toks_[nameToken].length);
        const int index = static_cast<int>(m_.symbols_.size());
        m_.symbols_.push_back(std::move(symbol));
        m_.extents_.push_back({extentFrom, extentTo});
        m_.scopes_.push_back(scope);
        addUse(index, nameToken, true);
        return index;
    }

    void addUse(int symbol, std::size_t i, bool declaration) {
        m_.uses_.push_back({symbol, range(toks_[i].offset, toks_[i].length), declaration});
        m_.useOffsets_.push_back(toks_[i].offset);
    }

    int newScope(int parent) {
        m_.scopeParents_.push_back(parent);
        return static_cast<int>(m_.scopeParents_.size()) - 1;
    }

    // The symbol a name reaches from the innermost open scope outwards, or -1.
    int lookup(std::string_view name) const {
        for (auto scope = open_.rbegin(); scope != open_.rend(); ++scope) {
            const auto found = scope->find(name);
            if (found != scope->end())
                return found->second;
        }
        return -1;
    }

    void use(std::size_t i) {
        const int symbol = lookup(word(i));
        if (symbol >= 0)
            addUse(symbol, i, false);
    }

    // ---- the top level ----

    void topLevel() {
        open_.assign(1, {});
        m_.scopeParents_.assign(1, -1);   // scope 0: the globals and the functions
        std::size_t i = 0;
        while (i < toks_.size()) {
            if (code(i) == kChar || code(i) == kInt)
                i = declaration(i, 0, text_.size() + 1, SymbolKind::Global, -1, toks_.size());
            else if (code(i) == kIdentifier && code(i + 1) == '(')
                i = definition(i);
            else
                ++i;   // the check reports what starts nothing here; the walk goes on
        }
    }

    std::size_t definition(std::size_t nameToken) {
        const std::size_t open = nameToken + 1;
        std::size_t i = skipBracketed(open, '(', ')', toks_.size());
        std::size_t end = i;
        if (code(i) == '{')
            end = bodyEnd(i);
        Symbol function;
        function.kind = SymbolKind::Function;
        function.type = "int";
        const int index = addSymbol(function, nameToken, 0, text_.size() + 1, 0);
        m_.symbols_[static_cast<std::size_t>(index)].scopeFirstLine = range(toks_[nameToken].offset, 0).line;
        m_.symbols_[static_cast<std::size_t>(index)].scopeLastLine = range(offsetAt(end - 1), 0).line;
        open_.back()[m_.symbols_[static_cast<std::size_t>(index)].name] = index;
        definitions_.push_back({index, open, end});
        return end;
    }

    // The end of a body that starts at i: its closing brace, or, when braces are missing, the next
    // definition that starts a line (a name in the first column followed by "(...) {"), so that a
    // body left open does not swallow the functions after it.
    std::size_t bodyEnd(std::size_t i) const {
        int depth = 0;
        for (std::size_t at = i; at < toks_.size(); ++at) {
            if (code(at) == '{')
                ++depth;
            else if (code(at) == '}' && --depth == 0)
                return at + 1;
            else if (at > i && code(at) == kIdentifier && code(at + 1) == '(' && startsLine(at)) {
                const std::size_t after = skipBracketed(at + 1, '(', ')', toks_.size());
                if (code(after) == '{')
                    return at;
            }
        }
        return toks_.size();
    }

    bool startsLine(std::size_t i) const {
        const std::size_t offset = toks_[i].offset;
        return offset == 0 || text_[offset - 1] == '\n';
    }

    // `char` or `int`, declarators, ";". Returns the index after the declaration; stops early (for
    // the next statement to be read) where the text does not go on as a declaration.
    std::size_t declaration(std::size_t i, int scope, std::size_t extentTo, SymbolKind kind, int function,
                            std::size_t limit) {
        const std::string type = code(i) == kChar ? "char" : "int";
        ++i;
        for (;;) {
            int level = 0;
            while (i < limit && code(i) == '*') {
                ++level;
                ++i;
            }
            if (i >= limit || code(i) != kIdentifier)
                return i;
            const std::size_t nameToken = i++;
            Symbol symbol;
            symbol.kind = kind;
            symbol.type = type;
            symbol.pointerLevel = level;
            symbol.function = function;
            std::string dimension;
            if (code(i) == '[' && i < limit) {
                const std::size_t close = skipBracketed(i, '[', ']', limit);
                const std::size_t inner = close - 1;
                if (inner == i + 2 && code(i + 1) == kConstant)
                    symbol.arrayLength = static_cast<int>(std::max(0LL, constantValue(word(i + 1))));
                else
                    symbol.arrayLength = 0;
                if (code(inner) == ']' && inner > i + 1)
                    dimension = std::string(text_.substr(toks_[i + 1].offset, endOffsetAt(inner - 1) - toks_[i + 1].offset));
                for (std::size_t at = i + 1; at < inner; ++at)
                    if (code(at) == kIdentifier)
                        use(at);
                i = close;
            }
            symbol.declarationText = type + " " + std::string(static_cast<std::size_t>(level), '*') +
                                     std::string(word(nameToken)) +
                                     (symbol.arrayLength >= 0 ? "[" + dimension + "]" : "");
            const int index = addSymbol(std::move(symbol), nameToken, toks_[nameToken].offset, extentTo, scope);
            Symbol &entered = m_.symbols_[static_cast<std::size_t>(index)];
            entered.scopeFirstLine = entered.declaration.line;
            entered.scopeLastLine = range(std::min(extentTo, text_.size()), 0).line;
            open_.back()[entered.name] = index;
            if (code(i) == '=' && i < limit)
                i = initialiser(i + 1, limit);
            if (i < limit && code(i) == ',') {
                ++i;
                continue;
            }
            if (i < limit && code(i) == ';')
                ++i;
            return i;
        }
    }

    // An initialiser's expression or brace list, up to the "," or ";" that ends it.
    std::size_t initialiser(std::size_t i, std::size_t limit) {
        int depth = 0;
        for (; i < limit; ++i) {
            const uint8_t c = code(i);
            if (depth == 0 && (c == ',' || c == ';' || isKeywordCode(c)))
                return i;
            if (c == '(' || c == '[' || c == '{')
                ++depth;
            else if (c == ')' || c == ']' || c == '}') {
                if (depth == 0)
                    return i;
                --depth;
            } else if (c == kIdentifier)
                use(i);
        }
        return limit;
    }

    // ---- bodies ----

    void functionBody(const Definition &definition) {
        const int functionIndex = definition.symbol;
        const std::size_t bodyFrom = skipBracketed(definition.open, '(', ')', definition.end);
        const std::size_t extentTo = endOffsetAt(definition.end - 1);
        const int parameterScope = newScope(0);
        open_.emplace_back();
        std::string list;
        for (std::size_t i = definition.open + 1; i + 1 < bodyFrom;) {
            if (code(i) != kChar && code(i) != kInt) {
                ++i;
                continue;
            }
            const std::string type = code(i) == kChar ? "char" : "int";
            int level = 0;
            for (++i; code(i) == '*' && i < bodyFrom; ++i)
                ++level;
            if (code(i) != kIdentifier || i >= bodyFrom)
                continue;
            Symbol parameter;
            parameter.kind = SymbolKind::Parameter;
            parameter.type = type;
            parameter.pointerLevel = level;
            parameter.function = functionIndex;
            parameter.declarationText = type + " " + std::string(static_cast<std::size_t>(level), '*') +
                                        std::string(word(i));
            list += (list.empty() ? "" : ", ") + parameter.declarationText;
            const int index = addSymbol(std::move(parameter), i, toks_[i].offset, extentTo, parameterScope);
            Symbol &entered = m_.symbols_[static_cast<std::size_t>(index)];
            entered.scopeFirstLine = m_.symbols_[static_cast<std::size_t>(functionIndex)].scopeFirstLine;
            entered.scopeLastLine = m_.symbols_[static_cast<std::size_t>(functionIndex)].scopeLastLine;
            m_.symbols_[static_cast<std::size_t>(functionIndex)].parameters.push_back(index);
            open_.back()[entered.name] = index;
            ++i;
        }
        Symbol &function = m_.symbols_[static_cast<std::size_t>(functionIndex)];
        function.declarationText = function.name + "(" + list + ")";
        if (code(bodyFrom) == '{' && bodyFrom < definition.end)
            block(bodyFrom, definition.end, parameterScope, functionIndex);
        open_.pop_back();
    }

    // A block from its "{": declarations at its start, then statements with nested blocks.
    // Returns the index after its "}" (or `limit`).
    std::size_t block(std::size_t i, std::size_t limit, int parent, int function) {
        const int scope = newScope(parent);
        open_.emplace_back();
        const std::size_t firstSymbol = m_.symbols_.size();
        // The locals' extent ends with the block; it is known once the block is read.
        constexpr std::size_t kOpen = SIZE_MAX;
        ++i;
        while (i < limit) {
            const uint8_t c = code(i);
            if (c == '}')
                break;
            if (c == '{')
                i = block(i, limit, scope, function);
            else if (c == kChar || c == kInt)
                // Declarations belong at the block's start; the check says so, the walk still
                // knows the names.
                i = declaration(i, scope, kOpen, SymbolKind::Local, function, limit);
            else {
                if (c == kIdentifier)
                    use(i);
                ++i;
            }
        }
        const std::size_t end = i < limit ? endOffsetAt(i) : endOffsetAt(limit - 1);
        const int lastLine = range(std::min(end, text_.size()), 0).line;
        for (std::size_t s = firstSymbol; s < m_.symbols_.size(); ++s) {
            if (m_.extents_[s].to == kOpen) {
                m_.extents_[s].to = end;
                m_.symbols_[s].scopeLastLine = lastLine;
            }
        }
        open_.pop_back();
        return i < limit ? i + 1 : limit;
    }

    void finishUses() {
        // Uses were found pass by pass; the model keeps them in text order.
        std::vector<std::size_t> order(m_.uses_.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return m_.useOffsets_[a] < m_.useOffsets_[b]; });
        std::vector<NameUse> uses;
        std::vector<std::size_t> offsets;
        uses.reserve(order.size());
        offsets.reserve(order.size());
        for (std::size_t i : order) {
            uses.push_back(m_.uses_[i]);
            offsets.push_back(m_.useOffsets_[i]);
        }
        m_.uses_ = std::move(uses);
        m_.useOffsets_ = std::move(offsets);
    }

public:
    struct Refused {
        std::size_t offset, length;
        int32_t error;
    };
    const std::vector<Refused> &refused() const { return refused_; }
    SourceRange rangeOf(std::size_t offset, std::size_t length) const { return range(offset, length); }

private:
    std::string_view text_;
    ScriptModel &m_;
    std::vector<Tok> toks_;
    std::vector<Refused> refused_;
    std::vector<Definition> definitions_;
    // Names by scope, innermost last; lookups go from the innermost outwards.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::vector<std::unordered_map<std::string, int, Hash, std::equal_to<>>> open_;
};

ScriptModel ScriptModel::analyse(std::string_view text, const AnalyseOptions &options) {
    ScriptModel model;
    if (text.size() > static_cast<std::size_t>(INT32_MAX) / 2)
        return model;
    ScriptWalk walk(text, model);
    walk.run();

    if (options.check)
        model.diagnostics_ = CheckText(text, options.keep);
    // The words the scanner refused, where the check has not already reported an error: a load
    // stops at the first of them.
    for (const ScriptWalk::Refused &refused : walk.refused()) {
        const SourceRange at = walk.rangeOf(refused.offset, refused.length);
        const bool reported = std::any_of(model.diagnostics_.begin(), model.diagnostics_.end(), [&](const Diagnostic &d) {
            return d.range.line == at.line && d.range.column == at.column;
        });
        if (!reported)
            model.diagnostics_.push_back(ScanDiagnostic(at, refused.error));
    }
    std::stable_sort(model.diagnostics_.begin(), model.diagnostics_.end(), [](const Diagnostic &a, const Diagnostic &b) {
        return std::tie(a.range.line, a.range.column) < std::tie(b.range.line, b.range.column);
    });
    // A check error marks a place: it underlines the token there.
    for (Diagnostic &d : model.diagnostics_) {
        if (d.range.length > 0 || d.range.column == 0)
            continue;
        const auto token = std::lower_bound(model.tokens_.begin(), model.tokens_.end(), d.range,
                                            [](const Token &t, const SourceRange &r) {
                                                return std::tie(t.range.line, t.range.column) < std::tie(r.line, r.column);
                                            });
        if (token != model.tokens_.end() && token->range.line == d.range.line && token->range.column == d.range.column)
            d.range.length = token->range.length;
        else
            d.range.length = 1;
    }
    return model;
}

std::size_t ScriptModel::offsetOf(int line, int column) const {
    if (line < 1 || lineStarts_.empty())
        return 0;
    if (static_cast<std::size_t>(line) > lineStarts_.size())
        return SIZE_MAX;
    return lineStarts_[static_cast<std::size_t>(line) - 1] + static_cast<std::size_t>(std::max(column, 1) - 1);
}

int ScriptModel::symbolAt(int line, int column) const {
    const std::size_t at = offsetOf(line, column);
    // The last use that starts at or before the place: the place lies in it, or just after it
    // (a caret at a name's end).
    const auto after = std::upper_bound(useOffsets_.begin(), useOffsets_.end(), at);
    if (after == useOffsets_.begin())
        return -1;
    const std::size_t i = static_cast<std::size_t>(after - useOffsets_.begin()) - 1;
    if (at <= useOffsets_[i] + static_cast<std::size_t>(uses_[i].range.length))
        return uses_[i].symbol;
    return -1;
}

std::vector<SourceRange> ScriptModel::references(int symbol) const {
    std::vector<SourceRange> places;
    for (const NameUse &use : uses_)
        if (use.symbol == symbol)
            places.push_back(use.range);
    return places;
}

std::vector<int> ScriptModel::visibleAt(int line, int column) const {
    const std::size_t at = offsetOf(line, column);
    std::unordered_map<std::string_view, int> byName;
    for (std::size_t s = 0; s < symbols_.size(); ++s) {
        if (at < extents_[s].from || at > extents_[s].to)
            continue;
        // Of two names alike, the inner one is seen: it was declared later.
        const auto [it, added] = byName.emplace(symbols_[s].name, static_cast<int>(s));
        if (!added && extents_[static_cast<std::size_t>(it->second)].from <= extents_[s].from)
            it->second = static_cast<int>(s);
    }
    std::vector<int> visible;
    visible.reserve(byName.size());
    for (const auto &[name, symbol] : byName)
        visible.push_back(symbol);
    std::sort(visible.begin(), visible.end());
    return visible;
}

bool ScriptModel::scopeWithin(int inner, int outer) const {
    for (int scope = inner; scope >= 0; scope = scopeParents_[static_cast<std::size_t>(scope)])
        if (scope == outer)
            return true;
    return false;
}

bool ScriptModel::usedWithin(int symbol, const Extent &extent) const {
    for (std::size_t i = 0; i < uses_.size(); ++i)
        if (uses_[i].symbol == symbol && useOffsets_[i] >= extent.from && useOffsets_[i] < extent.to)
            return true;
    return false;
}

RenameResult ScriptModel::rename(int symbol, std::string_view newName) const {
    RenameResult result;
    if (symbol < 0 || static_cast<std::size_t>(symbol) >= symbols_.size()) {
        result.reason = "there is no name here to rename";
        return result;
    }
    const bool wellFormed = !newName.empty() && !std::isdigit(static_cast<unsigned char>(newName[0])) &&
                            std::all_of(newName.begin(), newName.end(), [](char c) {
                                return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
                            }) &&
                            std::all_of(newName.begin(), newName.end(), [](char c) { return (c & 0x80) == 0; });
    if (!wellFormed) {
        result.reason = "'" + std::string(newName) + "' is not a name: use letters, digits and underscores, not a digit first";
        return result;
    }
    if (IsKeyword(newName)) {
        result.reason = "'" + std::string(newName) + "' is a keyword";
        return result;
    }
    if (FindLibraryFunction(newName)) {
        result.reason = "'" + std::string(newName) + "' is the name of a library function";
        return result;
    }
    const auto s = static_cast<std::size_t>(symbol);
    for (std::size_t t = 0; t < symbols_.size(); ++t) {
        if (t == s || symbols_[t].name != newName)
            continue;
        const int scopeS = scopes_[s], scopeT = scopes_[t];
        const bool taken =
            scopeS == scopeT ||
            // The other name is inner: a use of this one inside its reach would reach it instead.
            (scopeWithin(scopeT, scopeS) && usedWithin(symbol, extents_[t])) ||
            // The other name is outer: its uses inside this one's reach would reach this one.
            (scopeWithin(scopeS, scopeT) && usedWithin(static_cast<int>(t), extents_[s]));
        if (taken) {
            result.reason = "'" + std::string(newName) + "' is already declared at line " +
                            std::to_string(symbols_[t].declaration.line) + " where this name is used";
            return result;
        }
    }
    result.ok = true;
    result.edits = references(symbol);
    return result;
}

} // namespace vtxhost
