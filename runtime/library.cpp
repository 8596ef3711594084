// library.cpp - the library's assembly: the runtime's intrinsics handed to the engine.
//
// The engine knows no intrinsic of its own. The runtime installs its intrinsic function table when
// the library is loaded, so that the name queries report it from the start, and again whenever the
// host creates the handle tables, so that every script loaded afterwards calls this library's own
// functions. The object that holds DLL_SI_InitVTX, which every host calls, holds the installation
// too: a program linking the static libraries gets both.
#include "vtx.h"
#include "engine/engine_state.h"
#include "engine/export_guard.h"
#include "runtime/intrinsics.h"

namespace {

[[maybe_unused]] const bool g_installedAtLoad = (vtx::install_intrinsics(vtx::intrinsic::table()), true);

} // namespace

extern "C" VTX_API int32_t DLL_SI_InitVTX(int32_t scripts, int32_t interpreters, int32_t, int32_t, int32_t) {
    return vtx::guarded(1, [&] {
        vtx::install_intrinsics(vtx::intrinsic::table());
        return vtx::init_tables(scripts, interpreters);
    });
}
