// interpreter.cpp - the instance's block, reading the token stream, bracket skipping, run guards.
#include "engine/interpreter.h"

#include "engine/engine_state.h"
#include "engine/script_error.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

namespace vtx {

Interpreter::Interpreter(uint32_t size, uint32_t base, VtxCallback errorCallback)
    : block_(new uint8_t[size == 0 ? 1 : size]()), size_(size), base_(base), errorCallback_(errorCallback),
      symbolTop_(size), globalsBottom_(size), scope_(size) {}

Interpreter::~Interpreter() = default;

// ---- token stream ----

uint32_t Interpreter::skip_markers(uint32_t pos) const {
    while (pos < size_ && block_[pos] == tok::kLine)
        ++pos;
    return pos;
}

uint32_t Interpreter::text_end(uint32_t pos) const {
    if (pos >= size_)
        return size_;
    const void *zero = std::memchr(block_.get() + pos, 0, size_ - pos);
    return zero ? static_cast<uint32_t>(static_cast<const uint8_t *>(zero) - block_.get()) + 1 : size_;
}

std::string_view Interpreter::text() const {
    uint32_t from = std::min(cursor_ + 1, size_);
    uint32_t end = text_end(from);
    uint32_t length = end - from;
    if (length > 0 && end <= size_ && block_[end - 1] == 0)
        --length;
    return std::string_view(reinterpret_cast<const char *>(block_.get()) + from, length);
}

void Interpreter::advance() {
    uint8_t code = peek();
    uint32_t next = cursor_ + 1;
    if (tok::has_text(code))
        next = text_end(next);
    lastTokenEnd_ = std::min(next, size_);
    cursor_ = skip_markers(next);
}

void Interpreter::fail_missing() {
    // A missing token is reported where the previous token ended, so that a missing ';' at a
    // line's end is reported on that line.
    errorAt_ = lastTokenEnd_;
    raise_error(kErrMissingToken);
}

void Interpreter::expect(uint8_t code) {
    if (peek() != code)
        fail_missing();
    advance();
}

void Interpreter::skip_bracketed(uint8_t open, uint8_t close) {
    if (peek() != open)
        fail_missing();
    const uint32_t start = cursor_;
    const bool cacheable = start < tokenEnd_ && !bracketEnd_.empty();
    if (cacheable && bracketGeneration_[start] == tokenGeneration_) {
        move_to(bracketEnd_[start]);
        return;
    }
    // Byte walk: brackets inside string texts take part in the count, as the stream is raw bytes.
    int depth = 0;
    uint32_t pos = start;
    for (;; ++pos) {
        uint8_t b = byte_at(pos);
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
    if (cacheable && after <= tokenEnd_) {
        bracketEnd_[start] = after;
        bracketGeneration_[start] = tokenGeneration_;
    }
    lastTokenEnd_ = after;
    move_to(after);
}

void Interpreter::note_write(uint32_t offset, uint32_t length) {
    if (length == 0 || offset >= size_)
        return;
    if (offset < tokenEnd_) {
        ++tokenGeneration_;
        index_.invalidate();
    }
    if (static_cast<uint64_t>(offset) + length > symbolTop_) {
        // Writes that stay inside one record's value field change no name; anything else may.
        uint32_t rec = size_ - record::kSize * ((size_ - offset + record::kSize - 1) / record::kSize);
        uint32_t within = offset - rec;
        bool valueOnly = offset >= symbolTop_ && within >= record::kValue && within + length <= record::kValue + 4;
        if (!valueOnly)
            index_.invalidate();
    }
}

// ---- guards ----

void Interpreter::begin_operation() {
    errorAt_ = UINT32_MAX;
    // Nesting (recursion, parentheses, right-grouped chains) is bounded by the host stack: the
    // interpreter stops with error 4 well before the thread's stack is exhausted.
    pthread_attr_t attr;
    void *low = nullptr;
    size_t stackSize = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstack(&attr, &low, &stackSize);
        pthread_attr_destroy(&attr);
    }
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const uintptr_t margin = 256 * 1024, maxDepth = 8u * 1024 * 1024;
    uintptr_t floor = reinterpret_cast<uintptr_t>(low) + margin;
    if (!low || stackSize <= 2 * margin)
        floor = here > 512 * 1024 ? here - 512 * 1024 : 0;
    if (here > maxDepth && here - maxDepth > floor)
        floor = here - maxDepth;
    stackFloor_ = floor;
}

void Interpreter::check_stack() {
    if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < stackFloor_)
        raise_error(kErrSymbolsFull);
}

void Interpreter::poll_stop() {
    if (engine().stopRequest.load(std::memory_order_relaxed) || destroyed.load(std::memory_order_relaxed))
        raise_error(kErrStopped);
}

// Every line break of the source outside string literals left one line marker.
int32_t Interpreter::error_line() const {
    uint32_t pos = errorAt_ != UINT32_MAX ? errorAt_ : cursor_;
    pos = std::min({pos, tokenEnd_, size_});
    return 1 + static_cast<int32_t>(std::count(block_.get(), block_.get() + pos, tok::kLine));
}

} // namespace vtx
