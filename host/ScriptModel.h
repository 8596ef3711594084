// ScriptModel.h - what a script's text declares and uses, for the editor's language features and
// the language server.
//
// The model reads the text with the engine's own scanner (VTX_ScanSource: the build's filter and
// the scanner, with every token's place) and walks the tokens along the engine's grammar of
// declarations and blocks: the functions with their parameters, the globals, each block's locals,
// every use of a name and the declaration it reaches. Its errors are those of the engine's check
// (the same as `vtx check`), placed in the text, and the words the scanner refused. It works on
// unsaved text and on text with errors: what the scanner reads before and after an error is known.
//
// Lines are 1-based; columns are 1-based byte columns of the UTF-8 text.
#pragma once

#include "EngineSession.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vtxhost {

struct SourceRange {
    int line = 0;
    int column = 0;
    int length = 0;   // bytes
};

enum class SymbolKind { Function, Global, Parameter, Local };

struct Symbol {
    std::string name;
    SymbolKind kind = SymbolKind::Global;
    std::string type;            // "char", "int"; functions: "int", the type of every call's value
    int pointerLevel = 0;
    int arrayLength = -1;        // -1: not an array; 0: an array whose length is not a plain number
    SourceRange declaration;     // the name where it is declared
    int function = -1;           // parameters and locals: the owning function's symbol index
    int scopeFirstLine = 0;      // where the name can be used: a local from its declaration to the
    int scopeLastLine = 0;       // end of its block; a parameter or a function: the function
    std::vector<int> parameters; // functions: their parameters' symbol indices, in order
    std::string declarationText; // "add(int a, int b)", "char buf[20]", "int *p"
};

struct NameUse {
    int symbol = -1;
    SourceRange range;
    bool isDeclaration = false;
};

struct Diagnostic {
    SourceRange range;
    int number = 0;
    std::string message;   // as ErrorText gives it: "error 6: ...: 'name'"
    std::string subject;   // error 6: the name that is not declared; error 16: the token found
};

struct RenameResult {
    bool ok = false;
    std::string reason;               // why the name was refused
    std::vector<SourceRange> edits;   // every place of the old name, each to be replaced
};

struct AnalyseOptions {
    // Runs the engine's check for the diagnostics. The check uses the library's script and
    // interpreter handles, so it needs the library to itself (no run or debug session at the same
    // time); without it the diagnostics are the words the scanner refused.
    bool check = true;
    KeepFlags keep;   // the debug classes the check's build keeps
};

class ScriptModel {
public:
    static ScriptModel analyse(std::string_view text, const AnalyseOptions &options = {});

    const std::vector<Symbol> &symbols() const { return symbols_; }
    const std::vector<NameUse> &uses() const { return uses_; }   // in text order
    const std::vector<Diagnostic> &diagnostics() const { return diagnostics_; }

    // The symbol of the name (a use or a declaration) at a place, or -1.
    int symbolAt(int line, int column) const;
    // Every place of a symbol's name, its declaration included, in text order.
    std::vector<SourceRange> references(int symbol) const;
    // The script's names that can be used at a place: the locals of the enclosing blocks declared
    // before it, the function's parameters, the globals and the functions.
    std::vector<int> visibleAt(int line, int column) const;
    // Checks a new name for a symbol (a word of letters, digits and underscores that is no keyword,
    // no intrinsic or module function and not taken where the symbol's name is seen) and gives the
    // places to change.
    RenameResult rename(int symbol, std::string_view newName) const;

    // The tokens of the text, for a client that colours it.
    enum class TokenKind { Keyword, Identifier, Number, String, Operator, DebugMark, Refused };
    struct Token {
        TokenKind kind;
        SourceRange range;
    };
    const std::vector<Token> &tokens() const { return tokens_; }

private:
    friend class ScriptWalk;
    struct Extent {   // where a symbol's name is seen, as byte offsets of the text
        std::size_t from = 0, to = 0;
    };

    std::vector<Symbol> symbols_;
    std::vector<Extent> extents_;
    std::vector<int> scopes_;          // each symbol's scope
    std::vector<int> scopeParents_;    // scope 0 holds the globals and the functions
    std::vector<NameUse> uses_;
    std::vector<std::size_t> useOffsets_;
    std::vector<Diagnostic> diagnostics_;
    std::vector<Token> tokens_;
    std::vector<std::size_t> lineStarts_;

    std::size_t offsetOf(int line, int column) const;
    bool scopeWithin(int inner, int outer) const;
    bool usedWithin(int symbol, const Extent &extent) const;
};

// True for the language's keywords.
bool IsKeyword(std::string_view word);

} // namespace vtxhost
