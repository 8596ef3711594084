// LibraryFunctions.h - the intrinsic and module functions a script can call: the one table the
// editor's call tips, the help, the script model and the language server use.
//
// Each entry holds its call form, the number of arguments it takes, its result and a one-line
// description, and for the help's reference the arguments one by one, the failure value, remarks
// and an example. The argument counts are those the engine accepts (a test checks them against
// it); the library offers names but no counts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vtxhost {

struct LibraryFunction {
    std::string name;
    std::string signature;       // "scpy(destination, source)"; "name(...)" when the count is not known
    std::string description;     // one line
    int minArgs = -1;            // -1: not known to the local engine
    int maxArgs = -1;
    std::string arguments;       // "destination, source"; empty when the function takes none
    std::string result;
    bool moduleOnly = false;     // exists only on the radio module (returns 0 in a local run)
    std::string family;          // module functions: "SMS function", ...; empty for intrinsics

    // The help's reference entry (intrinsics; module functions have only the fields above).
    std::vector<std::string> argumentNotes;   // one line per argument: "destination: the buffer that ..."
    std::string failure;         // what the call gives when it cannot do its work
    std::string notes;           // further remarks, plain text; may be empty
    std::string example;         // a whole script that runs as it stands
    std::string exampleOutput;   // what the example prints
};

// Every entry: the library's intrinsics first, then the module functions.
const std::vector<LibraryFunction> &LibraryFunctions();

// The entry of a name, or null.
const LibraryFunction *FindLibraryFunction(std::string_view name);

// "2 arguments", "1 to 255 arguments", "no arguments", "argument count not known".
std::string ArgumentCountText(const LibraryFunction &function);

} // namespace vtxhost
