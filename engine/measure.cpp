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

namespace vtx {

namespace {
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Counters stop at the largest 32-bit value: a source of several hundred megabytes would otherwise
// overflow the token byte estimate.
void count(int32_t &counter, int64_t n) {
    counter = static_cast<int32_t>(std::min<int64_t>(int64_t{counter} + n, INT32_MAX));
}
} // namespace

void measure_script(Scanner &scanner) {
    ScriptParameters &p = scanner.parameters();
    bool inDeclaration = false;
    bool functionPending = false;
    std::string word;
    for (;;) {
        const WordKind kind = scanner.read_word(word);
        const int length = static_cast<int>(word.size());
        if (kind == WordKind::String) {
            count(p.tokenBytes, int64_t{length} + 2);
            continue;
        }
        if (kind == WordKind::CharConstant) {
            count(p.tokenBytes, 1);
            continue;
        }
        if (const uint8_t code = tok::keyword_code(word.data(), length)) {
            count(p.keywords, 1);
            if (code == tok::kChar || code == tok::kInt)
                inDeclaration = true;
            if (code == tok::kLine)
                count(p.lines, 1);
            else
                count(p.tokenBytes, 1);
            continue;
        }
        const int first = static_cast<unsigned char>(word[0]);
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
        if (Scanner::parse_number(word, value)) {
            count(p.constants, 1);
        } else if (is_letter(first) || first == '_') {
            const int next = scanner.follower();
            if (next == '(' && find_intrinsic(word) < 0) {
                functionPending = true;
                inDeclaration = false;
            } else if (inDeclaration && next > 0 && std::strchr(",=[;)", next)) {
                count(p.identifiers, 1);
            }
        }
    }
}

} // namespace vtx
