// line_editor.h - a small line editor for the interactive console: the line being typed with a
// cursor, the usual movement and deletion keys, and a history recalled with Up and Down.
//
// It puts the terminal into raw mode while it lives (and restores it, also when the program is
// ended by a signal) and draws the prompt line itself, so that text arriving meanwhile can be shown
// above it.
#pragma once

#include <string>
#include <vector>

namespace vtxcli {

class LineEditor {
public:
    enum class Event {
        None,         // the key changed the line (or nothing)
        Line,         // Enter: the line is complete
        EndOfInput,   // Ctrl-D on an empty line
        Interrupt,    // Ctrl-C
    };

    // Edits on the terminal `in`, drawing on `out`. Raw mode only when `in` is a terminal.
    LineEditor(int in, int out, std::string prompt);
    ~LineEditor();
    LineEditor(const LineEditor &) = delete;
    LineEditor &operator=(const LineEditor &) = delete;

    bool interactive() const { return raw_; }

    // Takes one byte typed; with Event::Line the line is in `line` (and in the history when it is
    // not empty and differs from the last entry), and the editor starts a new empty line.
    Event feed(char byte, std::string &line);

    // Draws the prompt and the line with the cursor in place.
    void redraw();
    // Removes the prompt line from the screen, so that other text can be written in its place.
    void hide();

    const std::vector<std::string> &history() const { return history_; }

private:
    Event key(char byte, std::string &line);
    void escape_sequence(char final, int parameter);
    void recall(int step);
    void write_out(const std::string &text);

    int in_, out_;
    std::string prompt_;
    bool raw_ = false;
    std::string buffer_;
    size_t cursor_ = 0;
    std::vector<std::string> history_;
    size_t recalled_ = 0;          // index into history_; history_.size() for the line being typed
    std::string typed_;            // the line being typed while the history is shown
    int escape_ = 0;               // 0 none, 1 after ESC, 2 after ESC [ or ESC O
    int parameter_ = 0;
};

} // namespace vtxcli
