// ScriptCheck.h - the engine's check of an editor's text, as diagnostics placed in that text.
#pragma once

#include "EngineSession.h"
#include "ScriptModel.h"

#include <string_view>
#include <vector>

namespace vtxhost {

// Builds the text with the given debug classes kept, loads it and checks it (CheckScript) and
// gives the errors in source order, each at its line and byte column with its subject. The build
// goes to a file of the process's own in a private folder; one check runs at a time.
std::vector<Diagnostic> CheckText(std::string_view text, const KeepFlags &keep);

// A word the scanner refused, as a diagnostic.
Diagnostic ScanDiagnostic(const SourceRange &range, int32_t number);

} // namespace vtxhost
