#include "token_listing.h"

#include <cctype>
#include <string>

namespace vtxcli {

namespace {

// Text shown for a token code without text of its own.
const char *code_text(uint8_t code) {
    switch (code) {
    case 'b': return "break";
    case 'c': return "char";
    case 'e': return "else";
    case 'f': return "for";
    case 'i': return "if";
    case 'l': return "int";
    case 'r': return "return";
    case 'w': return "while";
    case 'P': return "++";
    case 'D': return "--";
    case 'E': return "==";
    case 'N': return "!=";
    case 'G': return ">=";
    case 'L': return "<=";
    case 'A': return "+=";
    case 'B': return "-=";
    case 'M': return "*=";
    case 'V': return "/=";
    case 'R': return "%=";
    case 'Y': return "<<";
    case 'Z': return ">>";
    case '&': return "&&";
    case '|': return "||";
    case 0x40: return "&";
    case '$': return "|";
    case 0xFF: return "end of script";
    default: return nullptr;
    }
}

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

} // namespace

void print_token_list(FILE *out, const uint8_t *stream, int32_t length) {
    std::fprintf(out, "%5s %6s  %-4s %s\n", "LINE", "OFFSET", "CODE", "TOKEN");
    int line = 1;
    const uint8_t *end = stream + length;
    for (const uint8_t *p = stream; p < end;) {
        const uint8_t code = *p;
        if (code == 0x7F) {
            ++line;
            ++p;
            continue;
        }
        const long offset = p - stream;
        const char printable = std::isprint(code) ? static_cast<char>(code) : '.';
        const uint8_t *text = p + 1;
        const uint8_t *after = text;
        while (after < end && *after)
            ++after;
        std::string shown;
        if (code == 'I') {
            shown = "identifier " + std::string(text, after);
        } else if (code == 'S') {
            shown = "string " + quoted(text, after);
        } else if (code == 'C') {
            uint32_t value = 0;
            for (const uint8_t *q = text; q < after && *q >= 0x30 && *q <= 0x3F; ++q)
                value = (value << 4) | (*q & 0xF);
            shown = "constant " + std::to_string(static_cast<int32_t>(value)) + "  (nibbles \"" +
                    std::string(text, after) + "\")";
        } else if (const char *t = code_text(code)) {
            shown = t;
        } else {
            shown = std::string(1, printable);
        }
        std::fprintf(out, "%5d %6ld  %02X %c %s\n", line, offset, code, printable, shown.c_str());
        if (code == 0xFF) {
            std::fprintf(out, "%5s %6ld  padding, %ld bytes\n", "", static_cast<long>(p + 1 - stream),
                         static_cast<long>(end - p - 1));
            return;
        }
        p = (code == 'I' || code == 'S' || code == 'C') ? std::min(after + 1, end) : p + 1;
    }
}

void print_hex_dump(FILE *out, const uint8_t *stream, int32_t length) {
    for (int32_t row = 0; row < length; row += 16) {
        std::fprintf(out, "%06x ", row);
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
