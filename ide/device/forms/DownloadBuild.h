// DownloadBuild.h - the build and the measuring a download needs: the script window's text built
// into its built file, and the built file's ScriptParameters for the download's header block.
//
// A small stand-alone version of the IDE's build step, kept apart so that the shared engine session
// can take its place.
#pragma once

#include "vtx.h"

#include <QString>

#include <string>

class Form_Script;
class Form_VTXMain;

// Builds the script window's text into "<caption>ir" beside the script (the keep flags from the
// build setting and the release settings), and records the name as the window's tag and the main
// window's downloadable file. The built file's path; empty when the library was not loaded.
QString BuildScriptForDownload(Form_VTXMain *main, Form_Script *script);

// Measures the built file (create the script, read its parameters, destroy it): false with the
// reason when the script cannot be read or measured. Safe on the device worker's thread.
bool MeasureScriptForDownload(const std::string &file, ScriptParameters &parameters, std::string &error);
