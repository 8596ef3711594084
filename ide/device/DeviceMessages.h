// DeviceMessages.h - what a device command's failure tells the user: a port that does not answer
// ("Error COM 1 Not Responding") is followed by what to try.
#pragma once

#include <QString>

#include <string>

namespace DeviceMessages {

// The message as shown: `message` itself, and when its last line says that a COM port does not
// respond, a hint on the next line (the port list, Find Module, the stand-in).
QString Shown(const std::string &message);

} // namespace DeviceMessages
