// line_input.cpp - lines typed with libedit, or read from a pipe.
#include "line_input.h"

#include "edit_library.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace vtxcli {

namespace {

constexpr int kHistorySize = 1000;

// Creates each missing folder of `path` for this user only.
void make_folders(const std::string &path) {
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            return;
    }
}

// A line from standard input without its line feed; false at the end of the input with nothing
// read. A last line without a line feed still counts.
bool read_plain(std::string &line) {
    char *buffer = nullptr;
    size_t capacity = 0;
    const ssize_t length = getline(&buffer, &capacity, stdin);
    if (length >= 0)
        line.assign(buffer, static_cast<size_t>(length) - (length > 0 && buffer[length - 1] == '\n' ? 1 : 0));
    std::free(buffer);
    return length >= 0;
}

} // namespace

std::string LineInput::history_folder() {
    const char *state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/vtx";
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/vtx";
    return {};
}

LineInput::LineInput(const std::string &historyName, std::string prompt) : prompt_(std::move(prompt)) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return;
    const char *why = nullptr;
    edit_ = edit_library(&why);
    if (!edit_) {
        std::fprintf(stderr, "vtx: note: lines are read without editing or history: %s\n", why);
        return;
    }
    editor_ = edit_->el_init("vtx", stdin, stdout, stderr);
    if (!editor_)
        return;
    history_ = edit_->history_init();
    HistEvent event;
    edit_->history(history_, &event, H_SETSIZE, kHistorySize);
    edit_->history(history_, &event, H_SETUNIQUE, 1);
    const std::string folder = history_folder();
    if (!folder.empty()) {
        historyFile_ = folder + "/" + historyName;
        edit_->history(history_, &event, H_LOAD, historyFile_.c_str());
    }
    edit_->el_set(editor_, EL_CLIENTDATA, this);
    edit_->el_set(editor_, EL_PROMPT, &LineInput::prompt_of);
    edit_->el_set(editor_, EL_EDITOR, "emacs");
    edit_->el_set(editor_, EL_HIST, edit_->history, history_);
    // The terminal is put back as it was when a signal ends the program while a line is edited.
    edit_->el_set(editor_, EL_SIGNAL, 1);
    edit_->el_source(editor_, nullptr);   // the user's ~/.editrc, as every libedit program reads it
}

LineInput::~LineInput() {
    if (incremental_)
        edit_->el_set(editor_, EL_UNBUFFERED, 0);   // the terminal as it was
    if (editor_)
        edit_->el_end(editor_);
    if (history_)
        edit_->history_end(history_);
}

char *LineInput::prompt_of(editline *editor) {
    void *self = nullptr;
    edit_library()->el_get(editor, EL_CLIENTDATA, &self);
    return const_cast<char *>(static_cast<LineInput *>(self)->prompt_.c_str());
}

void LineInput::remember(const std::string &line) {
    if (line.empty())
        return;
    HistEvent event;
    edit_->history(history_, &event, H_ENTER, line.c_str());
    // Saved at every line, so that a session ended by a signal keeps what was typed; the file
    // holds at most kHistorySize lines.
    if (!historyFile_.empty()) {
        make_folders(historyFile_.substr(0, historyFile_.rfind('/')));
        edit_->history(history_, &event, H_SAVE, historyFile_.c_str());
    }
}

bool LineInput::read(std::string &line) {
    if (!editor_)
        return read_plain(line);
    int count = 0;
    const char *text = edit_->el_gets(editor_, &count);
    if (!text || count <= 0)
        return false;
    line.assign(text, static_cast<size_t>(count));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    remember(line);
    return true;
}

void LineInput::start() {
    if (!editor_ || incremental_)
        return;
    // Unbuffered: el_gets handles one key and returns; turning it on shows the prompt.
    edit_->el_set(editor_, EL_UNBUFFERED, 1);
    incremental_ = true;
}

LineInput::Event LineInput::take_key(std::string &line) {
    if (!incremental_)
        return Event::None;
    int count = 0;
    const char *text = edit_->el_gets(editor_, &count);
    // Nothing when the key left the line empty (Ctrl-U, say); a terminal that is gone is the
    // caller's to see (its poll reports the hang-up).
    if (!text || count <= 0)
        return Event::None;
    // Ctrl-D on an empty line leaves itself as the line's only character.
    if (count == 1 && text[0] == 0x04)
        return Event::EndOfInput;
    if (text[count - 1] != '\n')
        return Event::None;
    line.assign(text, static_cast<size_t>(count - 1));
    remember(line);
    // A new empty line with its prompt: leaving and entering unbuffered mode starts one over.
    edit_->el_set(editor_, EL_UNBUFFERED, 0);
    edit_->el_set(editor_, EL_UNBUFFERED, 1);
    return Event::Line;
}

void LineInput::hide() {
    if (!incremental_)
        return;
    std::fputs("\r\x1b[K", stdout);
    std::fflush(stdout);
}

void LineInput::show() {
    if (incremental_)
        edit_->el_set(editor_, EL_REFRESH);
}

} // namespace vtxcli
