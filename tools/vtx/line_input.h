// line_input.h - the lines a user types at the interactive commands (vtx debug, vtx console):
// edited with libedit (Emacs keys, Up and Down through the history) when standard input and output
// are a terminal, with a history kept between runs in the user's state folder; read as they come,
// without a prompt, from a pipe or a file.
#pragma once

#include <string>

struct editline;
struct history;

namespace vtxcli {

struct EditLibrary;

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

    // For a caller that waits on standard input itself and shows other text meanwhile (the
    // console; interactive only): start() shows the prompt; take_key() handles one key, once
    // standard input is readable, and says whether it completed a line; hide() clears the prompt
    // line for other text, show() draws it again below that text. The terminal stays in editing
    // mode from start() until the LineInput ends.
    enum class Event { None, Line, EndOfInput };
    void start();
    Event take_key(std::string &line);
    void hide();
    void show();

    // $XDG_STATE_HOME/vtx when that is an absolute path, else ~/.local/state/vtx; empty when
    // neither can be named.
    static std::string history_folder();

private:
    static char *prompt_of(editline *editor);
    void remember(const std::string &line);

    bool incremental_ = false;
    std::string prompt_;
    std::string historyFile_;
    const EditLibrary *edit_ = nullptr;
    editline *editor_ = nullptr;
    history *history_ = nullptr;
};

} // namespace vtxcli
