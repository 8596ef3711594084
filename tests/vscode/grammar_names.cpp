// grammar_names.cpp - prints the names the engine knows, one "KIND NAME" a line (keyword,
// intrinsic, module), so that the editor package's grammar can be compared with them.
#include "engine/intrinsic_table.h"
#include "engine/tokens.h"
#include "runtime/intrinsics.h"

#include <cstdio>
#include <cstring>

int main() {
    for (const vtx::tok::NameEntry &k : vtx::tok::kKeywords)
        if (k.text[0] && std::strcmp(k.text, "\n") != 0)
            std::printf("keyword %s\n", k.text);
    // The table the library installs, as the engine's name queries report it.
    vtx::install_intrinsics(vtx::intrinsic::table());
    for (const vtx::IntrinsicEntry &entry : vtx::intrinsics())
        std::printf("intrinsic %s\n", entry.name);
    for (const vtx::IntrinsicEntry &entry : vtx::kModuleTable)
        std::printf("module %s\n", entry.name);
    return 0;
}
