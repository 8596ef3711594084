// lsp_document.cpp - document text, edits and place translation for `vtx lsp`.
#include "lsp_document.h"

#include <algorithm>

namespace vtxcli {

namespace {

// Bytes of the UTF-8 sequence that starts with `lead`; a stray byte counts as one.
std::size_t sequenceLength(unsigned char lead) {
    // A lead byte from 0xF0 to 0xF7 starts a four-byte sequence; 0xF8 and above fall through the
    // next test and count as one byte.
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    // 0xE0 to 0xEF start three-byte sequences; 0xF8 to 0xFF are no lead byte at all and count as
    // one.
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    // ASCII and continuation bytes (0x80 to 0xBF) both count as one, so a scan steps over a stray
    // continuation byte one byte at a time.
    return 1;
}

} // namespace

void LspDocument::setText(std::string text) {
    text_ = std::move(text);
    lineStarts_.assign(1, 0);
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (text_[i] == '\n')
            lineStarts_.push_back(i + 1);
}

void LspDocument::replace(LspPosition from, LspPosition to, const std::string &text) {
    // Both ends are clamped by offsetOf, and a reversed range is swapped, so the slice below is
    // always in bounds.
    std::size_t begin = offsetOf(from), end = offsetOf(to);
    if (end < begin)
        std::swap(begin, end);
    std::string next;
    next.reserve(text_.size() - (end - begin) + text.size());
    next.append(text_, 0, begin).append(text).append(text_, end, std::string::npos);
    // The line index is rebuilt over the whole text, so each edit costs time linear in the
    // document.
    setText(std::move(next));
}

std::size_t LspDocument::lineEnd(std::size_t line) const {
    return line + 1 < lineStarts_.size() ? lineStarts_[line + 1] - 1 : text_.size();
}

std::size_t LspDocument::offsetOf(LspPosition position) const {
    if (position.line < 0)
        return 0;
    if (static_cast<std::size_t>(position.line) >= lineStarts_.size())
        return text_.size();
    const auto line = static_cast<std::size_t>(position.line);
    const std::size_t end = lineEnd(line);
    std::size_t at = lineStarts_[line];
    int units = 0;
    // Steps whole UTF-8 sequences and counts their UTF-16 units until the requested count is
    // reached or the line ends.
    while (at < end && units < position.character) {
        const std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(text_[at])), end - at);
        // A four-byte sequence is outside the Basic Multilingual Plane and takes a surrogate pair,
        // two units; every shorter sequence takes one.
        const int width = n == 4 ? 2 : 1;
        // A place that falls between the two halves of a pair stops before the pair: character 1
        // on a line that opens with a four-byte character gives 0 + 2 > 1, so the offset stays at
        // the line start.
        if (units + width > position.character)
            break;
        units += width;
        at += n;
    }
    return at;
}

void LspDocument::modelPlace(LspPosition position, int &line, int &column) const {
    const std::size_t offset = offsetOf(position);
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    line = static_cast<int>(after - lineStarts_.begin());
    column = static_cast<int>(offset - *std::prev(after)) + 1;
}

LspPosition LspDocument::positionOf(int line, int column) const {
    if (line < 1)
        return {};
    // A line past the end maps to the start of the last line.
    if (static_cast<std::size_t>(line) > lineStarts_.size())
        return {static_cast<int>(lineStarts_.size()) - 1, 0};
    const std::size_t start = lineStarts_[static_cast<std::size_t>(line) - 1];
    const std::size_t end = lineEnd(static_cast<std::size_t>(line) - 1);
    // The column is taken as at least 1 and is clamped to the line's end before its bytes are
    // counted in UTF-16 units.
    const std::size_t at = std::min(end, start + static_cast<std::size_t>(std::max(column, 1) - 1));
    return {line - 1, utf16Length(text_, start, at)};
}

int LspDocument::utf16Length(const std::string &text, std::size_t from, std::size_t to) {
    int units = 0;
    to = std::min(to, text.size());
    while (from < to) {
        // A sequence that reaches past `to` is still counted whole.
        const std::size_t n = sequenceLength(static_cast<unsigned char>(text[from]));
        units += n == 4 ? 2 : 1;
        from += n;
    }
    return units;
}

} // namespace vtxcli
