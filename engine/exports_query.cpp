// exports_query.cpp - statistics of a loaded instance, the info block and the name tables.
#include "engine_state.h"
#include "intrinsic_table.h"
#include "interpreter.h"
#include "tokens.h"

#include <cstring>

using namespace vtx;

// Answers host queries about a created instance and about the name tables, each export checking
// its handle and out pointers before writing results through them. The instance figures are
// differences between positions in the instance's block (size, symbol top, data top, token end,
// cursor). The info block is packed from values the host passes in, and the name exports share
// write_name, whose tables count a terminating entry.
extern "C" VTX_API int32_t DLL_SI_GetAvailableStackSize(int32_t interpreter, int32_t *size) {
    std::shared_ptr<Interpreter> instance = interpreter_slot(interpreter);
    if (!instance || !size)
        return 14;
    *size = static_cast<int32_t>(instance->symbol_top() - instance->data_top());
    // The size is written even after an error was reported; the call then still returns 14, and
    // since the flag is cleared here, a repeated query returns 0.
    return take_error_reported() ? 14 : 0;
}

extern "C" VTX_API int32_t DLL_SI_GetTokenBuffer(int32_t interpreter, uint8_t **buffer, int32_t *length) {
    std::shared_ptr<Interpreter> instance = interpreter_slot(interpreter);
    if (!instance || !buffer || !length)
        return 12;
    *buffer = instance->block();
    *length = static_cast<int32_t>(instance->token_end());
    return 0;
}

extern "C" VTX_API int32_t DLL_SI_GetScriptStatistics(int32_t interpreter, int32_t *total, int32_t *global,
                                                      int32_t *stack, int32_t *low, int32_t *token) {
    std::shared_ptr<Interpreter> instance = interpreter_slot(interpreter);
    if (!instance || !total || !global || !stack || !low || !token)
        return 16;
    const Interpreter &i = *instance;
    *total = static_cast<int32_t>(i.size());
    *global = static_cast<int32_t>(i.size() - i.symbol_top());
    *stack = static_cast<int32_t>(i.symbol_top() - i.token_end());
    *low = static_cast<int32_t>(i.token_end() - i.cursor());
    *token = static_cast<int32_t>(i.cursor());
    return take_error_reported() ? 16 : 0;
}

extern "C" VTX_API int32_t DLL_SI_GetInfoBlock(int32_t mode, uint8_t *block, const int32_t *values) {
    if (!block || !values)
        return 9;
    // All 128 bytes start as 0xFF and only the first 10 or 20 are overwritten, so the caller's
    // block must hold at least 128 bytes and values at least five entries.
    std::memset(block, 0xFF, 128);
    // Mode 2 in the low byte gives each value two bytes, any other mode four, always lowest byte
    // first: 0x12345678 becomes 78 56 34 12 at width 4, but only 78 56 at width 2, with the high
    // half dropped.
    const bool shortValues = (mode & 0xFF) == 2;
    const int width = shortValues ? 2 : 4;
    for (int i = 0; i < 5; ++i) {
        const uint32_t v = static_cast<uint32_t>(values[i]);
        for (int b = 0; b < width; ++b)
            block[i * width + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    return 0;
}

namespace {

int32_t write_count(int32_t *out, int32_t count) {
    if (!out)
        return 11;
    *out = count;
    return 0;
}

// A name query: valid indices are 0 to count - 2 (the last entry terminates the table).
int32_t write_name(const char **name, int32_t *length, int32_t index, int32_t count, const char *text) {
    // The unsigned casts turn a negative index into a large one, so a single comparison rejects
    // it; with count 5, indices 0 to 3 are answered and 4, the terminator, is refused.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(count - 1) || !name || !length)
        return 11;
    *name = text;
    *length = static_cast<int32_t>(std::strlen(text));
    return 0;
}

} // namespace

extern "C" VTX_API int32_t DLL_SI_GetIFTSize(int32_t *size) { return write_count(size, kIftBytes); }

// The intrinsic function table's length counts a terminating entry, as the other name tables do.
extern "C" VTX_API int32_t DLL_SI_GetIFTNoEntries(int32_t *count) {
    return write_count(count, static_cast<int32_t>(intrinsics().size()) + 1);
}

extern "C" VTX_API int32_t DLL_SI_GetIFTFuncName(const char **name, int32_t *length, int32_t index) {
    const std::span<const IntrinsicEntry> table = intrinsics();
    // The name argument is evaluated before write_name checks the index, so this test keeps the
    // table read within its bounds and lets a rejected index read the empty string instead.
    const bool inTable = static_cast<uint32_t>(index) < table.size();
    return write_name(name, length, index, static_cast<int32_t>(table.size()) + 1, inTable ? table[index].name : "");
}

extern "C" VTX_API int32_t DLL_SI_GetKeywordNoEntries(int32_t *count) { return write_count(count, tok::kKeywordEntries); }

extern "C" VTX_API int32_t DLL_SI_GetKeyword(const char **name, int32_t *length, int32_t index) {
    // This bound admits the terminating entry itself, which write_name then refuses.
    const bool inTable = static_cast<uint32_t>(index) < static_cast<uint32_t>(tok::kKeywordEntries);
    return write_name(name, length, index, tok::kKeywordEntries, inTable ? tok::kKeywords[index].text : "");
}

extern "C" VTX_API int32_t DLL_SI_GetOperatorNoEntries(int32_t *count) { return write_count(count, tok::kOperatorEntries); }

extern "C" VTX_API int32_t DLL_SI_GetOperator(const char **name, int32_t *length, int32_t index) {
    const bool inTable = static_cast<uint32_t>(index) < static_cast<uint32_t>(tok::kOperatorEntries);
    return write_name(name, length, index, tok::kOperatorEntries, inTable ? tok::kOperators[index].text : "");
}

// The mode is ignored, and the call always succeeds.
extern "C" VTX_API int32_t DLL_SI_SetControllerMode(int32_t) { return 0; }
