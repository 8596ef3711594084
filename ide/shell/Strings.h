// Strings.h - the IDE's trace hook and shared texts.
//
// Procedures of the IDE hand their own name (and sometimes a progress or error text built from it)
// to Trace(). The hook feeds the logging category "vtx.trace", which is off unless
// QT_LOGGING_RULES="vtx.trace=true" turns it on; tests may install a sink to see the order of calls.
#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(vtxTrace)

namespace Strings {

// The application title: the main window's caption and the caption of the IDE's message boxes.
inline const QString kAppTitle = QStringLiteral("Corvex IDE");
// The maker's name: the organisation of the settings store and a part of every settings path.
inline const QString kCompanyName = QStringLiteral("Helmar");

void Trace(const QString &text);

// Installs a sink that receives every traced text (tests); an empty function removes it.
void SetTraceSink(std::function<void(const QString &)> sink);

} // namespace Strings
