// edit_library.h - libedit, loaded when an interactive command first edits a line.
//
// Only `vtx debug` and `vtx console` at a terminal edit lines; every other command, `vtx run` above
// all, would pay for loading libedit and the three libraries it brings at every start without
// using them. The functions are resolved from the library by name, with the types its header gives.
#pragma once

#include <histedit.h>

namespace vtxcli {

struct EditLibrary {
    decltype(&::el_init) el_init;
    decltype(&::el_end) el_end;
    decltype(&::el_gets) el_gets;
    decltype(&::el_set) el_set;
    decltype(&::el_get) el_get;
    decltype(&::el_source) el_source;
    decltype(&::history_init) history_init;
    decltype(&::history_end) history_end;
    decltype(&::history) history;
};

// The library's functions, loaded on the first call; null when it cannot be loaded, with the
// reason in `why` (lines are then read without editing).
const EditLibrary *edit_library(const char **why = nullptr);

} // namespace vtxcli
