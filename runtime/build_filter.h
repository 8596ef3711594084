// build_filter.h - the single-pass text filter that turns editor text into a built script.
//
// The filter removes block comments, carriage returns, other control characters and every byte from
// 0x80 up, turns tabs into blanks, and keeps or removes the debug statements A_(...), B_(...) and
// C_(...) written at the start of a line, per class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vtx::build {

// Whether the content of a debug statement of class A, B or C stays in the built text.
struct KeepClasses {
    bool a = true;
    bool b = true;
    bool c = true;
};

// Where the filter puts the line map of a build: entry k - 1 is the source line (1-based) that
// line k of the built text comes from, that of the line's first non-blank byte, or of its line
// feed when it has none (the last line: of the text's end). The built text has one line more than
// it has line feeds; `count` receives that number, and at most `capacity` entries are written.
//
// With `origins`, which must have room for every output byte, origins[i] receives the offset in
// the input of output byte i. With `dropped`, the source lines where script text (outside comments
// and removed debug statements) lost bytes from 0x80 up are listed, each once, in order; at most
// `droppedCapacity` are written, `droppedCount` counts them all. With `debugMarks`, the input
// offsets of what a debug statement adds around its content are appended in order: the first byte
// of its "X_(" and its closing ")" (none when the text ends inside the statement).
struct LineMap {
    int32_t *entries = nullptr;
    std::size_t capacity = 0;
    std::size_t count = 0;
    int32_t *origins = nullptr;
    int32_t *dropped = nullptr;
    std::size_t droppedCapacity = 0;
    std::size_t droppedCount = 0;
    std::vector<std::size_t> *debugMarks = nullptr;
    void (*originRun)(void *context, int32_t builtOffset, int32_t textOffset) = nullptr;
    void *originRunContext = nullptr;
};

// Filters length bytes of text into out, which must have room for length bytes (the output is
// never longer than the input). Returns the number of bytes written. With a line map, the same
// pass fills it.
std::size_t filter_build_text(const uint8_t *text, std::size_t length, uint8_t *out, KeepClasses keep,
                              LineMap *lines = nullptr);

} // namespace vtx::build
