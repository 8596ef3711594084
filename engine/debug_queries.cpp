// debug_queries.cpp - what a host reads while a debug session has the run stopped: frames,
// variables, and expressions evaluated in a frame's scope.
#include "interpreter.h"
#include "scanner.h"
#include "script_error.h"

#include <algorithm>
#include <cstring>

namespace vtx {

namespace {

// Copies at most 63 bytes and always terminates, so a longer name is cut rather than overflowing
// the 64-byte field.
void copy_name(char (&to)[64], std::string_view name) {
    const size_t n = std::min(name.size(), sizeof to - 1);
    std::memcpy(to, name.data(), n);
    to[n] = 0;
}

// Tokens that store into their operand: every assignment form plus increment and decrement,
// refused in an evaluation unless writing is allowed.
bool writes(uint8_t code) {
    switch (code) {
    case '=':
    case tok::kAddAssign:
    case tok::kSubAssign:
    case tok::kMulAssign:
    case tok::kDivAssign:
    case tok::kModAssign:
    case tok::kIncrement:
    case tok::kDecrement:
        return true;
    default:
        return false;
    }
}

// A '(' after an operand is a call.
bool ends_operand(uint8_t code) {
    return code == tok::kIdentifier || code == tok::kConstant || code == tok::kString || code == ')' || code == ']';
}

// A scanned token kept with its text, so that all tokens can be sized before any is written into
// the block.
struct Token {
    uint8_t code;
    std::string text;
};

} // namespace

// Record values hold base_ plus the definition offset, so the search compares against that sum; an
// empty view means no script function starts there.
std::string_view Interpreter::function_name(uint32_t definition) const {
    const int32_t value = static_cast<int32_t>(base_ + definition);
    for (uint32_t rec = globalsBottom_; rec + record::kSize <= size_; rec += record::kSize)
        if (rec_u8(rec, record::kType) == kTypeFunction && rec_i32(rec, record::kKind) == static_cast<int32_t>(kKindScript) &&
            rec_i32(rec, record::kValue) == value)
            return record_name(rec);
    return {};
}

// Frame 0 is the innermost call, counted from the back of the stack: with three frames, frame 0
// reads frames[2].
int32_t Interpreter::debug_frame(int32_t frame, VtxDebugFrame &out) {
    if (!debug_ || !debug_->stopped || frame < 0 || static_cast<size_t>(frame) >= debug_->frames.size())
        return 11;
    const DebugFrame &f = debug_->frames[debug_->frames.size() - 1 - static_cast<size_t>(frame)];
    copy_name(out.function, function_name(f.definition));
    out.line = f.line;
    return 0;
}

// The range [low, high) of a frame's records: frame -1 is the globals up to the block's end; a
// call's records lie below its own base down to the next inner frame's base, or to symbolTop_ for
// the innermost.
bool Interpreter::frame_records(int32_t frame, uint32_t &low, uint32_t &high) const {
    const std::vector<DebugFrame> &frames = debug_->frames;
    if (frame == -1) {
        low = globalsBottom_;
        high = size_;
        return true;
    }
    if (frame < 0 || static_cast<size_t>(frame) >= frames.size())
        return false;
    const size_t i = frames.size() - 1 - static_cast<size_t>(frame);
    high = frames[i].base;
    low = i + 1 < frames.size() ? frames[i + 1].base : symbolTop_;
    return low <= high;
}

// The list is rebuilt only when another frame is asked for or the run has stopped again since (the
// stops counter), so index queries at one stop reuse it.
int32_t Interpreter::debug_variable_count(int32_t frame, int32_t &count) {
    if (!debug_ || !debug_->stopped)
        return 11;
    DebugState &d = *debug_;
    if (d.listedFrame != frame || d.listedStop != d.stops) {
        uint32_t low = 0, high = 0;
        if (!frame_records(frame, low, high))
            return 11;
        d.listed.clear();
        // Declaration order: records grow down from the frame base.
        for (uint32_t rec = high; rec >= low + record::kSize; rec -= record::kSize) {
            const uint32_t at = rec - record::kSize;
            // Function records and records of any kind other than kKindScript are left out of the
            // listing.
            if (rec_u8(at, record::kType) == kTypeFunction || rec_i32(at, record::kKind) != static_cast<int32_t>(kKindScript))
                continue;
            d.listed.push_back(at);
        }
        d.listedFrame = frame;
        d.listedStop = d.stops;
    }
    count = static_cast<int32_t>(d.listed.size());
    return 0;
}

// A char at level 0 shows its single byte and every other variable its 32-bit value; the address
// is offset by base_ as script addresses are.
void Interpreter::fill_variable(uint32_t rec, int32_t kind, VtxDebugVariable &out) const {
    copy_name(out.name, record_name(rec));
    out.kind = kind;
    out.type = rec_u8(rec, record::kType);
    out.level = rec_u8(rec, record::kLevel);
    out.value = out.type == kTypeChar && out.level == 0 ? rec_u8(rec, record::kValue) : rec_i32(rec, record::kValue);
    out.address = static_cast<int32_t>(base_ + rec + record::kValue);
    out.arrayLength = 0;
    const auto array = debug_->arrays.find(rec);
    // An array length is given only while the variable still holds the recorded address at the
    // same level, so a reassigned variable shows none.
    if (array != debug_->arrays.end() && array->second.address == out.value && array->second.level == out.level)
        out.arrayLength = array->second.count;
}

int32_t Interpreter::debug_variable(int32_t frame, int32_t index, VtxDebugVariable &out) {
    int32_t count = 0;
    if (const int32_t r = debug_variable_count(frame, count); r != 0)
        return r;
    if (index < 0 || index >= count)
        return 11;
    int32_t kind = VTX_DEBUG_GLOBAL;
    if (frame >= 0) {
        const DebugFrame &f = debug_->frames[debug_->frames.size() - 1 - static_cast<size_t>(frame)];
        // Parameters are entered first in a frame, so in declaration order the first argc indexes
        // are parameters.
        kind = index < f.argc ? VTX_DEBUG_PARAMETER : VTX_DEBUG_LOCAL;
    }
    fill_variable(debug_->listed[static_cast<size_t>(index)], kind, out);
    return 0;
}

// Returns 0 with the value, 21 for an expression that writes without permission or calls, 22 with
// out.error set when scanning, space or evaluation fails, and 11 for a bad state or frame.
int32_t Interpreter::debug_evaluate(int32_t frame, const char *expression, bool allowWrite, VtxDebugValue &out) {
    out = VtxDebugValue{};
    uint32_t low = 0, high = 0;
    if (!debug_ || !debug_->stopped || !expression || (frame < -1) || !frame_records(frame, low, high))
        return 11;
    // The text becomes tokens as a script's source would; line breaks are only spaces here.
    std::vector<uint8_t> source(expression, expression + std::strlen(expression));
    std::replace(source.begin(), source.end(), uint8_t{'\n'}, uint8_t{' '});
    // An operator's lookahead at the very end would read past the source.
    source.push_back(' ');
    std::vector<Token> tokens;
    try {
        Scanner scanner;
        scanner.attach(&source, nullptr);
        std::string word;
        for (;;) {
            // Scanning stops at kEnd; a scan error gives 22 with its code in out.error.
            const uint8_t code = scanner.read_token(word);
            if (code == tok::kEnd)
                break;
            tokens.push_back(Token{code, word});
        }
    } catch (const ScriptError &e) {
        out.error = e.code;
        return 22;
    }
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (writes(tokens[i].code) && !allowWrite)
            return 21;
        // A '(' at the start or after an operator only groups; after an operand it would call, and
        // calls are refused.
        if (tokens[i].code == '(' && i > 0 && ends_operand(tokens[i - 1].code))
            return 21;
    }
    // The tokens go into the free space above the data area, and are cleared afterwards: a local
    // array the script declares later is not cleared, and must not show them.
    const uint32_t at = dataTop_;
    // One byte per code, the text and its terminator for tokens with text, and one for the closing
    // kEnd; 64 bits keep the sum and the comparison below from wrapping.
    uint64_t bytes = 1;
    for (const Token &t : tokens)
        bytes += 1 + (tok::has_text(t.code) ? t.text.size() + 1 : 0);
    // The tokens must fit below symbolTop_, the lowest symbol record; otherwise kErrDataFull, with
    // the block untouched.
    if (at + bytes > symbolTop_) {
        out.error = kErrDataFull;
        return 22;
    }
    uint32_t pos = at;
    for (const Token &t : tokens) {
        block_[pos++] = t.code;
        if (tok::has_text(t.code)) {
            std::memcpy(block_.get() + pos, t.text.data(), t.text.size());
            pos += static_cast<uint32_t>(t.text.size());
            block_[pos++] = 0;
        }
    }
    block_[pos++] = tok::kEnd;

    // All run state the evaluation moves is saved and restored, so the stopped run resumes where
    // it was even after an error in the expression.
    struct Saved {
        uint32_t cursor, previous, scope, symbolTop, dataTop, errorAt;
        int16_t skipDepth;
        bool checking, breakFlag, returnFlag;
        int32_t returnValue;
    } saved{cursor_, previous_, scope_, symbolTop_, dataTop_, errorAt_, skipDepth_, checking_, breakFlag_, returnFlag_,
            returnValue_};
    // The frame's own names: its records, then the globals (frame -1: no locals at all).
    scope_ = frame == -1 ? symbolTop_ : high;
    symbolTop_ = frame == -1 ? symbolTop_ : low;
    // The data top moves past the tokens so data the evaluation allocates cannot overwrite them.
    dataTop_ = pos;
    skipDepth_ = 0;
    checking_ = false;
    cursor_ = at;
    int32_t result = 0;
    try {
        Value v;
        assignment(v);
        // Anything left after one assignment expression is an error.
        if (peek() != tok::kEnd)
            fail_missing();
        out.type = v.type;
        out.level = v.level;
        out.value = take(v);
    } catch (const ScriptError &e) {
        out.error = e.code;
        result = 22;
    }
    // Cleared on success and on error alike, so the free space reads as zeros again.
    std::memset(block_.get() + at, 0, pos - at);
    cursor_ = saved.cursor;
    previous_ = saved.previous;
    scope_ = saved.scope;
    symbolTop_ = saved.symbolTop;
    dataTop_ = saved.dataTop;
    errorAt_ = saved.errorAt;
    skipDepth_ = saved.skipDepth;
    checking_ = saved.checking;
    breakFlag_ = saved.breakFlag;
    returnFlag_ = saved.returnFlag;
    returnValue_ = saved.returnValue;
    return result;
}

} // namespace vtx
