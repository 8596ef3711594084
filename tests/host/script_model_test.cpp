// Tests of the script model: declarations and scopes from the engine's tokens, uses and
// references, the check's errors placed in the text, text with errors, rename and the library
// function table.
#include "LibraryFunctions.h"
#include "LinkedLibrary.h"
#include "ScriptModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vtxtest {
namespace {

using vtxhost::ScriptModel;
using vtxhost::SourceRange;
using vtxhost::Symbol;
using vtxhost::SymbolKind;

// SetUp links the library and initialises the engine before each test. The static helpers look up
// symbols by name and kind and flatten the results into sorted names or (line, column) pairs for
// comparison.
class ScriptModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        vtxhost::UseLinkedLibrary();
        DLL_SI_InitVTX(10, 10, 10, 10, 10);   // a second initialisation is refused, harmlessly
    }

    // With check off, the tests that use it look only at names, uses and places, never at
    // diagnostics.
    static ScriptModel analyse(const std::string &text, bool check = true) {
        vtxhost::AnalyseOptions options;
        options.check = check;
        return ScriptModel::analyse(text, options);
    }

    // The symbol declared under `name` with `kind` (the first one), or fails.
    static const Symbol &symbol(const ScriptModel &model, const std::string &name, SymbolKind kind, int *index = nullptr) {
        // The search is linear and returns the first match in symbol order. With no match it
        // records a non-fatal failure and returns a static empty Symbol, so the test can go on;
        // index is left untouched.
        for (std::size_t i = 0; i < model.symbols().size(); ++i)
            if (model.symbols()[i].name == name && model.symbols()[i].kind == kind) {
                if (index)
                    *index = static_cast<int>(i);
                return model.symbols()[i];
            }
        ADD_FAILURE() << "no symbol " << name;
        static const Symbol none;
        return none;
    }

    // Gives -1 when the symbol is absent, because symbol() leaves the index at its starting value.
    static int indexOf(const ScriptModel &model, const std::string &name, SymbolKind kind) {
        int index = -1;
        symbol(model, name, kind, &index);
        return index;
    }

    // Sorting makes the comparison independent of the order in which visibleAt lists its symbols.
    static std::vector<std::string> names(const ScriptModel &model, const std::vector<int> &symbols) {
        std::vector<std::string> out;
        for (int s : symbols)
            out.push_back(model.symbols()[static_cast<std::size_t>(s)].name);
        std::sort(out.begin(), out.end());
        return out;
    }

    // The length is dropped; lines and columns are 1-based, as the expectations below show.
    static std::vector<std::pair<int, int>> places(const std::vector<SourceRange> &ranges) {
        std::vector<std::pair<int, int>> out;
        for (const SourceRange &r : ranges)
            out.emplace_back(r.line, r.column);
        return out;
    }
};

const char kProgram[] =
    "int total;\n"                            // 1
    "char name[20], *cursor;\n"               // 2
    "add(int a, char *b)\n"                   // 3
    "{\n"                                     // 4
    "    int sum;\n"                          // 5
    "    sum = a + total;\n"                  // 6
    "    {\n"                                 // 7
    "        int inner, a;\n"                 // 8
    "        inner = a + sum;\n"              // 9
    "    }\n"                                 // 10
    "    return sum;\n"                       // 11
    "}\n"                                     // 12
    "main()\n"                                // 13
    "{\n"                                     // 14
    "    total = add(1, name);\n"             // 15
    "    prtf(\"%d\\n\", total);\n"           // 16
    "}\n";                                    // 17

TEST_F(ScriptModelTest, DeclarationsWithTheirTypesAndScopes) {
    const ScriptModel model = analyse(kProgram);
    EXPECT_TRUE(model.diagnostics().empty());

    const Symbol &total = symbol(model, "total", SymbolKind::Global);
    EXPECT_EQ(total.type, "int");
    EXPECT_EQ(total.declaration.line, 1);
    // "int " is four bytes, so the name starts at column 5.
    EXPECT_EQ(total.declaration.column, 5);
    EXPECT_EQ(total.declaration.length, 5);
    const Symbol &name = symbol(model, "name", SymbolKind::Global);
    EXPECT_EQ(name.arrayLength, 20);
    // The declaration text covers the type and this declarator only, not ", *cursor".
    EXPECT_EQ(name.declarationText, "char name[20]");
    const Symbol &cursor = symbol(model, "cursor", SymbolKind::Global);
    EXPECT_EQ(cursor.pointerLevel, 1);
    EXPECT_EQ(cursor.arrayLength, -1);
    EXPECT_EQ(cursor.declarationText, "char *cursor");

    int addIndex = -1;
    const Symbol &add = symbol(model, "add", SymbolKind::Function, &addIndex);
    EXPECT_EQ(add.declarationText, "add(int a, char *b)");
    EXPECT_EQ(add.scopeFirstLine, 3);
    EXPECT_EQ(add.scopeLastLine, 12);
    ASSERT_EQ(add.parameters.size(), 2u);
    const Symbol &b = model.symbols()[static_cast<std::size_t>(add.parameters[1])];
    EXPECT_EQ(b.name, "b");
    EXPECT_EQ(b.kind, SymbolKind::Parameter);
    EXPECT_EQ(b.pointerLevel, 1);
    EXPECT_EQ(b.function, addIndex);

    const Symbol &sum = symbol(model, "sum", SymbolKind::Local);
    EXPECT_EQ(sum.function, addIndex);
    EXPECT_EQ(sum.scopeFirstLine, 5);
    EXPECT_EQ(sum.scopeLastLine, 12);
    const Symbol &inner = symbol(model, "inner", SymbolKind::Local);
    EXPECT_EQ(inner.scopeFirstLine, 8);
    EXPECT_EQ(inner.scopeLastLine, 10);
}

TEST_F(ScriptModelTest, UsesReachTheInnermostDeclaration) {
    const ScriptModel model = analyse(kProgram, false);
    // Line 9's "a" is the inner block's local, line 6's the parameter.
    const int innerA = model.symbolAt(9, 17);
    const int parameterA = model.symbolAt(6, 11);
    ASSERT_GE(innerA, 0);
    ASSERT_GE(parameterA, 0);
    EXPECT_EQ(model.symbols()[static_cast<std::size_t>(innerA)].kind, SymbolKind::Local);
    EXPECT_EQ(model.symbols()[static_cast<std::size_t>(parameterA)].kind, SymbolKind::Parameter);
    EXPECT_EQ(places(model.references(parameterA)), (std::vector<std::pair<int, int>>{{3, 9}, {6, 11}}));
    // A caret just after a name is still on it; a blank between names is on none.
    EXPECT_EQ(model.symbolAt(6, 12), parameterA);
    EXPECT_EQ(model.symbolAt(6, 1), -1);
    // An intrinsic is no symbol of the script.
    EXPECT_EQ(model.symbolAt(16, 6), -1);
}

TEST_F(ScriptModelTest, ReferencesOfAGlobalUsedInTwoFunctions) {
    const ScriptModel model = analyse(kProgram, false);
    const int total = indexOf(model, "total", SymbolKind::Global);
    EXPECT_EQ(places(model.references(total)),
              (std::vector<std::pair<int, int>>{{1, 5}, {6, 15}, {15, 5}, {16, 18}}));
    const auto &uses = model.uses();
    // uses() is ordered by line and then by column.
    EXPECT_TRUE(std::is_sorted(uses.begin(), uses.end(), [](const auto &a, const auto &b) {
        return std::tie(a.range.line, a.range.column) < std::tie(b.range.line, b.range.column);
    }));
    // A function called before its definition's line is found all the same.
    const int add = indexOf(model, "add", SymbolKind::Function);
    EXPECT_EQ(places(model.references(add)), (std::vector<std::pair<int, int>>{{3, 1}, {15, 13}}));
}

TEST_F(ScriptModelTest, NamesVisibleAtAPlace) {
    const ScriptModel model = analyse(kProgram, false);
    EXPECT_EQ(names(model, model.visibleAt(9, 9)),
              (std::vector<std::string>{"a", "add", "b", "cursor", "inner", "main", "name", "sum", "total"}));
    // The inner "a" hides the parameter there.
    const std::vector<int> inner = model.visibleAt(9, 9);
    EXPECT_NE(std::find(inner.begin(), inner.end(), model.symbolAt(9, 17)), inner.end());
    EXPECT_EQ(std::find(inner.begin(), inner.end(), model.symbolAt(6, 11)), inner.end());
    // In main, none of add's names.
    EXPECT_EQ(names(model, model.visibleAt(15, 5)), (std::vector<std::string>{"add", "cursor", "main", "name", "total"}));
}

TEST_F(ScriptModelTest, AMisspeltNameIsADiagnosticThatNamesIt) {
    const ScriptModel model = analyse("main()\n{\n    int count;\n    cuont = 1;\n}\n");
    ASSERT_EQ(model.diagnostics().size(), 1u);
    const vtxhost::Diagnostic &d = model.diagnostics()[0];
    EXPECT_EQ(d.number, 6);
    EXPECT_EQ(d.subject, "cuont");
    EXPECT_NE(d.message.find("'cuont'"), std::string::npos) << d.message;
    // The range covers just the misspelt word: four spaces of indent, then five bytes.
    EXPECT_EQ(d.range.line, 4);
    EXPECT_EQ(d.range.column, 5);
    EXPECT_EQ(d.range.length, 5);
}

TEST_F(ScriptModelTest, ErrorsOfTheScannerAndOfTheCheckAreBothPlaced) {
    // A refused word ends the engine's load, so the check reports it alone; the scanner's later
    // refusals are diagnostics too. The missing ";" is error 16 with the token found.
    const ScriptModel refused = analyse("main()\n{\n    int x;\n    x = 5 # 2;\n    x = 1 $ 2;\n}\n");
    ASSERT_EQ(refused.diagnostics().size(), 2u);
    EXPECT_EQ(refused.diagnostics()[0].number, 2);
    EXPECT_EQ(refused.diagnostics()[0].range.line, 4);
    // Column 11 is the position of "#" after "    x = 5 ".
    EXPECT_EQ(refused.diagnostics()[0].range.column, 11);
    EXPECT_EQ(refused.diagnostics()[1].range.line, 5);

    const ScriptModel missing = analyse("main()\n{\n    int x;\n    x = 1\n    x = 2;\n}\n");
    ASSERT_EQ(missing.diagnostics().size(), 1u);
    EXPECT_EQ(missing.diagnostics()[0].number, 16);
    EXPECT_EQ(missing.diagnostics()[0].subject, "x");
}

TEST_F(ScriptModelTest, TextWithErrorsStillYieldsTheNamesAroundThem) {
    const std::string text =
        "int before;\n"
        "first()\n"
        "{\n"
        "    int ok;\n"
        "    ok = 'abcde' + \"\\xZZ\";\n"     // a literal the scanner cannot read
        "    if (ok {\n"                      // and a body whose braces never close
        "}\n"
        "second(int p)\n"
        "{\n"
        "    return p # 1;\n"
        "}\n"
        "int after;\n"
        "third()\n"
        "{\n"
        "    after = before;\n"
        "}\n";
    // Despite the unreadable literal and the unclosed brace, the functions after them are still
    // collected.
    const ScriptModel model = analyse(text);
    EXPECT_FALSE(model.diagnostics().empty());
    for (const char *name : {"first", "second", "third"})
        EXPECT_GE(indexOf(model, name, SymbolKind::Function), 0) << name;
    EXPECT_GE(indexOf(model, "p", SymbolKind::Parameter), 0);
    EXPECT_GE(indexOf(model, "ok", SymbolKind::Local), 0);
    const int after = indexOf(model, "after", SymbolKind::Global);
    // The global declared after the broken functions is still found at its declaration and at its
    // use in third.
    EXPECT_EQ(places(model.references(after)), (std::vector<std::pair<int, int>>{{12, 5}, {15, 5}}));
    // Column 13 is the position of before in "    after = before;".
    EXPECT_EQ(model.symbolAt(15, 13), indexOf(model, "before", SymbolKind::Global));
}

TEST_F(ScriptModelTest, CommentsDebugStatementsAndWideCharactersKeepThePlaces) {
    const std::string text =
        "/* Grüße */ int g;\n"
        "main()\n"
        "{\n"
        "A_(prtf(\"%d\", g));\n"
        "    g = /* two\nlines */ g + 1;\n"
        "}\n";
    const ScriptModel model = analyse(text);
    EXPECT_TRUE(model.diagnostics().empty());
    const int g = indexOf(model, "g", SymbolKind::Global);
    // Columns are bytes: "ü" and "ß" take two each.
    EXPECT_EQ(places(model.references(g)), (std::vector<std::pair<int, int>>{{1, 19}, {4, 15}, {5, 5}, {6, 10}}));
    int marks = 0;
    for (const ScriptModel::Token &t : model.tokens())
        marks += t.kind == ScriptModel::TokenKind::DebugMark;
    // Wrapping the call in A_ does not shift the g inside it, which stays at (4, 15).
    EXPECT_EQ(marks, 2);
}

TEST_F(ScriptModelTest, ATextDenseWithTokensIsReadWhole) {
    // More tokens than half the text's bytes.
    std::string text = "int a;\nmain(){a=a";
    for (int i = 0; i < 300; ++i)
        text += "+a";
    text += ";}\n";
    const ScriptModel model = analyse(text, false);
    EXPECT_EQ(model.references(indexOf(model, "a", SymbolKind::Global)).size(), 303u);
}

TEST_F(ScriptModelTest, RenameChangesEveryPlaceAndRefusesNamesThatClash) {
    const ScriptModel model = analyse(kProgram, false);
    const int sum = indexOf(model, "sum", SymbolKind::Local);
    const vtxhost::RenameResult renamed = model.rename(sum, "result");
    ASSERT_TRUE(renamed.ok) << renamed.reason;
    // The edits are exactly sum's references: the declaration at (5, 9) and the uses at (6, 5),
    // (9, 21) and (11, 12).
    EXPECT_EQ(places(renamed.edits), (std::vector<std::pair<int, int>>{{5, 9}, {6, 5}, {9, 21}, {11, 12}}));

    const int total = indexOf(model, "total", SymbolKind::Global);
    const int parameterA = model.symbolAt(6, 11);
    const int inner = indexOf(model, "inner", SymbolKind::Local);
    // An empty reason to look for matches any reason, because find("") returns 0.
    const struct {
        int symbol;
        const char *name;
        bool ok;
        const char *why;
    } cases[] = {
        {sum, "while", false, "keyword"},
        {sum, "prtf", false, "library function"},
        {sum, "2x", false, "not a name"},
        {sum, "", false, "not a name"},
        {total, "name", false, "already declared"},       // another global
        {total, "sum", false, "already declared"},        // a local of add would capture its use there
        {sum, "total", false, "already declared"},        // add's use of the global would reach the local
        {sum, "inner", false, "already declared"},        // the inner block's local hides it at line 9
        {parameterA, "b", false, "already declared"},     // another parameter
        {inner, "sum", false, "already declared"},        // would hide the outer sum used at line 9
        {inner, "cursor", true, ""},                      // the global is not used in that block
        {total, "grand", true, ""},
        {parameterA, "inner", true, ""},                  // the inner block uses its own a, not this one
    };
    for (const auto &c : cases) {
        const vtxhost::RenameResult r = model.rename(c.symbol, c.name);
        EXPECT_EQ(r.ok, c.ok) << c.name << ": " << r.reason;
        EXPECT_NE(r.reason.find(c.why), std::string::npos) << c.name << ": " << r.reason;
    }
}

// Every example script: no error, every name a declaration, a use of one or a library function,
// and every symbol can take a fresh name.
TEST_F(ScriptModelTest, EveryNameOfTheExampleScriptsIsKnown) {
    int scripts = 0;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(VTX_SOURCE_DIR) + "/examples")) {
        if (entry.path().extension() != ".sc")
            continue;
        ++scripts;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const ScriptModel model = analyse(text);
        const std::string name = entry.path().filename().string();
        // The streamed message is evaluated only when the expectation fails, so the index [0] is
        // reached only when diagnostics exist.
        EXPECT_TRUE(model.diagnostics().empty()) << name << ": " << model.diagnostics()[0].message;
        EXPECT_GE(indexOf(model, "main", SymbolKind::Function), 0) << name;
        for (const ScriptModel::Token &t : model.tokens()) {
            if (t.kind != ScriptModel::TokenKind::Identifier)
                continue;
            if (model.symbolAt(t.range.line, t.range.column) < 0) {
                // Not the script's own: it must be a library function.
                std::size_t lineStart = 0;
                for (int line = 1; line < t.range.line; ++line)
                    lineStart = text.find('\n', lineStart) + 1;
                const std::string called = text.substr(lineStart + static_cast<std::size_t>(t.range.column - 1),
                                                       static_cast<std::size_t>(t.range.length));
                EXPECT_NE(vtxhost::FindLibraryFunction(called), nullptr) << name << ":" << t.range.line << ": " << called;
            }
        }
        for (std::size_t s = 0; s < model.symbols().size(); ++s) {
            // Each fresh name carries the symbol's own index, so no two of them clash. A rename
            // must edit every reference of the symbol.
            const vtxhost::RenameResult r = model.rename(static_cast<int>(s), "fresh_name_" + std::to_string(s));
            EXPECT_TRUE(r.ok) << name << ": " << model.symbols()[s].name << ": " << r.reason;
            EXPECT_EQ(r.edits.size(), model.references(static_cast<int>(s)).size());
        }
    }
    // A wrong or empty examples folder would pass the loop without checking anything, so at least
    // five scripts are required.
    EXPECT_GE(scripts, 5);
}

TEST_F(ScriptModelTest, LibraryFunctionsHaveSignaturesAndDescriptions) {
    const vtxhost::LibraryFunction *scpy = vtxhost::FindLibraryFunction("scpy");
    ASSERT_NE(scpy, nullptr);
    EXPECT_EQ(scpy->signature, "scpy(destination, source)");
    EXPECT_FALSE(scpy->description.empty());
    const vtxhost::LibraryFunction *smss = vtxhost::FindLibraryFunction("smss");
    ASSERT_NE(smss, nullptr);
    // smss is flagged as available on the module only.
    EXPECT_TRUE(smss->moduleOnly);
    EXPECT_EQ(smss->signature, "smss(arg1, arg2, arg3, arg4, arg5)");
    // An unknown name gives a null pointer.
    EXPECT_EQ(vtxhost::FindLibraryFunction("nosuch"), nullptr);
}

} // namespace
} // namespace vtxtest
