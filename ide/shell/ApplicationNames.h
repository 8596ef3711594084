// ApplicationNames.h - the names the program gives itself: organisation, application, version and
// desktop entry, as the settings file and the desktop know them.
#pragma once

namespace ApplicationNames {

// Sets the names on the running application (after the QApplication exists). No display name is
// set: the X11 and Wayland platforms append it to every window title that does not end with it,
// so the main window read "Corvex IDE - [count.sc] — Corvex IDE" and each dialog's title grew by
// the program's name.
void Apply();

} // namespace ApplicationNames
