// edit_library.cpp - loading libedit by its shared-object name.
#include "edit_library.h"

#include <dlfcn.h>

#include <string>

namespace vtxcli {

namespace {

// The name the package libedit2 installs the library under (its SONAME).
constexpr const char *kLibraryName = "libedit.so.2";

struct Loaded {
    EditLibrary functions{};
    bool ok = false;
    std::string why;
};

template <typename Function>
bool resolve(void *library, const char *name, Function &to, std::string &why) {
    to = reinterpret_cast<Function>(dlsym(library, name));
    if (!to)
        why = std::string(kLibraryName) + " has no " + name;
    return to != nullptr;
}

Loaded load() {
    Loaded loaded;
    // Kept for the life of the process: editors made from it may live until the end.
    void *library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *error = dlerror();
        loaded.why = error ? error : std::string("cannot load ") + kLibraryName;
        return loaded;
    }
    EditLibrary &f = loaded.functions;
    std::string &why = loaded.why;
    loaded.ok = resolve(library, "el_init", f.el_init, why) && resolve(library, "el_end", f.el_end, why) &&
                resolve(library, "el_gets", f.el_gets, why) && resolve(library, "el_set", f.el_set, why) &&
                resolve(library, "el_get", f.el_get, why) && resolve(library, "el_source", f.el_source, why) &&
                resolve(library, "history_init", f.history_init, why) &&
                resolve(library, "history_end", f.history_end, why) && resolve(library, "history", f.history, why);
    return loaded;
}

} // namespace

const EditLibrary *edit_library(const char **why) {
    static const Loaded loaded = load();
    if (why)
        *why = loaded.why.c_str();
    return loaded.ok ? &loaded.functions : nullptr;
}

} // namespace vtxcli
