// script_error.cpp - script error numbers and their meanings.
#include "script_error.h"

#include "vtx.h"

namespace vtx {

// Never returns: the ScriptError it throws unwinds to the catching export.
void raise_error(int32_t code) { throw ScriptError{code}; }

// Numbers without an entry, such as 10, 13 or 0, give nullptr.
const char *error_meaning(int32_t code) {
    switch (code) {
    case 1: return "unexpected end of the source, or a top-level token that starts nothing";
    case 2: return "a source word that is no token";
    case 3: return "a name declared twice in one scope";
    case 4: return "the symbol area is full (too many symbols, or nesting too deep)";
    case 5: return "the data area is full";
    case 6: return "a name that is not declared (also a missing main)";
    case 7: return "assignment, ++, -- or & on something that is not a variable";
    case 8: return "a bad array size, too many initialisers, a bad string initialiser, or an unsized declaration";
    case 9: return "indexing a non-pointer";
    case 11: return "= into a function";
    case 12: return "compound assignment into a function";
    case 15: return "unbalanced brackets";
    case 16: return "a required token is missing, argument and parameter counts differ, or a character literal is too long";
    case 18: return "a token that cannot start a statement or operand, or a bad digit in a \\x escape";
    case 20: return "division or remainder by zero";
    case 21: return "a memory access outside the interpreter's block, * on a non-pointer, or subtracting pointers of different levels";
    case 22: return "a parameter without char or int";
    case 25: return "the script was stopped";
    case 29: return "a call refused by the availability test";
    case 30: return "an intrinsic reported failure";
    case 31: return "an intrinsic or module function called with too few or too many arguments";
    default: return nullptr;
    }
}

} // namespace vtx

// On success stores a pointer to a string literal that stays valid for the whole run and returns
// 0; an unknown number or a null text pointer returns 11 without writing through text.
extern "C" VTX_API int32_t VTX_GetErrorMeaning(int32_t number, const char **text) {
    const char *meaning = vtx::error_meaning(number);
    if (!meaning || !text)
        return 11;
    *text = meaning;
    return 0;
}
