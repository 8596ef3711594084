// xml_intrinsics.cpp - xmlis, xmlde, xmlse, xmlfe, xmlge, xmlgena, xmlgea, xmldea, xmlsea.
//
// Plain text operations on zero-terminated strings in script memory. Every text and name must end
// inside the interpreter's block and be at most 32767 characters long, every out argument must lie
// in the block, and every write must stay inside it; otherwise the function changes nothing and
// returns 0.
#include "runtime/intrinsics.h"
#include "runtime/script_access.h"
#include "runtime/xml_text.h"

#include "engine/script_memory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace vtx::intrinsic {
namespace {

using xml::npos;

uint32_t address(int32_t value) { return static_cast<uint32_t>(value); }
int32_t value_of(uint32_t addr) { return static_cast<int32_t>(addr); }

// A text or name argument: not null, terminated inside the block, at most 32767 characters.
bool xml_string(int32_t arg, ScriptString &out) {
    return arg != 0 && script_string(address(arg), out) && out.length <= kMaxLength;
}

std::string_view view(const ScriptString &s) {
    return {reinterpret_cast<const char *>(s.bytes), static_cast<std::size_t>(s.length)};
}

// Out arguments: a 32-bit address or a 16-bit count must fit in the block.
bool out_address_ok(int32_t arg) { return arg != 0 && memory::check(address(arg), 4); }
bool out_count_ok(int32_t arg) { return arg != 0 && memory::check(address(arg), 2); }

// The opening tag's ">" of the element that starts at start, or npos.
std::size_t opening_tag_end(std::string_view text, std::size_t start) { return text.find('>', start); }

// Number of runs of "=" (consecutive ones count once) in text[from, to).
int32_t equals_runs(std::string_view text, std::size_t from, std::size_t to) {
    int32_t runs = 0;
    for (std::size_t i = from; i < to; ++i)
        if (text[i] == '=' && (i == from || text[i - 1] != '='))
            ++runs;
    return runs;
}

struct Attribute {
    std::size_t element = 0;     // the element's start
    std::size_t name = 0;        // first character of the name (the "=" when the name is empty)
    std::size_t nameLength = 0;
    std::size_t value = 0;       // first character of the value
    std::size_t valueLength = 0;
    std::size_t closingQuote = 0;
};

// The index-th attribute (from 1) of the element name in text.
bool locate_attribute(std::string_view text, std::string_view name, int32_t index, Attribute &a) {
    if (index < 1)
        return false;
    a.element = xml::find_element(text, name);
    if (a.element == npos)
        return false;
    const std::size_t gt = opening_tag_end(text, a.element);
    if (gt == npos || index > equals_runs(text, a.element, gt))
        return false;

    // The index-th "=" character; there are at least as many as there are runs before the ">".
    std::size_t eq = a.element;
    for (int32_t seen = 0;; ++eq)
        if (text[eq] == '=' && ++seen == index)
            break;

    std::size_t first = eq;
    while (first > 0 && !xml::is_white_space(text[first - 1]))
        --first;
    a.name = first;
    a.nameLength = eq - first;

    const std::size_t quote = text.find('"', eq);
    if (quote == npos)
        return false;
    const std::size_t closing = text.find('"', quote + 1);
    if (closing == npos)
        return false;
    a.value = quote + 1;
    a.valueLength = closing - a.value;
    a.closingQuote = closing;
    return true;
}

// xmlge's work, also used by xmlfe: the element's end, 0 when it or its closing tag is missing.
int32_t get_element(int32_t textArg, int32_t nameArg, int32_t outAddress, int32_t outLength) {
    if (!out_address_ok(outAddress) || !out_count_ok(outLength))
        return 0;
    store_i16(address(outLength), 0);

    ScriptString text, name;
    if (!xml_string(textArg, text) || !xml_string(nameArg, name))
        return 0;
    const std::string_view t = view(text), n = view(name);
    xml::ClosedElement e;
    if (!xml::find_closed_element(t, n, e))
        return 0;
    const std::size_t closing = e.closing;
    // The closing tag holds a ">", so the opening tag's ">" exists.
    const std::size_t content = opening_tag_end(t, e.start) + 1;
    const uint32_t end = text.addr + static_cast<uint32_t>(closing + n.size() + 3);

    store_i32(address(outAddress), value_of(text.addr + static_cast<uint32_t>(content)));
    if (closing > content)
        store_i16(address(outLength), static_cast<int32_t>(closing - content));
    return value_of(end);
}

// Moves text[from, end], terminator included, to position to of the same string.
void move_tail(const ScriptString &s, std::size_t to, std::size_t from) {
    const std::size_t count = static_cast<std::size_t>(s.length) - from + 1;
    will_write(s.addr + static_cast<uint32_t>(std::min(to, from)), static_cast<int64_t>(count + (to > from ? to - from : 0)));
    std::memmove(s.bytes + to, s.bytes + from, count);
}

} // namespace

int32_t xmlis(std::span<const int32_t> args) {
    const uint32_t buffer = address(args[0]);
    const int32_t size = low16(args[1]);
    if (buffer == 0 || size < 1 || !in_memory(buffer, size))
        return 0;
    will_write(buffer, size);
    std::memset(host(buffer), 0, static_cast<std::size_t>(size));
    return 1;
}

int32_t xmlde(std::span<const int32_t> args) {
    ScriptString text, name;
    if (!xml_string(args[0], text) || !xml_string(args[1], name))
        return 0;
    const std::string_view t = view(text), n = view(name);
    xml::ClosedElement e;
    if (!xml::find_closed_element(t, n, e))
        return 0;
    move_tail(text, e.start, e.closing + n.size() + 3);
    return value_of(text.addr + static_cast<uint32_t>(e.start));
}

int32_t xmlse(std::span<const int32_t> args) {
    const uint32_t position = address(args[1]);
    const int32_t capacity = low16(args[2]);
    ScriptString buffer, name, value;
    if (capacity == 0 || !xml_string(args[0], buffer) || !xml_string(args[3], name) || !xml_string(args[4], value))
        return 0;
    if (name.length == 0 || value.length == 0)
        return 0;
    // The insert position must lie in the buffer's text (its terminator included).
    if (position < buffer.addr || position - buffer.addr > static_cast<uint32_t>(buffer.length))
        return 0;
    const int64_t elementLength = 2 * int64_t{name.length} + value.length + 5;
    const int64_t newLength = buffer.length + elementLength;
    if (newLength > capacity || !in_block(buffer.addr, newLength + 1))
        return 0;

    // Name and value may lie in the buffer itself: take them before the text moves.
    const std::string element =
        "<" + std::string(view(name)) + ">" + std::string(view(value)) + "</" + std::string(view(name)) + ">";
    const std::size_t at = position - buffer.addr;
    move_tail(buffer, at + element.size(), at);
    std::memcpy(buffer.bytes + at, element.data(), element.size());
    return value_of(position + static_cast<uint32_t>(element.size()));
}

int32_t xmlfe(std::span<const int32_t> args) {
    const uint32_t nameBuffer = address(args[1]);
    const int32_t size = low16(args[2]);
    ScriptString text;
    if (!xml_string(args[0], text) || nameBuffer == 0 || size < 1 || !in_memory(nameBuffer, size))
        return 0;
    if (!out_address_ok(args[3]) || !out_count_ok(args[4]))
        return 0;
    const std::string_view t = view(text);
    const std::size_t lt = t.find('<');
    if (lt == npos || t.find('>', lt) == npos)
        return 0;
    std::size_t end = lt + 1;
    while (end < t.size() && t[end] != ' ' && t[end] != '>')
        ++end;
    // The name buffer may overlap the text: take the name before writing it.
    const std::string name(t.substr(lt + 1, std::min(end - lt - 1, static_cast<std::size_t>(size - 1))));

    will_write(nameBuffer, size);
    std::memset(host(nameBuffer), 0, static_cast<std::size_t>(size));
    std::memcpy(host(nameBuffer), name.data(), name.size());
    return get_element(value_of(text.addr + static_cast<uint32_t>(lt)), value_of(nameBuffer), args[3], args[4]);
}

int32_t xmlge(std::span<const int32_t> args) { return get_element(args[0], args[1], args[2], args[3]); }

int32_t xmlgena(std::span<const int32_t> args) {
    if (!out_count_ok(args[2]))
        return 0;
    store_i16(address(args[2]), 0);
    ScriptString text, name;
    if (!xml_string(args[0], text) || !xml_string(args[1], name))
        return 0;
    const std::string_view t = view(text);
    const std::size_t start = xml::find_element(t, view(name));
    if (start == npos)
        return 0;
    const std::size_t gt = opening_tag_end(t, start);
    if (gt == npos)
        return 0;
    store_i16(address(args[2]), equals_runs(t, start, gt));
    return value_of(text.addr + static_cast<uint32_t>(start));
}

int32_t xmlgea(std::span<const int32_t> args) {
    ScriptString text, name;
    if (!xml_string(args[0], text) || !xml_string(args[1], name))
        return 0;
    if (!out_address_ok(args[3]) || !out_count_ok(args[4]) || !out_address_ok(args[5]) || !out_count_ok(args[6]))
        return 0;
    Attribute a;
    if (!locate_attribute(view(text), view(name), low16(args[2]), a))
        return 0;
    store_i32(address(args[3]), value_of(text.addr + static_cast<uint32_t>(a.name)));
    store_i16(address(args[4]), static_cast<int32_t>(a.nameLength));
    store_i32(address(args[5]), value_of(text.addr + static_cast<uint32_t>(a.value)));
    store_i16(address(args[6]), static_cast<int32_t>(a.valueLength));
    return value_of(text.addr + static_cast<uint32_t>(a.element));
}

int32_t xmldea(std::span<const int32_t> args) {
    ScriptString text, name;
    if (!xml_string(args[0], text) || !xml_string(args[1], name))
        return 0;
    Attribute a;
    if (!locate_attribute(view(text), view(name), low16(args[2]), a) || a.nameLength == 0 || a.valueLength == 0)
        return 0;
    move_tail(text, a.name, a.closingQuote + 1);
    return value_of(text.addr + static_cast<uint32_t>(a.element));
}

int32_t xmlsea(std::span<const int32_t> args) {
    const int32_t capacity = low16(args[2]);
    ScriptString buffer, text, element, name, value;
    if (!xml_string(args[0], buffer) || !xml_string(args[1], text) || !xml_string(args[3], element) ||
        !xml_string(args[4], name) || !xml_string(args[5], value))
        return 0;
    // The text must be part of the buffer's text, so that the capacity covers the move.
    if (text.addr < buffer.addr || text.addr - buffer.addr > static_cast<uint32_t>(buffer.length))
        return 0;
    const std::string_view t = view(text);
    const std::size_t start = xml::find_element(t, view(element));
    if (start == npos)
        return 0;
    const std::size_t gt = opening_tag_end(t, start);
    if (gt == npos)
        return 0;
    const int64_t insertLength = int64_t{name.length} + value.length + 4;
    const int64_t newLength = buffer.length + insertLength;
    if (newLength > capacity)
        return 0;
    const uint32_t result = text.addr + static_cast<uint32_t>(start);
    if (name.length == 0 || value.length == 0)
        return value_of(result);
    if (!in_block(buffer.addr, newLength + 1))
        return 0;

    // Name and value may lie in the buffer itself: take them before the text moves.
    const std::string insertion = " " + std::string(view(name)) + "=\"" + std::string(view(value)) + "\"";
    move_tail(text, gt + insertion.size(), gt);
    std::memcpy(text.bytes + gt, insertion.data(), insertion.size());
    return value_of(result);
}

} // namespace vtx::intrinsic
