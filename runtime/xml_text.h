// xml_text.h - locating elements and their closing tags in a plain text.
//
// These are text searches, not a parser: an element of name N starts at the first "<" directly
// followed by N (a longer name that begins with N matches as well), its opening tag runs to the
// first ">" after that, and its closing tag is "</N>".
#pragma once

#include <cstddef>
#include <string_view>

namespace vtx::xml {

constexpr std::size_t npos = std::string_view::npos;

// Blank, tab, line feed, vertical tab, form feed or carriage return.
bool is_white_space(char c);

// First occurrence of pattern in text at or after from (linear in the text), or npos.
std::size_t find(std::string_view text, std::string_view pattern, std::size_t from = 0);

// Start of the first element named name: the position of its "<", or npos.
std::size_t find_element(std::string_view text, std::string_view name);

// Position of the "<" of the closing tag of the element that starts at start, or npos. Without a
// nested element of the same name this is the first "</name>" after the start; with nesting it is
// the start element's own closing tag (npos when it has none).
std::size_t find_closing_tag(std::string_view text, std::string_view name, std::size_t start);

// The first element named name together with its closing tag: false when either is missing.
struct ClosedElement {
    std::size_t start = npos;     // its "<"
    std::size_t closing = npos;   // the "<" of its closing tag
};
bool find_closed_element(std::string_view text, std::string_view name, ClosedElement &out);

} // namespace vtx::xml
