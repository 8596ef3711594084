// prtf.cpp - formatted output: the script's only way to produce text.
//
// The text is formatted into a buffer of 400 characters and handed to the current output
// callback, or written to standard output when there is none.
#include "engine/callbacks.h"
#include "engine/script_memory.h"
#include "runtime/intrinsics.h"

#include <cstdio>
#include <cstring>

namespace vtx::intrinsic {

namespace {

constexpr int kCapacity = 400;

class Formatter {
public:
    explicit Formatter(std::span<const int32_t> args) : args_(args) {}

    bool full() const { return length_ >= kCapacity; }
    int length() const { return length_; }

    const char *text() const { return buffer_; }

    void put(char c) {
        if (length_ < kCapacity)
            buffer_[length_++] = c;
    }
    void put(const char *text, int n) {
        for (int i = 0; i < n && !full(); ++i)
            put(text[i]);
    }
    void pad(char c, int n) {
        for (int i = 0; i < n && !full(); ++i)
            put(c);
    }

    // The next argument; directives beyond the arguments supplied read 0.
    int32_t next_argument() { return next_ < args_.size() ? args_[next_++] : 0; }

    void format(const uint8_t *fmt, int32_t n);

private:
    void conversion(char letter, bool left, char padChar, int16_t width);

    std::span<const int32_t> args_;
    size_t next_ = 1;
    int length_ = 0;
    char buffer_[kCapacity + 1] = {};
};

void Formatter::conversion(char letter, bool left, char padChar, int16_t width) {
    char number[16];
    const char *text = number;
    int n = 0;
    switch (letter) {
    case 'c': {
        const char c = static_cast<char>(next_argument() & 0xFF);
        if (!left)
            pad(padChar, width - 1);
        put(c);
        if (left)
            pad(padChar, width - 1);
        return;
    }
    case 'd':
    case 'i':
        n = std::snprintf(number, sizeof number, "%d", next_argument());
        break;
    case 'x':
        n = std::snprintf(number, sizeof number, "%x", static_cast<uint32_t>(next_argument()));
        break;
    case 's': {
        const uint32_t addr = static_cast<uint32_t>(next_argument());
        if (!memory::check(addr, 0))
            return;
        // A string whose terminator is not inside the block ends at the block's end.
        const uint32_t available = static_cast<uint32_t>(memory::current().base + memory::current().size - addr);
        text = reinterpret_cast<const char *>(memory::at(addr));
        const void *zero = std::memchr(text, 0, available);
        n = zero ? static_cast<int>(static_cast<const char *>(zero) - text) : static_cast<int>(available);
        break;
    }
    default:
        put(letter);   // anything else prints itself; the %, '-' and width are dropped
        return;
    }
    const int16_t padding = static_cast<int16_t>(width - n);
    if (!left)
        pad(padChar, padding);
    put(text, n);
    if (left)
        pad(padChar, padding);
}

void Formatter::format(const uint8_t *fmt, int32_t n) {
    int32_t i = 0;
    while (i < n && !full()) {
        const char c = static_cast<char>(fmt[i++]);
        if (c != '%') {
            put(c);
            continue;
        }
        if (i == n)
            return;
        char letter = static_cast<char>(fmt[i++]);
        bool left = false;
        if (letter == '-') {
            left = true;
            if (i == n)
                return;
            letter = static_cast<char>(fmt[i++]);
        }
        char padChar = ' ';
        int16_t width = 0;
        if (letter >= '0' && letter <= '9') {
            if (letter == '0')
                padChar = '0';
            while (letter >= '0' && letter <= '9') {
                width = static_cast<int16_t>(width * 10 + (letter - '0'));
                if (i == n)
                    return;
                letter = static_cast<char>(fmt[i++]);
            }
        }
        conversion(letter, left, padChar, width);
    }
}

} // namespace

int32_t prtf(std::span<const int32_t> args) {
    const uint32_t format = static_cast<uint32_t>(args[0]);
    if (format == 0) {
        // A ready text, passed on unformatted and uncut; it must lie in script memory.
        const uint32_t textAddr = args.size() > 1 ? static_cast<uint32_t>(args[1]) : 0;
        const int32_t length = memory::string_length(textAddr);
        if (length >= 0)
            emit_output(reinterpret_cast<const char *>(memory::at(textAddr)), length);
        return 0;
    }
    Formatter f(args);
    // The format string must end inside the block; otherwise nothing is formatted.
    const int32_t length = memory::string_length(format);
    if (length > 0)
        f.format(memory::at(format), length);
    if (emit_output(f.text(), f.length()))
        return 0;
    const size_t written = std::fwrite(f.text(), 1, static_cast<size_t>(f.length()), stdout);
    std::fflush(stdout);
    return static_cast<int32_t>(written);
}

int32_t rst(std::span<const int32_t>) {
    std::fputs("GSMExit\n", stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace vtx::intrinsic
