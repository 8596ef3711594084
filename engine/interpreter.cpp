// interpreter.cpp - the instance's block, reading the token stream, bracket skipping, run guards.
#include "interpreter.h"

#include "engine_state.h"
#include "nibble.h"
#include "script_error.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

namespace vtx {

namespace {

// Sanitizer builds keep their frames several times larger.
#if defined(__SANITIZE_ADDRESS__)
#define VTX_LARGE_FRAMES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VTX_LARGE_FRAMES 1
#endif
#endif
#ifdef VTX_LARGE_FRAMES
constexpr uintptr_t kFrameScale = 2;
#else
constexpr uintptr_t kFrameScale = 1;
#endif
constexpr uintptr_t kMinStackMargin = 16u * 1024 * kFrameScale;
constexpr uintptr_t kMaxStackMargin = 256u * 1024 * kFrameScale;
constexpr uintptr_t kUnknownStackDepth = 64u * 1024;

} // namespace

Interpreter::Interpreter(uint32_t size, uint32_t base, VtxCallback errorCallback)
    : block_(new uint8_t[size + 1]()), size_(size), base_(base), errorCallback_(errorCallback),
      symbolTop_(size), globalsBottom_(size), scope_(size), stopRequest_(&engine().stopRequest) {
    block_[size] = tok::kEnd;   // the sentinel the cursor reads at the block's end
}

Interpreter::~Interpreter() = default;

// ---- token stream ----

uint32_t Interpreter::text_end(uint32_t pos) const {
    if (pos >= size_)
        return size_;
    const void *zero = std::memchr(block_.get() + pos, 0, size_ - pos);
    return zero ? static_cast<uint32_t>(static_cast<const uint8_t *>(zero) - block_.get()) + 1 : size_;
}

Interpreter::TokenInfo Interpreter::decode(uint32_t pos) {
    TokenInfo t;
    const uint8_t code = byte_at(pos);
    uint32_t next = std::min(pos + 1, size_);
    if (tok::has_text(code)) {
        const uint32_t from = next;
        next = text_end(from);
        const auto *p = block_.get() + from;
        const uint32_t length = next - from - (next > from && block_[next - 1] == 0 ? 1 : 0);
        if (code == tok::kConstant)
            t.value = nibble_decode(p, p + length);
        else if (code == tok::kIdentifier)
            t.value = intern(std::string_view(reinterpret_cast<const char *>(p), length));
    }
    t.next = skip_markers(next);
    return t;
}

// A script that keeps rewriting names could grow the name table without end: past a bound the
// table starts afresh, and every cached name number is dropped with it.
uint32_t Interpreter::intern(std::string_view name) {
    constexpr size_t kMaxNames = 1u << 16;
    if (names_.size() >= kMaxNames) {
        names_.clear();
        index_.invalidate();
        ++tokenGeneration_;
    }
    return names_.intern(name);
}

Interpreter::TokenInfo Interpreter::refresh_info(uint32_t pos) {
    const TokenInfo fresh = decode(pos);
    // A token whose text runs out of the token area depends on bytes that may change unseen: it
    // is decoded again every time. The decode may have interned a name and so started a new
    // generation: the slot takes the one now current.
    if (pos < tokenEnd_ && fresh.next <= tokenEnd_)
        tokens_[pos & tokenMask_] = TokenSlot{pos, tokenGeneration_, fresh};
    return fresh;
}

void Interpreter::size_token_cache() {
    uint32_t slots = 1;
    while (slots < tokenEnd_ && slots < kMaxTokenSlots)
        slots *= 2;
    tokens_.assign(slots, TokenSlot{});
    tokens_.shrink_to_fit();
    tokenMask_ = slots - 1;
}

void Interpreter::fail_missing() {
    // A missing token is reported on the line of the token before it, so that a missing ';' at a
    // line's end is reported on that line.
    errorAt_ = previous_;
    raise_error(kErrMissingToken);
}

void Interpreter::skip_bracketed(uint8_t open, uint8_t close) {
    if (peek() != open)
        fail_missing();
    const uint32_t start = cursor_;
    if (start < tokenEnd_) {
        if (const uint32_t bracketEnd = info(start).value) {
            previous_ = bracketEnd - 1;   // the closing bracket, as the walk below leaves it
            move_to(bracketEnd);
            return;
        }
    }
    // Byte walk: brackets inside string texts take part in the count, as the stream is raw bytes.
    int depth = 0;
    uint32_t pos = start;
    for (;; ++pos) {
        const uint8_t b = byte_at(pos);
        if (b == tok::kLine)
            continue;
        if (b == tok::kEnd) {
            cursor_ = std::min(pos, size_);
            raise_error(kErrUnbalanced);
        }
        if (b == open)
            ++depth;
        else if (b == close && --depth == 0)
            break;
    }
    const uint32_t after = pos + 1;
    // Kept while the token's slot is current: a change of the code clears both.
    TokenSlot &slot = tokens_[start & tokenMask_];
    if (after <= tokenEnd_ && slot.pos == start && slot.stamp == tokenGeneration_)
        slot.info.value = after;
    previous_ = pos;
    move_to(after);
}

void Interpreter::note_write_slow(uint32_t offset, uint32_t length) {
    if (length == 0 || offset >= size_)
        return;
    bool code = false;
    if (offset < tokenEnd_) {
        ++tokenGeneration_;
        index_.invalidate();
        code = true;
    }
    if (static_cast<uint64_t>(offset) + length > symbolTop_) {
        // Writes that stay inside one record's value field change no name, type or level;
        // anything else may.
        uint32_t rec = size_ - record::kSize * ((size_ - offset + record::kSize - 1) / record::kSize);
        uint32_t within = offset - rec;
        bool valueOnly = offset >= symbolTop_ && within >= record::kValue && within + length <= record::kValue + 4;
        if (!valueOnly) {
            index_.invalidate();
            code = true;
        }
    }
    if (code)
        code_changed();
}

// ---- guards ----

void Interpreter::begin_operation() {
    errorAt_ = UINT32_MAX;
    deopt_ = false;
    frame_ = nullptr;
    // Bodies replaced during the last operation are no longer running.
    for (auto &[definition, slot] : functions_)
        slot->retired.clear();
#ifdef VTX_STEP_BUDGET
    steps_ = 0;
#endif
    // Nesting (recursion, parentheses, right-grouped chains) is bounded by the host stack: the
    // interpreter stops with error 4 while a margin of the thread's own stack is left for the
    // deepest stretch between two tests, raising the error and the host's error callback. The
    // margin grows with the stack, since a host that gives a thread more stack may also use more
    // in its callbacks.
    // A thread's stack stays where it is, so it is described once per thread: for the main
    // thread the C library reads the process's memory map, which also finds a mapping that lies
    // closer below the stack than its size limit.
    struct StackSpan {
        bool known = false;
        void *low = nullptr;
        size_t size = 0;
    };
    thread_local StackSpan stack;
    if (!stack.known) {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstack(&attr, &stack.low, &stack.size);
            pthread_attr_destroy(&attr);
        }
        stack.known = true;
    }
    void *const low = stack.low;
    const size_t stackSize = stack.size;
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const uintptr_t bottom = reinterpret_cast<uintptr_t>(low);
    uintptr_t floor;
    if (low && here > bottom && here - bottom <= stackSize) {
        const uintptr_t margin = std::clamp<uintptr_t>(stackSize / 4, kMinStackMargin, kMaxStackMargin);
        floor = bottom + margin;
    } else {
        // A stack the thread cannot describe is taken to be small.
        floor = here > kUnknownStackDepth ? here - kUnknownStackDepth : here;
    }
    constexpr uintptr_t maxDepth = 8u * 1024 * 1024;
    if (here > maxDepth && here - maxDepth > floor)
        floor = here - maxDepth;
    stackFloor_ = floor;
}

void Interpreter::stack_exhausted() { raise_error(kErrSymbolsFull); }

void Interpreter::stopped() { raise_error(kErrStopped); }

// Every line break of the source outside string literals left one line marker. The markers are
// counted token by token: the text of a string may hold the byte 0x7F, which marks no line.
int32_t Interpreter::error_line() const {
    uint32_t pos = errorAt_ != UINT32_MAX ? errorAt_ : cursor_;
    pos = std::min({pos, tokenEnd_, size_});
    int32_t line = 1;
    for (uint32_t at = 0; at < pos;) {
        const uint8_t code = block_[at];
        if (code == tok::kLine)
            ++line;
        at = tok::has_text(code) ? text_end(at + 1) : at + 1;
    }
    return line;
}

} // namespace vtx
