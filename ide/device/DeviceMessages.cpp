// DeviceMessages.cpp - device command failures as shown.
#include "DeviceMessages.h"

#include <QRegularExpression>

namespace DeviceMessages {

QString Shown(const std::string &message) {
    const QString text = QString::fromStdString(message);
    // Matches only a last line that reads exactly "Error COM <digits> Not Responding", either
    // alone or after a newline, and captures the port number.
    static const QRegularExpression notResponding(QStringLiteral("(?:^|\\n)Error COM (\\d+) Not Responding$"));
    const QRegularExpressionMatch match = notResponding.match(text);
    // Any other message is shown unchanged.
    if (!match.hasMatch())
        return text;
    // Both %1 markers take the captured port, so "Error COM 3 Not Responding" ends with "answers
    // on COM 3: vtx-modsim --port 3".
    return text + QStringLiteral("\nCheck View > Options > Communication: its port list shows the device each COM "
                                 "port stands for, and Find Module looks for the module on every port. Without a "
                                 "module, the stand-in answers on COM %1: vtx-modsim --port %1")
                      .arg(match.captured(1));
}

} // namespace DeviceMessages
