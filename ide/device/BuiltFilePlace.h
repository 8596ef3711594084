// BuiltFilePlace.h - where the IDE puts a script's built file.
//
// Beside the script (test.sc builds into test.scir), unless the script's folder cannot be written
// or the user keeps built files out of the script folders ("BuildInCache"): then in the per-user
// cache folder ($XDG_CACHE_HOME/vtx-studio), in a folder of its own for each script folder, so that
// scripts of one name in two folders do not share a built file.
#pragma once

#include <QString>

namespace BuiltFilePlace {

// The built file for the script at `scriptPath`; "" when the cache folder is needed and cannot be made.
QString BuiltFileFor(const QString &scriptPath, bool alwaysInCache);

} // namespace BuiltFilePlace
