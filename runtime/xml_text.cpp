// xml_text.cpp - element and closing-tag search for the XML text functions.
#include "runtime/xml_text.h"

#include <cstring>
#include <string>

namespace vtx::xml {
namespace {

// True when name can be the name of a real element: no tag punctuation and no white space in it.
bool is_element_name(std::string_view name) {
    for (char c : name)
        if (c == '<' || c == '>' || c == '/' || is_white_space(c))
            return false;
    return !name.empty();
}

// True when "<name" at position at is an opening tag of exactly that name (a ">" or white space
// follows the name).
// prefix + name + suffix, built by appending (the tag patterns searched for).
std::string tag(std::string_view prefix, std::string_view name, std::string_view suffix = {}) {
    std::string text;
    text.reserve(prefix.size() + name.size() + suffix.size());
    text.append(prefix).append(name).append(suffix);
    return text;
}

bool opens_exactly(std::string_view text, std::string_view name, std::size_t at) {
    const std::size_t after = at + 1 + name.size();
    return after < text.size() && (text[after] == '>' || is_white_space(text[after]));
}

} // namespace

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::size_t find(std::string_view text, std::string_view pattern, std::size_t from) {
    if (from > text.size())
        return npos;
    const void *hit = memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size());
    return hit ? static_cast<std::size_t>(static_cast<const char *>(hit) - text.data()) : npos;
}

std::size_t find_element(std::string_view text, std::string_view name) {
    return find(text, tag("<", name));
}

std::size_t find_closing_tag(std::string_view text, std::string_view name, std::size_t start) {
    const std::string closing = tag("</", name, ">");
    const std::size_t first = find(text, closing, start);
    // A start whose tag name only begins with name (<items> for item), or a name that no real
    // element can carry, has no nesting to follow: its closing tag is the first one.
    if (first == npos || !is_element_name(name) || !opens_exactly(text, name, start))
        return first;

    // Follow the depth of elements of exactly this name. Since name holds no "<", occurrences of
    // either pattern cannot overlap, and every search starts past the previous one: linear time.
    const std::string opening = tag("<", name);
    std::size_t depth = 1;
    std::size_t pos = start + opening.size();
    std::size_t nextClose = first;
    std::size_t nextOpen = find(text, opening, pos);
    for (;;) {
        if (nextClose == npos)
            return npos;  // the start element is never closed
        if (nextOpen == npos || nextClose < nextOpen) {
            if (--depth == 0)
                return nextClose;
            pos = nextClose + closing.size();
            nextClose = find(text, closing, pos);
            continue;
        }
        if (opens_exactly(text, name, nextOpen)) {
            const std::size_t gt = text.find('>', nextOpen);
            if (gt == npos)
                return npos;
            if (text[gt - 1] != '/')
                ++depth;  // "<name ... />" is empty and needs no closing tag
            pos = gt + 1;
            if (nextClose < pos)
                nextClose = find(text, closing, pos);
        } else {
            pos = nextOpen + 1;
        }
        nextOpen = find(text, opening, pos);
    }
}

bool find_closed_element(std::string_view text, std::string_view name, ClosedElement &out) {
    out.start = find_element(text, name);
    if (out.start == npos)
        return false;
    out.closing = find_closing_tag(text, name, out.start);
    return out.closing != npos;
}

} // namespace vtx::xml
