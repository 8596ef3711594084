// LinkedLibrary.h - the binding table filled from a program that links libvtx (the command-line
// tool, the tests). The IDE loads the library instead and does not include this header.
#pragma once

#include "LibraryBinding.h"

namespace vtxhost {

inline LibraryBinding LinkedLibraryBinding() {
    LibraryBinding binding;
#define VTX_BINDING_LINK(name) binding.name = &::name;
    VTX_LIBRARY_EXPORTS(VTX_BINDING_LINK)
#undef VTX_BINDING_LINK
    return binding;
}

// Installs the linked table: the call a linking program makes once at start.
inline void UseLinkedLibrary() { SetLibrary(LinkedLibraryBinding()); }

} // namespace vtxhost
