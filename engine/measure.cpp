// measure.cpp - the measuring pass: counts what a script will need before it is loaded.
//
// The pass reads the source with the same word reader as the load and estimates the token stream
// size and the number of names that will need a symbol, so that the host can size the interpreter.
#include "measure.h"

#include "intrinsic_table.h"
#include "scanner.h"
#include "tokens.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

namespace vtx {

namespace {
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Counters stop at the largest 32-bit value: a source of several hundred megabytes would otherwise
// overflow the token byte estimate.
void count(int32_t &counter, int64_t n) {
    counter = static_cast<int32_t>(std::min<int64_t>(int64_t{counter} + n, INT32_MAX));
}

// Every name followed by `(` is looked up in the intrinsic table, a search of some hundred names
// by text. The lengths of the names that start with each character rule out nearly all the
// script's own functions before that search.
class IntrinsicFilter {
public:
    IntrinsicFilter() {
        for (const IntrinsicEntry &entry : intrinsics()) {
            const size_t length = std::strlen(entry.name);
            lengths_[static_cast<unsigned char>(entry.name[0])] |= uint64_t{1} << std::min<size_t>(length, 63);
        }
    }
    bool is_intrinsic(std::string_view word) const {
        const uint64_t bit = uint64_t{1} << std::min<size_t>(word.size(), 63);
        return (lengths_[static_cast<unsigned char>(word[0])] & bit) != 0 && find_intrinsic(word) >= 0;
    }

private:
    uint64_t lengths_[256] = {};
};
} // namespace

void measure_script(Scanner &scanner) {
    ScriptParameters &p = scanner.parameters();
    bool inDeclaration = false;
    bool functionPending = false;
    std::string word;
    const IntrinsicFilter intrinsicNames;
    for (;;) {
        std::string_view text;
        const WordKind kind = scanner.next_word(word, text);
        const int length = static_cast<int>(text.size());
        if (kind == WordKind::String) {
            count(p.tokenBytes, int64_t{length} + 2);
            continue;
        }
        if (kind == WordKind::CharConstant) {
            count(p.tokenBytes, 1);
            continue;
        }
        if (const uint8_t code = tok::keyword_code(text.data(), length)) {
            count(p.keywords, 1);
            if (code == tok::kChar || code == tok::kInt)
                inDeclaration = true;
            if (code == tok::kLine)
                count(p.lines, 1);
            else
                count(p.tokenBytes, 1);
            continue;
        }
        const int first = static_cast<unsigned char>(text[0]);
        if (length == 1 && tok::is_operator_char(first)) {
            const uint8_t code = scanner.read_operator(first);
            count(p.tokenBytes, 1);
            if (code == ';') {
                inDeclaration = functionPending = false;
            } else if (code == '{' && functionPending) {
                count(p.identifiers, 1);
                inDeclaration = functionPending = false;
            } else if (code == tok::kEnd) {
                return;
            }
            continue;
        }
        count(p.tokenBytes, int64_t{length} + 2);
        uint32_t value;
        if (is_letter(first) || first == '_') {   // never a number
            const int next = scanner.follower();
            if (next == '(' && !intrinsicNames.is_intrinsic(text)) {
                functionPending = true;
                inDeclaration = false;
            } else if (inDeclaration && next > 0 && std::strchr(",=[;)", next)) {
                count(p.identifiers, 1);
            }
        } else if (Scanner::parse_number(text, value)) {
            count(p.constants, 1);
        }
    }
}

} // namespace vtx
