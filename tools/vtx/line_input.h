// line_input.h - the lines a user types at the interactive commands (vtx debug, vtx console):
// edited with libedit (Emacs keys, Up and Down through the history) when standard input and output
// are a terminal, with a history kept between runs in the user's state folder; read as they come,
// without a prompt, from a pipe or a file.
#pragma once

#include <string>

struct editline;
struct history;

namespace vtxcli {

class LineInput {
public:
    // `historyName` names the history file in history_folder(); `prompt` is shown before each line
    // typed at a terminal.
    LineInput(const std::string &historyName, std::string prompt);
    ~LineInput();
    LineInput(const LineInput &) = delete;
    LineInput &operator=(const LineInput &) = delete;

    bool interactive() const { return editor_ != nullptr; }

    // The next line, without its line end; false at the end of the input (Ctrl-D on an empty line
    // at a terminal). A line typed at a terminal goes into the history unless it is empty.
    bool read(std::string &line);

    // $XDG_STATE_HOME/vtx when that is an absolute path, else ~/.local/state/vtx; empty when
    // neither can be named.
    static std::string history_folder();

private:
    static char *prompt_of(editline *editor);
    void remember(const std::string &line);

    std::string prompt_;
    std::string historyFile_;
    editline *editor_ = nullptr;
    history *history_ = nullptr;
};

} // namespace vtxcli
