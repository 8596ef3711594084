// TokenView.h - the texts of the token view: the token buffer as it stands (one line per line
// marker) or, in the readable form, one token a line with its kind and text under a legend.
#pragma once

#include <QByteArray>
#include <QString>

namespace TokenView {

// Each byte of the buffer as the character of that code, a line break for the line marker 127.
QString RawText(const QByteArray &tokens);

// The readable listing (host's token listing of the same buffer) under a legend of its columns.
QString ReadableText(const QString &listing);

// The name of the command that switches between the two forms.
inline constexpr const char *kReadableAction = "mnuRunReadableTokens";

} // namespace TokenView
