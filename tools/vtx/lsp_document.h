// lsp_document.h - an open document of the language server: its UTF-8 text, the edits a client
// sends, and the translation between the protocol's places (0-based lines, UTF-16 code units) and
// the script model's (1-based lines, 1-based byte columns).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vtxcli {

struct LspPosition {
    int line = 0;        // 0-based
    int character = 0;   // UTF-16 code units from the line's start
};

class LspDocument {
public:
    explicit LspDocument(std::string text = {}) { setText(std::move(text)); }

    void setText(std::string text);
    // Replaces the text between two places (an incremental change).
    void replace(LspPosition from, LspPosition to, const std::string &text);

    const std::string &text() const { return text_; }
    int lineCount() const { return static_cast<int>(lineStarts_.size()); }

    // The byte offset of a protocol place; places past a line's end or the text's end are taken
    // to that end, and a place inside a character to that character's start.
    std::size_t offsetOf(LspPosition position) const;
    // The model's 1-based line and byte column of a protocol place.
    void modelPlace(LspPosition position, int &line, int &column) const;
    // The protocol place of a model place (1-based line, 1-based byte column).
    LspPosition positionOf(int line, int column) const;

    // The byte offset where a line (1-based) starts.
    std::size_t lineStart(int line) const {
        return line >= 1 && static_cast<std::size_t>(line) <= lineStarts_.size() ? lineStarts_[static_cast<std::size_t>(line) - 1]
                                                                                 : text_.size();
    }

    // UTF-16 code units in the bytes [from, to) of the text.
    static int utf16Length(const std::string &text, std::size_t from, std::size_t to);

private:
    std::size_t lineEnd(std::size_t line) const;

    std::string text_;
    std::vector<std::size_t> lineStarts_;
};

} // namespace vtxcli
