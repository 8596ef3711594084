// token_listing.cpp - the token stream decoded for reading.
#include "token_listing.h"

#include "engine/nibble.h"
#include "engine/tokens.h"

#include <cctype>
#include <string>

namespace vtxcli {

namespace {

// Text shown for a token code without text of its own: the keyword or operator it stands for.
const char *code_text(uint8_t code) {
    using namespace vtx::tok;
    // The end code is checked first, so its fixed label wins over any keyword or operator entry
    // with the same code.
    if (code == kEnd)
        return "end of script";
    // The line-break code is excluded here because the listing consumes it as a line counter and
    // never shows it as a row.
    for (const NameEntry &k : kKeywords)
        if (k.code == code && code != kLine && k.text[0])
            return k.text;
    for (const NameEntry &o : kOperators)
        if (o.code == code && o.text[0])
            return o.text;
    return nullptr;
}

// Reads up to the first NUL or the end of the buffer, whichever comes first, and escapes quotes,
// backslashes and control characters so the string prints on one row.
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
                // Other unprintable bytes become a hex escape, so a byte 0x07 is shown as \x07.
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", *p);
                s += hex;
            }
        }
    }
    return s + "\"";
}

} // namespace

void print_token_list(FILE *out, const uint8_t *stream, int32_t length,
                      const std::function<int32_t(int32_t builtLine)> &sourceLine) {
    std::fprintf(out, "%5s %6s  %-4s %s\n", "LINE", "OFFSET", "CODE", "TOKEN");
    // Counts lines of the built file, starting at 1; sourceLine maps each count to the line that
    // is printed.
    int line = 1;
    const uint8_t *end = stream + length;
    for (const uint8_t *p = stream; p < end;) {
        const uint8_t code = *p;
        // Line-break codes only advance the counter and print no row.
        if (code == vtx::tok::kLine) {
            ++line;
            ++p;
            continue;
        }
        const long offset = p - stream;
        const char printable = std::isprint(code) ? static_cast<char>(code) : '.';
        const uint8_t *text = p + 1;
        // The token's text runs up to its NUL terminator, or to the end of the stream if there is
        // none.
        const uint8_t *after = text;
        while (after < end && *after)
            ++after;
        std::string shown;
        if (code == vtx::tok::kIdentifier) {
            shown = "identifier " + std::string(text, after);
        } else if (code == vtx::tok::kString) {
            shown = "string " + quoted(text, after);
        } else if (code == vtx::tok::kConstant) {
            // The decoded value is printed as a signed 32-bit number, so 0xFFFFFFFF appears as -1.
            const uint32_t value = vtx::nibble_decode(text, after);
            shown = "constant " + std::to_string(static_cast<int32_t>(value)) + "  (nibbles \"" +
                    std::string(text, after) + "\")";
        } else if (const char *t = code_text(code)) {
            shown = t;
        } else {
            shown = std::string(1, printable);
        }
        std::fprintf(out, "%5d %6ld  %02X %c %s\n", sourceLine(line), offset, code, printable, shown.c_str());
        // Everything after the end code is reported as padding and not decoded: with a length of
        // 20 and the end code at offset 15, padding starts at 16 and is 4 bytes.
        if (code == vtx::tok::kEnd) {
            std::fprintf(out, "%5s %6ld  padding, %ld bytes\n", "", static_cast<long>(p + 1 - stream),
                         static_cast<long>(end - p - 1));
            return;
        }
        // Tokens with text skip past their NUL, clamped to end when the text is unterminated; all
        // other tokens take one byte.
        p = vtx::tok::has_text(code) ? std::min(after + 1, end) : p + 1;
    }
}

void print_hex_dump(FILE *out, const uint8_t *stream, int32_t length) {
    for (int32_t row = 0; row < length; row += 16) {
        std::fprintf(out, "%06x ", row);
        // A short last row is padded with three spaces per missing byte, so the character column
        // stays aligned.
        for (int32_t i = row; i < row + 16; ++i) {
            if (i < length)
                std::fprintf(out, " %02x", stream[i]);
            else
                std::fputs("   ", out);
        }
        std::fputs("  ", out);
        for (int32_t i = row; i < row + 16 && i < length; ++i)
            std::fputc(std::isprint(stream[i]) ? stream[i] : '.', out);
        std::fputc('\n', out);
    }
}

} // namespace vtxcli
