// LibraryBinding.h - the table of library exports through which the device layer, the IDE and the
// command-line tool reach libvtx.
//
// The command-line tool fills the table by linking (LinkedLibrary.h); the IDE fills it by loading
// libvtx.so at run time and resolving every name. Code that talks to the library calls through
// Library(), so one implementation of the AT layer and the device operations serves both programs.
#pragma once

#include "vtx.h"

namespace vtxhost {

// Every export the programs use, by name. A new export is added here once and reaches both hosts.
#define VTX_LIBRARY_EXPORTS(X)                                                                    \
    X(DLL_SI_InitVTX) X(DLL_SI_DestroyVTX) X(DLL_SI_CreateScript) X(DLL_SI_DestroyScript)         \
    X(DLL_SI_CreateInterpreter) X(DLL_SI_DestroyInterpreter) X(DLL_SI_GetScriptParameters)        \
    X(DLL_SI_GetScriptMemorySize) X(DLL_SI_Load) X(DLL_SI_Interpret) X(DLL_SI_InterpretStop)      \
    X(DLL_SI_GetAvailableStackSize) X(DLL_SI_GetTokenBuffer) X(DLL_SI_GetScriptStatistics)        \
    X(DLL_SI_GetInfoBlock) X(DLL_SI_GetIFTSize) X(DLL_SI_GetIFTNoEntries) X(DLL_SI_GetIFTFuncName) \
    X(DLL_SI_GetKeywordNoEntries) X(DLL_SI_GetKeyword) X(DLL_SI_GetOperatorNoEntries)             \
    X(DLL_SI_GetOperator) X(DLL_SI_SetControllerMode) X(DLL_SI_CreateBuildScript)                 \
    X(DLL_SI_ATCommandOpen) X(DLL_SI_ATCommandSendGetResponse) X(DLL_SI_ATCommandClose)           \
    X(DLL_SI_COMAvailable) X(DLL_SI_SerialDownload) X(VTX_GetErrorLine) X(VTX_GetErrorMeaning)         \
    X(VTX_CreateBuildScriptLines) X(VTX_SetDiagnosticHandler) X(VTX_GetErrorDetail) X(VTX_CheckScript) \
    X(VTX_CreateBuildScriptMap) X(VTX_ATCommandSendGetReply) X(VTX_ATChannelRead)                \
    X(VTX_DebugBegin) X(VTX_DebugEnd) X(VTX_DebugSetBreakpoint) X(VTX_DebugPause) X(VTX_DebugGetFrameCount) \
    X(VTX_DebugGetFrame) X(VTX_DebugGetVariableCount) X(VTX_DebugGetVariable) X(VTX_DebugReadMemory)   \
    X(VTX_DebugEvaluate) X(VTX_ScanSource)

struct LibraryBinding {
#define VTX_BINDING_MEMBER(name) decltype(&::name) name = nullptr;
    VTX_LIBRARY_EXPORTS(VTX_BINDING_MEMBER)
#undef VTX_BINDING_MEMBER
};

// The table in use; every entry is null until a host installs one.
const LibraryBinding &Library();

// Installs the table the program resolved. Called once at start, before any device or engine call.
void SetLibrary(const LibraryBinding &binding);

// True when every entry of the table is resolved.
bool LibraryComplete(const LibraryBinding &binding);

} // namespace vtxhost
