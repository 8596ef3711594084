// TokenListing.cpp - the token stream decoded for reading.
#include "TokenListing.h"

#include "engine/nibble.h"
#include "engine/tokens.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>

namespace vtxhost {

namespace {

// Text shown for a token code without text of its own: the keyword or operator it stands for.
const char *code_text(uint8_t code) {
    using namespace vtx::tok;
    // The end code is named before the tables are searched, so it always reads "end of script".
    if (code == kEnd)
        return "end of script";
    // The line code is skipped in the keyword table, and entries with empty text are passed over,
    // so a code with no usable text falls through to nullptr and the caller shows it as a single
    // character.
    for (const NameEntry &k : kKeywords)
        if (k.code == code && code != kLine && k.text[0])
            return k.text;
    for (const NameEntry &o : kOperators)
        if (o.code == code && o.text[0])
            return o.text;
    return nullptr;
}

// The text stops at the first zero byte or at `end`, whichever comes first. Quotes, backslashes
// and the three control characters get C escapes, and other unprintable bytes are written as hex,
// e.g. byte 7 becomes \x07.
std::string quoted(const uint8_t *p, const uint8_t *end) {
    std::string s = "\"";
    for (; p < end && *p; ++p) {
        switch (*p) {
        case '\n': s += "\\n"; break;
        case '\t': s += "\\t"; break;
        case '\r': s += "\\r"; break;
        case '"': s += "\\\""; break;
        case '\\': s += "\\\\"; break;
        default:
            if (std::isprint(*p)) {
                s += static_cast<char>(*p);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", *p);
                s += hex;
            }
        }
    }
    return s + "\"";
}

// Appends printf-style text.
void appendf(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string &out, const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // A first pass with no buffer measures the length. It consumes `args`, so the copy `again` is
    // what the second pass formats from. An empty result or a negative (failing) size appends
    // nothing.
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (size > 0) {
        const std::size_t at = out.size();
        // One extra byte is made for the terminator that vsnprintf writes; the resize after it
        // drops that byte again.
        out.resize(at + static_cast<std::size_t>(size) + 1);
        std::vsnprintf(out.data() + at, static_cast<std::size_t>(size) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(size));
    }
    va_end(again);
}

} // namespace

std::string TokenList(const uint8_t *stream, int32_t length, const std::function<int32_t(int32_t builtLine)> &sourceLine) {
    std::string out;
    appendf(out, "%5s %6s  %-4s %s\n", "LINE", "OFFSET", "CODE", "TOKEN");
    // Line codes only advance this counter and are never listed, so each listed token carries the
    // built line it lies on.
    int line = 1;
    const uint8_t *end = stream + length;
    for (const uint8_t *p = stream; p < end;) {
        const uint8_t code = *p;
        if (code == vtx::tok::kLine) {
            ++line;
            ++p;
            continue;
        }
        const long offset = p - stream;
        const char printable = std::isprint(code) ? static_cast<char>(code) : '.';
        // The text is scanned up to the next zero byte for every code, but it is only shown or
        // skipped for codes that carry text.
        const uint8_t *text = p + 1;
        const uint8_t *after = text;
        while (after < end && *after)
            ++after;
        std::string shown;
        if (code == vtx::tok::kIdentifier) {
            shown = "identifier " + std::string(text, after);
        } else if (code == vtx::tok::kString) {
            shown = "string " + quoted(text, after);
        } else if (code == vtx::tok::kConstant) {
            // A constant's text is nibble-encoded. The decoded value is shown as signed next to
            // the raw characters.
            const uint32_t value = vtx::nibble_decode(text, after);
            shown = "constant " + std::to_string(static_cast<int32_t>(value)) + "  (nibbles \"" +
                    std::string(text, after) + "\")";
        } else if (const char *t = code_text(code)) {
            shown = t;
        } else {
            shown = std::string(1, printable);
        }
        appendf(out, "%5d %6ld  %02X %c %s\n", sourceLine(line), offset, code, printable, shown.c_str());
        if (code == vtx::tok::kEnd) {
            // Whatever follows the end code is counted as padding, e.g. an end code at offset 40
            // of a 64-byte stream gives padding at 41 of 23 bytes.
            appendf(out, "%5s %6ld  padding, %ld bytes\n", "", static_cast<long>(p + 1 - stream),
                    static_cast<long>(end - p - 1));
            return out;
        }
        // A text-bearing code moves past its terminating zero. The min keeps `p` at `end` when the
        // text runs to the end of the buffer unterminated.
        p = vtx::tok::has_text(code) ? std::min(after + 1, end) : p + 1;
    }
    return out;
}

std::string HexDump(const uint8_t *stream, int32_t length) {
    std::string out;
    for (int32_t row = 0; row < length; row += 16) {
        appendf(out, "%06x ", row);
        // A short last row is padded with three spaces per missing byte so that its character
        // column lines up, e.g. length 20 gives a second row of 4 bytes and 12 blanks.
        for (int32_t i = row; i < row + 16; ++i) {
            if (i < length)
                appendf(out, " %02x", stream[i]);
            else
                out += "   ";
        }
        out += "  ";
        for (int32_t i = row; i < row + 16 && i < length; ++i)
            out += std::isprint(stream[i]) ? static_cast<char>(stream[i]) : '.';
        out += '\n';
    }
    return out;
}

} // namespace vtxhost
