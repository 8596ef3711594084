// LibraryLoader.h - loading libvtx.so at run time and resolving its exports into the binding table.
#pragma once

#include "LibraryBinding.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

namespace LibraryLoader {

struct Result {
    bool ok = false;
    QString path;      // the file that was loaded
    QString message;   // for the user when loading or resolving failed: names the file or the symbol
    vtxhost::LibraryBinding binding;
};

// Where the IDE looks for the library, in order: beside the executable, the installed library
// folder beside it, the build tree's library folder, then the system's search path.
QStringList DefaultCandidates();

// Loads the first candidate that loads and resolves every export of the binding table.
Result Load(QLibrary &library, const QStringList &candidates);

} // namespace LibraryLoader
