// build_filter.cpp - the build preprocessor's filter state machine.
#include "runtime/build_filter.h"

namespace vtx::build {
namespace {

enum class State { normal, comment, string, debug };

bool is_debug_class(uint8_t c) { return c == 'A' || c == 'B' || c == 'C'; }

class Filter {
public:
    Filter(uint8_t *out, KeepClasses keep, LineMap *lines) : out_(out), keepClasses_(keep), lines_(lines) {}

    std::size_t run(const uint8_t *text, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) {
            uint8_t c = text[i];
            // Lookahead works on the raw input, so a dropped byte between "/" and "*" splits them.
            const uint8_t c1 = i + 1 < length ? text[i + 1] : 0;
            const uint8_t c2 = i + 2 < length ? text[i + 2] : 0;

            if (c == '\t')
                c = ' ';
            else if (c != '\n' && (c < 0x20 || c >= 0x80)) {
                if (c >= 0x80 && lines_ && text_kept())
                    note_dropped();
                continue;  // dropped: no output and no state change
            }
            input_ = i;

            if (step(c, c1, c2))
                ++i;  // the lookahead byte c1 was consumed

            if (c == '\n') {
                lineStart_ = true;
                ++sourceLine_;
            } else if (c != ' ') {
                lineStart_ = false;
            }
        }
        if (lines_ && !lineMapped_)
            map_line();   // the last line, after the last line feed written
        return written_;
    }

private:
    // Handles one filtered byte; true when it consumed the next input byte as well.
    bool step(uint8_t c, uint8_t c1, uint8_t c2) {
        switch (state_) {
        case State::normal:
            if (c == '"') {
                resume_ = State::normal;
                state_ = State::string;
                put(c);
            } else if (c == '/' && c1 == '*') {
                resume_ = State::normal;
                state_ = State::comment;
                return true;
            } else if (is_debug_class(c) && lineStart_ && c1 == '_' && c2 == '(') {
                debugClass_ = c;
                note_debug_mark();
                depth_ = 0;
                decisionPending_ = true;
                state_ = State::debug;
                return true;
            } else {
                put(c);
            }
            return false;

        case State::comment:
            if (c == '*' && c1 == '/') {
                state_ = resume_;
                return true;
            }
            return false;

        case State::string:
            // A backslash takes the byte after it into the string, as the scanner reads it: the
            // quote of "\\" ends the string, the one of "\"" does not.
            if (c == '"' && !escaped_)
                state_ = resume_;
            escaped_ = !escaped_ && c == '\\';
            if (resume_ != State::debug || keep_)
                put(c);
            return false;

        case State::debug:
            return debug_step(c, c1);
        }
        return false;
    }

    bool debug_step(uint8_t c, uint8_t c1) {
        if (c == '"') {
            resume_ = State::debug;
            state_ = State::string;
            put_if_kept(c);
            return false;
        }
        if (c == '/' && c1 == '*') {
            resume_ = State::debug;
            state_ = State::comment;
            return true;
        }
        if (c == '(') {
            ++depth_;
            put_if_kept(c);
        } else if (c == ')') {
            --depth_;
            if (depth_ == 0) {
                // The statement's own closing parenthesis is never written.
                note_debug_mark();
                state_ = State::normal;
                keep_ = false;
            } else {
                put_if_kept(c);
            }
        } else {
            put_if_kept(c);
        }
        // The decision follows the statement's own "(", so that parenthesis is never written.
        if (decisionPending_ && depth_ > 0) {
            keep_ = class_kept();
            decisionPending_ = false;
        }
        return false;
    }

    bool class_kept() const {
        switch (debugClass_) {
        case 'A': return keepClasses_.a;
        case 'B': return keepClasses_.b;
        default: return keepClasses_.c;
        }
    }

    // True where a byte would reach the built text: outside comments and removed debug statements.
    bool text_kept() const {
        switch (state_) {
        case State::normal: return true;
        case State::string: return resume_ != State::debug || keep_;
        case State::debug: return keep_;
        case State::comment: return false;
        }
        return false;
    }

    void note_debug_mark() {
        if (lines_ && lines_->debugMarks)
            lines_->debugMarks->push_back(input_);
    }

    void note_dropped() {
        if (lines_->droppedCount > 0 && lastDropped_ == sourceLine_)
            return;
        if (lines_->dropped && lines_->droppedCount < lines_->droppedCapacity)
            lines_->dropped[lines_->droppedCount] = sourceLine_;
        ++lines_->droppedCount;
        lastDropped_ = sourceLine_;
    }

    void put(uint8_t c) {
        if (lines_ && lines_->origins)
            lines_->origins[written_] = static_cast<int32_t>(input_);
        if (lines_ && lines_->originRun && (written_ == 0 || input_ != lastOrigin_ + 1))
            lines_->originRun(lines_->originRunContext, static_cast<int32_t>(written_), static_cast<int32_t>(input_));
        lastOrigin_ = input_;
        out_[written_++] = c;
        if (!lines_)
            return;
        if (!lineMapped_ && c != ' ')
            map_line();
        if (c == '\n')
            lineMapped_ = false;
    }

    // The current built line comes from the source line being read.
    void map_line() {
        if (lines_->count < lines_->capacity)
            lines_->entries[lines_->count] = sourceLine_;
        ++lines_->count;
        lineMapped_ = true;
    }
    void put_if_kept(uint8_t c) {
        if (keep_)
            put(c);
    }

    uint8_t *out_;
    std::size_t written_ = 0;
    KeepClasses keepClasses_;
    LineMap *lines_;
    int32_t sourceLine_ = 1;      // line of the input byte being handled
    std::size_t input_ = 0;       // offset of the input byte being handled
    std::size_t lastOrigin_ = 0;  // offset of the input byte written last
    int32_t lastDropped_ = 0;     // the line last listed as having lost bytes
    bool lineMapped_ = false;     // the built line being written has its map entry
    State state_ = State::normal;
    State resume_ = State::normal;
    bool lineStart_ = true;
    int64_t depth_ = 0;
    uint8_t debugClass_ = 0;
    bool keep_ = false;
    bool escaped_ = false;   // in a string, after a backslash that escapes the next byte
    bool decisionPending_ = false;
};

} // namespace

std::size_t filter_build_text(const uint8_t *text, std::size_t length, uint8_t *out, KeepClasses keep,
                              LineMap *lines) {
    if (lines)
        lines->count = lines->droppedCount = 0;
    return Filter(out, keep, lines).run(text, length);
}

} // namespace vtx::build
