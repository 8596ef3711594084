// ApplicationNames.cpp - the names the program gives itself.
#include "ApplicationNames.h"

#include "Strings.h"

#include <QGuiApplication>

namespace ApplicationNames {

void Apply() {
    QGuiApplication::setOrganizationName(Strings::kCompanyName);
    QGuiApplication::setApplicationName(Strings::kAppTitle);
    QGuiApplication::setApplicationVersion(QStringLiteral(VTX_VERSION_STRING));
    QGuiApplication::setDesktopFileName(QStringLiteral("vtx-studio"));
}

} // namespace ApplicationNames
