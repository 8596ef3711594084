// LibraryBinding.cpp - the one table of resolved library exports.
#include "LibraryBinding.h"

namespace vtxhost {

namespace {
LibraryBinding g_library;
}

const LibraryBinding &Library() { return g_library; }

void SetLibrary(const LibraryBinding &binding) { g_library = binding; }

bool LibraryComplete(const LibraryBinding &binding) {
#define VTX_BINDING_RESOLVED(name) &&binding.name != nullptr
    return true VTX_LIBRARY_EXPORTS(VTX_BINDING_RESOLVED);
#undef VTX_BINDING_RESOLVED
}

} // namespace vtxhost
