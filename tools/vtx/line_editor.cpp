// line_editor.cpp - the console's line editor.
#include "line_editor.h"

#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace vtxcli {

namespace {

// The terminal's settings before raw mode, for the signal handler that restores them.
termios g_saved{};
// -1 means there is no saved terminal to restore; the destructor resets it to -1.
int g_savedFd = -1;

// Restores the terminal, then raises the same signal again with its default action, so the process
// ends as that signal would end it.
void restore_and_end(int signal) {
    if (g_savedFd >= 0)
        tcsetattr(g_savedFd, TCSAFLUSH, &g_saved);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

LineEditor::LineEditor(int in, int out, std::string prompt) : in_(in), out_(out), prompt_(std::move(prompt)) {
    termios settings{};
    if (!isatty(in_) || tcgetattr(in_, &settings) != 0)
        return;
    g_saved = settings;
    g_savedFd = in_;
    cfmakeraw(&settings);
    // cfmakeraw also turns off output processing; this turns it back on.
    settings.c_oflag |= OPOST | ONLCR;   // "\n" still starts a new line on the screen
    // A read waits for at least one byte and has no timeout.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (tcsetattr(in_, TCSAFLUSH, &settings) != 0)
        return;
    raw_ = true;
    // These handlers are installed only once raw mode is in effect.
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT})
        std::signal(signal, restore_and_end);
}

LineEditor::~LineEditor() {
    if (!raw_)
        return;
    tcsetattr(in_, TCSAFLUSH, &g_saved);
    g_savedFd = -1;
}

void LineEditor::write_out(const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        // The loop retries partial writes; it gives up silently on an error or a zero-byte write.
        const ssize_t n = write(out_, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void LineEditor::redraw() {
    if (!raw_)
        return;
    // "\r" returns to column 0, and ESC[K clears whatever remains of a longer earlier line. The
    // cursor is then moved left by the characters after it, e.g. buffer "hello" with cursor 2
    // gives ESC[3D.
    std::string text = "\r" + prompt_ + buffer_ + "\x1b[K";
    if (cursor_ < buffer_.size())
        text += "\x1b[" + std::to_string(buffer_.size() - cursor_) + "D";
    write_out(text);
}

void LineEditor::hide() {
    if (raw_)
        write_out("\r\x1b[K");
}

// recalled_ == history_.size() means the line being typed. That line is saved into typed_ before
// the first step up, so stepping back down past the last entry restores it. Example: two entries
// with recalled_ 2; Up shows history_[1], and Down shows typed_ again.
void LineEditor::recall(int step) {
    if (history_.empty())
        return;
    if (recalled_ == history_.size())
        typed_ = buffer_;
    if (step < 0 && recalled_ > 0)
        --recalled_;
    else if (step > 0 && recalled_ < history_.size())
        ++recalled_;
    buffer_ = recalled_ == history_.size() ? typed_ : history_[recalled_];
    cursor_ = buffer_.size();
}

// Arrow keys: A up, B down, C right, D left. H and F are Home and End. The "~" forms carry a
// number: 1 or 7 is Home, 4 or 8 is End, and 3 is Delete.
void LineEditor::escape_sequence(char final, int parameter) {
    switch (final) {
    case 'A': recall(-1); break;
    case 'B': recall(1); break;
    case 'C': cursor_ += cursor_ < buffer_.size() ? 1 : 0; break;
    case 'D': cursor_ -= cursor_ > 0 ? 1 : 0; break;
    case 'H': cursor_ = 0; break;
    case 'F': cursor_ = buffer_.size(); break;
    case '~':
        if (parameter == 1 || parameter == 7)
            cursor_ = 0;
        else if (parameter == 4 || parameter == 8)
            cursor_ = buffer_.size();
        else if (parameter == 3 && cursor_ < buffer_.size())
            buffer_.erase(cursor_, 1);
        break;
    default: break;
    }
}

// Only Event::None redraws. Line has already written its newline, and Interrupt and EndOfInput
// leave the screen to the caller.
LineEditor::Event LineEditor::feed(char byte, std::string &line) {
    const Event event = key(byte, line);
    if (event == Event::None)
        redraw();
    return event;
}

LineEditor::Event LineEditor::key(char byte, std::string &line) {
    if (escape_ == 1) {
        // Only '[' or 'O' continues a sequence; any other byte after ESC is dropped, along with
        // the ESC.
        escape_ = byte == '[' || byte == 'O' ? 2 : 0;
        parameter_ = 0;
        return Event::None;
    }
    if (escape_ == 2) {
        // Digits build the number, e.g. ESC [ 3 ~ gives parameter 3 and final '~'.
        if (byte >= '0' && byte <= '9') {
            parameter_ = parameter_ * 10 + (byte - '0');
            return Event::None;
        }
        escape_ = 0;
        escape_sequence(byte, parameter_);
        return Event::None;
    }
    switch (byte) {
    case '\r':
    case '\n':
        line = buffer_;
        // Empty lines and repeats of the latest entry are not stored.
        if (!line.empty() && (history_.empty() || history_.back() != line))
            history_.push_back(line);
        recalled_ = history_.size();
        buffer_.clear();
        typed_.clear();
        cursor_ = 0;
        if (raw_)
            write_out("\r\n");
        return Event::Line;
    case 0x03: return Event::Interrupt;
    // Ctrl-D ends the input only on an empty line; otherwise it deletes the character under the
    // cursor.
    case 0x04:
        if (buffer_.empty())
            return Event::EndOfInput;
        if (cursor_ < buffer_.size())
            buffer_.erase(cursor_, 1);
        return Event::None;
    case 0x1b: escape_ = 1; return Event::None;
    case 0x7f:
    case 0x08:
        if (cursor_ > 0)
            buffer_.erase(--cursor_, 1);
        return Event::None;
    case 0x01: cursor_ = 0; return Event::None;
    case 0x05: cursor_ = buffer_.size(); return Event::None;
    case 0x02: cursor_ -= cursor_ > 0 ? 1 : 0; return Event::None;
    case 0x06: cursor_ += cursor_ < buffer_.size() ? 1 : 0; return Event::None;
    // Ctrl-K deletes from the cursor to the end; Ctrl-U below deletes everything before the
    // cursor.
    case 0x0b: buffer_.erase(cursor_); return Event::None;
    case 0x15:
        buffer_.erase(0, cursor_);
        cursor_ = 0;
        return Event::None;
    case 0x10: recall(-1); return Event::None;   // Ctrl-P
    case 0x0e: recall(1); return Event::None;    // Ctrl-N
    default:
        // Only printable ASCII is inserted; other control bytes and bytes from 0x80 up are
        // ignored.
        if (static_cast<unsigned char>(byte) >= 0x20 && static_cast<unsigned char>(byte) < 0x7f)
            buffer_.insert(cursor_++, 1, byte);
        return Event::None;
    }
}

} // namespace vtxcli
