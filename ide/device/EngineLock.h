// EngineLock.h - the engine (libvtx.so) serves one caller at a time: a build, a run, a debug
// session, a download's measuring pass or a check each use its one script and interpreter state.
// The IDE's commands take turns through the main window's busy state; the check that the editors
// run in the background while the user types takes its turn through this lock instead, so that it
// never makes the window busy: it checks only while the lock is free and no command is under way,
// and every engine command holds the lock while it uses the engine.
#pragma once

#include <atomic>
#include <mutex>

namespace EngineLock {

// Held by whoever uses the engine; the background check only tries it.
std::mutex &Mutex();
// True while an engine or device command is under way (the main window is busy): the background
// check leaves the engine alone then, even between two of the command's steps.
std::atomic<bool> &CommandUnderWay();

} // namespace EngineLock
